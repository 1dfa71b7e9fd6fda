#include "engine/render/gl/shaders.h"

namespace eng::gl {

// Vertex layout shared by meshes and the depth pass: 0 position, 1 normal, 2 colour, 3 uv,
// 4..7 the model matrix's columns: per instance for instanced draws, and for a single draw the
// same attributes held constant. One way in keeps the vertex stage free of a choice between a
// uniform and attributes, which a software rasteriser pays for at every vertex.
#define MESH_INPUTS                                                                                \
    "layout(location = 0) in vec3 a_pos;\n"                                                        \
    "layout(location = 1) in vec3 a_normal;\n"                                                     \
    "layout(location = 2) in vec4 a_color;\n"                                                      \
    "layout(location = 3) in vec2 a_uv;\n"                                                         \
    "layout(location = 4) in vec4 a_m0;\n"                                                         \
    "layout(location = 5) in vec4 a_m1;\n"                                                         \
    "layout(location = 6) in vec4 a_m2;\n"                                                         \
    "layout(location = 7) in vec4 a_m3;\n"                                                         \
    "mat4 model_matrix() { return mat4(a_m0, a_m1, a_m2, a_m3); }\n"

// Fog towards the horizon colour: linear from a start to an end distance when u_fog_lin.y
// > 0, else exponential squared with distance.
#define FOG_FN                                                                                     \
    "uniform vec4 u_fog;\n"     /* rgb, density per metre (0: no fog) */                           \
    "uniform vec2 u_fog_lin;\n" /* start metres, 1 / (end - start) */                              \
    "float fog_amount(float d) {\n"                                                                \
    "    if (u_fog_lin.y > 0.0) return clamp((d - u_fog_lin.x) * u_fog_lin.y, 0.0, 1.0);\n"        \
    "    float x = u_fog.w * d; return 1.0 - exp(-x * x);\n"                                       \
    "}\n"

// The point and spot lights that reach an object, summed at a point with normal n: per pixel
// (LOCAL_LIGHTS) or per vertex (VERTEX_LIGHTS, for an object whose faces are small beside the
// lights' ranges, where the falloff changes little across a face). The count is the same for
// every vertex and pixel of a draw, so the loop ends for all of them at once.
#define LIGHTS_FN                                                                                  \
    "#if defined(LOCAL_LIGHTS) || defined(VERTEX_LIGHTS)\n"                                        \
    "uniform int u_light_count;\n"     /* 1..4 */                                                  \
    "uniform vec4 u_light_pos[4];\n"   /* xyz, range */                                            \
    "uniform vec4 u_light_color[4];\n" /* rgb * intensity */                                       \
    "uniform vec4 u_light_dir[4];\n"   /* travel direction, cos of half cone (-2: point) */        \
    "vec3 local_light(vec3 p, vec3 n) {\n"                                                         \
    "    vec3 local = vec3(0.0);\n"                                                                \
    "    for (int i = 0; i < 4; ++i) {\n"                                                          \
    "        if (i >= u_light_count) break;\n"                                                     \
    "        vec3 to = u_light_pos[i].xyz - p;\n"                                                  \
    "        float d = length(to);\n"                                                              \
    "        vec3 l = to / max(d, 1e-4);\n"                                                        \
    "        float att = clamp(1.0 - d / u_light_pos[i].w, 0.0, 1.0);\n"                           \
    "        att *= att;\n" /* the cone; a point light's -2 passes every direction */              \
    "        att *= smoothstep(u_light_dir[i].w, u_light_dir[i].w + 0.08,\n"                       \
    "                          dot(-l, u_light_dir[i].xyz));\n"                                    \
    "        local += u_light_color[i].rgb * max(dot(n, l), 0.0) * att;\n"                         \
    "    }\n"                                                                                      \
    "    return local;\n"                                                                          \
    "}\n"                                                                                          \
    "#endif\n"

// On a software rasteriser the pixels are the cost, and a branch costs both of its ways at
// every vertex and pixel (both run under a mask). So everything that is the same across a face
// is worked out per vertex: every mesh is flat-shaded (each triangle has its own vertices
// carrying the face normal), so the sun, the sky's ambient light and the facing are exact
// there, and fog changes little across a face. In the plain variant the vertex shader hands
// the finished colour to a fragment shader that only writes it. The other variants add only
// what must be per pixel: TEXTURED (the texture), SHADOWS (the sun's shadow map covers the
// object: one map tap on the sun's share of the light), LOCAL_LIGHTS (a point or spot light's
// range touches it and its faces are large: the falloff varies across a face) and FOG_PIXEL (fog
// from each pixel's own distance, for an object whose large triangles the fog changes across; the
// locally lit have it anyway). EFFECTS is the program of the rare shadings (additive, and the
// outline's hull and rim), so the common ones carry none of their work.
#define MESH_VARIANT                                                                               \
    "#if defined(LOCAL_LIGHTS) && !defined(FOG_PIXEL)\n"                                           \
    "#define FOG_PIXEL 1\n"                                                                        \
    "#endif\n"                                                                                     \
    "#if !defined(TEXTURED) && !defined(SHADOWS) && !defined(FOG_PIXEL) && !defined(EFFECTS)\n"    \
    "#define PLAIN 1\n"                                                                            \
    "#endif\n"
const char* const kMeshVs = MESH_VARIANT MESH_INPUTS FOG_FN LIGHTS_FN R"(
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec4 u_color;
#ifdef EFFECTS
uniform int u_shading;   // 2 additive, 4 outline hull, 5 outline fill
uniform float u_outline; // > 0: pushed out along the normal (the outline hull), per metre away
#else
uniform float u_lit;      // 1 lit, 0 the colour as it is
uniform vec3 u_sun_dir;   // towards the sun
uniform vec3 u_sun_color; // colour * intensity
uniform vec3 u_amb_sky;
uniform vec3 u_amb_ground;
#endif
#ifdef PLAIN
uniform vec3 u_emission;
// The finished colour.
out vec4 v_color;
#else
// Material and vertex colour times the light that needs nothing per pixel (before texture and
// emission), and alpha.
out vec4 v_color;
#ifndef FOG_PIXEL
out vec4 v_fog; // rgb: the fog colour's share, a: the share the surface keeps
#endif
#endif
#ifdef TEXTURED
uniform float u_tex_scale;
out vec2 v_uv;
#endif
#ifdef SHADOWS
uniform mat4 u_shadow_matrix;
out vec3 v_sun;    // the sun's share of v_color, before the shadow
out vec3 v_shadow; // the point in the shadow map: xy texel, z depth
#endif
#ifdef FOG_PIXEL
out vec3 v_world;
#endif
#ifdef LOCAL_LIGHTS
out vec3 v_normal;
out vec3 v_base; // material and vertex colour, for the local lights
#endif
void main() {
    mat4 m = model_matrix();
    vec4 w = m * vec4(a_pos, 1.0);
    // Normals go through the cofactor matrix (the inverse transpose up to its scale), so a
    // mesh scaled unevenly keeps its faces' true normals.
    mat3 a = mat3(m);
    vec3 n = normalize(mat3(cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1])) * a_normal);
#ifdef EFFECTS
    if (u_outline > 0.0) w.xyz += n * u_outline * (0.1 * distance(w.xyz, u_eye) + 0.3);
#endif
    gl_Position = u_view_proj * w;
    vec3 to_eye = u_eye - w.xyz;
    float dist = length(to_eye);
    // Turned towards the viewer, so double-sided faces light on both sides. The sign is the
    // same at every point of a flat face.
    if (dot(n, to_eye) < 0.0) n = -n;
    vec4 base = u_color * a_color;
#ifdef EFFECTS
    vec3 light = vec3(1.0);
    if (u_shading == 5) {
        float rim = 1.0 - abs(dot(n, to_eye / max(dist, 1e-4)));
        light = vec3(0.55 + 0.9 * rim * rim);
        base.a *= 0.55 + 0.45 * rim;
    }
    // Outlines draw over everything, unfogged.
    float f = u_shading == 2 ? fog_amount(dist) : 0.0;
#else
    vec3 sun = u_sun_color * (max(dot(n, u_sun_dir), 0.0) * u_lit);
    vec3 light = mix(vec3(1.0), mix(u_amb_ground, u_amb_sky, n.y * 0.5 + 0.5), u_lit);
#ifndef SHADOWS
    light += sun;
#endif
#ifdef VERTEX_LIGHTS
    light += local_light(w.xyz, n);
#endif
#ifdef FOG_PIXEL
    float f = 0.0;
#else
    float f = fog_amount(dist);
#endif
#endif
#ifdef PLAIN
    v_color = vec4(mix(base.rgb * light + u_emission, u_fog.rgb, f), base.a);
#else
    v_color = vec4(base.rgb * light, base.a);
#if defined(EFFECTS)
    v_fog = vec4(0.0, 0.0, 0.0, 1.0 - f);
#elif !defined(FOG_PIXEL)
    v_fog = vec4(u_fog.rgb * f, 1.0 - f);
#endif
#endif
#ifdef TEXTURED
    v_uv = a_uv * u_tex_scale;
#endif
#ifdef SHADOWS
    v_sun = base.rgb * sun;
    vec4 s = u_shadow_matrix * vec4(w.xyz + n * 0.08, 1.0);
    v_shadow = s.xyz / s.w * 0.5 + 0.5; // the sun's projection is orthographic: exact per vertex
#endif
#ifdef FOG_PIXEL
    v_world = w.xyz;
#endif
#ifdef LOCAL_LIGHTS
    v_normal = n;
    v_base = base.rgb;
#endif
}
)";

const char* const kMeshFs = MESH_VARIANT FOG_FN LIGHTS_FN R"(
out vec4 o_color;
#ifdef PLAIN
in vec4 v_color;
void main() { o_color = v_color; }
#else
in vec4 v_color;
uniform vec3 u_emission;
#ifdef FOG_PIXEL
uniform vec3 u_eye;
in vec3 v_world;
#else
in vec4 v_fog;
#endif
#ifdef EFFECTS
uniform int u_shading;
#endif
#ifdef TEXTURED
uniform sampler2D u_tex;
in vec2 v_uv;
#endif
#ifdef SHADOWS
uniform highp sampler2DShadow u_shadow_map;
in vec3 v_sun;
in vec3 v_shadow;
#endif
#ifdef LOCAL_LIGHTS
in vec3 v_normal;
in vec3 v_base;
#endif

void main() {
    vec3 col = v_color.rgb;
    float alpha = v_color.a;
#ifdef SHADOWS
    // One comparison tap: the map's linear filter already blends the four nearest texels'
    // results, soft enough for a fitted map and a quarter of the cost of four taps.
    vec3 s = v_shadow;
    bool inside = s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0;
    col += v_sun * (inside ? texture(u_shadow_map, vec3(s.xy, s.z - 0.0015)) : 1.0);
#endif
#ifdef LOCAL_LIGHTS
    col += v_base * local_light(v_world, normalize(v_normal));
#endif
#ifdef TEXTURED
    vec4 t = texture(u_tex, v_uv);
    col *= t.rgb;
    alpha *= t.a;
#endif
#ifdef FOG_PIXEL
    col = mix(col + u_emission, u_fog.rgb, fog_amount(distance(u_eye, v_world)));
#else
    col = (col + u_emission) * v_fog.a + v_fog.rgb;
#endif
#ifdef EFFECTS
    // Additive: the colour scaled by its alpha, added whole.
    if (u_shading == 2) {
        o_color = vec4(col * alpha, 1.0);
        return;
    }
#endif
    o_color = vec4(col, alpha);
}
#endif
)";

const char* const kDepthVs = MESH_INPUTS R"(
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * (model_matrix() * vec4(a_pos, 1.0)); }
)";

const char* const kDepthFs = R"(
void main() {}
)";

const char* const kSkyVs = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 0.99999, 1.0); // just inside the far plane, behind everything drawn
}
)";

const char* const kSkyFs = FOG_FN R"(
in vec2 v_ndc;
out vec4 o_color;
uniform mat4 u_inv_view_proj; // of the camera's rotation only
uniform int u_night;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir; // towards the sun
uniform vec3 u_sun_color;
uniform float u_sun_cos;
uniform vec3 u_moon_dir;
uniform float u_stars;
uniform float u_time;

float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}

void main() {
    vec4 p = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w);
    float h = dir.y;
    vec3 col;
    if (h >= 0.0) col = mix(u_horizon, u_zenith, pow(h, 0.5));
    else col = mix(u_horizon, u_ground, pow(min(-h * 6.0, 1.0), 0.6));
    if (u_night == 0) {
        float s = dot(dir, u_sun_dir);
        col += u_sun_color * (pow(max(s, 0.0), 12.0) * 0.35 + pow(max(s, 0.0), 400.0) * 0.6);
        col = mix(col, u_sun_color * 1.4, smoothstep(u_sun_cos - 0.00015, u_sun_cos + 0.00015, s));
    } else {
        vec3 q = dir * 180.0;
        vec3 cell = floor(q);
        float r = hash13(cell);
        float size = 0.18 + 0.2 * fract(r * 13.0);
        float star = step(1.0 - 0.012 * u_stars, r) * smoothstep(size, 0.0, length(fract(q) - 0.5));
        star *= (0.65 + 0.35 * sin(u_time * 2.0 + r * 80.0)) * smoothstep(0.0, 0.25, h);
        col += vec3(0.9, 0.92, 1.0) * star;
        float m = dot(dir, normalize(u_moon_dir));
        float disc = smoothstep(0.99955, 0.99965, m);
        float crater = 0.85 + 0.15 * hash13(floor(dir * 2200.0));
        col += vec3(0.55, 0.6, 0.7) * pow(max(m, 0.0), 60.0) * 0.25;
        col = mix(col, vec3(0.93, 0.94, 0.88) * crater, disc);
    }
    // The horizon fades into the fog colour so distant terrain meets the sky.
    float haze = exp(-abs(h) * 9.0) * step(0.0001, u_fog.w + u_fog_lin.y);
    col = mix(col, u_fog.rgb, haze * 0.85);
    o_color = vec4(col, 1.0);
}
)";

const char* const kWaterVs = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_view_proj;
uniform vec3 u_offset; // centre x, height, centre z
uniform float u_size;  // metres per side of the unit grid
uniform float u_time;
uniform float u_wave;
out vec3 v_world;
void main() {
    vec3 w = a_pos * u_size + u_offset;
    w.y += u_wave * (sin(w.x * 0.35 + u_time * 1.3) + sin(w.z * 0.29 - u_time * 1.1) +
                     0.5 * sin((w.x + w.z) * 0.8 + u_time * 2.1));
    v_world = w;
    gl_Position = u_view_proj * vec4(w, 1.0);
}
)";

const char* const kWaterFs = FOG_FN R"(
in vec3 v_world;
out vec4 o_color;
uniform vec3 u_eye;
uniform vec4 u_shallow;
uniform vec4 u_deep;
uniform vec3 u_sky;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
void main() {
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    if (n.y < 0.0) n = -n;
    vec3 view = normalize(u_eye - v_world);
    float fres = pow(1.0 - max(dot(n, view), 0.0), 3.0);
    vec4 base = mix(u_deep, u_shallow, 0.35 + 0.5 * fres);
    vec3 col = base.rgb * (0.55 + 0.45 * max(dot(n, u_sun_dir), 0.0)) + u_sky * fres * 0.5;
    float spec = pow(max(dot(reflect(-view, n), u_sun_dir), 0.0), 80.0);
    col += u_sun_color * spec * 0.8;
    float f = fog_amount(distance(v_world, u_eye));
    o_color = vec4(mix(col, u_fog.rgb, f), mix(base.a, 1.0, max(fres, f)));
}
)";

const char* const kParticleVs = R"(
layout(location = 0) in vec2 a_corner;  // -1..1
layout(location = 1) in vec4 a_centre;  // xyz, size
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_rotation; // degrees
uniform mat4 u_view_proj;
uniform vec3 u_cam_right;
uniform vec3 u_cam_up;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    float r = radians(a_rotation);
    vec2 c = vec2(a_corner.x * cos(r) - a_corner.y * sin(r), a_corner.x * sin(r) + a_corner.y * cos(r));
    vec3 w = a_centre.xyz + (u_cam_right * c.x + u_cam_up * c.y) * (a_centre.w * 0.5);
    v_uv = a_corner;
    v_color = a_color;
    v_world = w;
    gl_Position = u_view_proj * vec4(w, 1.0);
}
)";

const char* const kParticleFs = FOG_FN R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
uniform vec4 u_tint;
uniform int u_additive;
uniform vec3 u_eye;
void main() {
    float d = length(v_uv);
    float a = smoothstep(1.0, 0.25, d);
    vec4 c = v_color * u_tint;
    float f = fog_amount(distance(v_world, u_eye));
    if (u_additive != 0) {
        o_color = vec4(c.rgb * c.a * a * (1.0 - f), 1.0);
    } else {
        o_color = vec4(mix(c.rgb, u_fog.rgb, f), c.a * a);
    }
}
)";

const char* const kUiVs = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in float a_radius;
uniform vec2 u_screen; // pixels of the UI space
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out float v_radius;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    v_radius = a_radius;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFs = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in float v_radius;
out vec4 o_color;
uniform sampler2D u_tex;
uniform float u_px; // target pixels per UI pixel, for anti-aliasing
void main() {
    vec4 c = v_color * texture(u_tex, v_uv);
    if (v_radius > 0.0) {
        vec2 q = abs(v_shape.xy) - (v_shape.zw - v_radius);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_radius;
        c.a *= clamp(0.5 - d * u_px, 0.0, 1.0);
    }
    o_color = c;
}
)";

} // namespace eng::gl

/*
 * Builds a small world out of primitives and draws it, with effects, a weapon view and a HUD,
 * through the renderer. The constructor sets up the particle emitters and runs build_world once,
 * which makes the meshes and materials and fixes the camera and the placements. After that draw()
 * submits one whole frame per call, and draw_hud() runs inside it before the frame ends. Mesh and
 * material ids come from the renderer given to the constructor, so draw() needs that same one.
 * Only the particles and last_time_ carry over from frame to frame.
 */
#include "engine/render/showroom.h"

#include "engine/core/random.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {

// Points are scaled first, then rotated, then moved, so a part turns about its own origin and its
// offset is unaffected by its rotation or scale. A roll of 90 degrees therefore lays an upright
// cylinder along X at the place given by t.
Mat4 trs(Vec3 t, Vec3 euler_degrees = Vec3(0), Vec3 s = Vec3(1)) {
    Mat4 m = glm::translate(Mat4(1), t) * glm::mat4_cast(quat_from_euler(euler_degrees));
    return glm::scale(m, s);
}

// The colours and light of one look. build_world() takes the sky, fog, ground, ambient, prop
// colours and water from it, while draw() takes the sun.
struct Palette {
    SkyDesc sky;
    FogDesc fog;
    TerrainLook ground;
    Color ambient_sky, ambient_ground;
    Color sun;
    float sun_intensity = 1.1f;
    // The way the light travels, not the way to the sun: a negative y shines downwards.
    Vec3 sun_dir{0.55f, -0.55f, 0.62f};
    // On the pine these run from the lowest tier to the top one; on the cactus they are the trunk,
    // the arm at +X and the arm at -X.
    Color foliage[3];
    Color trunk;
    Color rock;
    bool water = true;
    bool cactus = false;
};

// Sets the temperate colours first and lets the cases replace what differs, which is why Mountain
// sets nothing but its fog density. A value changed above the switch reaches the palettes that do
// not override it.
Palette palette(ShowroomPalette p) {
    Palette c;
    c.trunk = {0.42f, 0.28f, 0.17f, 1};
    c.rock = {0.55f, 0.53f, 0.50f, 1};
    c.foliage[0] = {0.16f, 0.40f, 0.20f, 1};
    c.foliage[1] = {0.20f, 0.48f, 0.22f, 1};
    c.foliage[2] = {0.26f, 0.55f, 0.25f, 1};
    c.sun = {1.0f, 0.94f, 0.80f, 1};
    c.ambient_sky = {0.45f, 0.55f, 0.70f, 1};
    c.ambient_ground = {0.30f, 0.28f, 0.22f, 1};
    switch (p) {
    case ShowroomPalette::Mountain:
        c.fog.density = 0.0022f;
        break;
    case ShowroomPalette::Desert:
        c.sky.zenith = {0.33f, 0.55f, 0.85f, 1};
        c.sky.horizon = {0.93f, 0.85f, 0.70f, 1};
        c.fog.color = c.sky.horizon;
        c.fog.density = 0.0042f;
        c.ground.bands = {{0.45f, {0.86f, 0.70f, 0.45f, 1}}, {0.8f, {0.80f, 0.62f, 0.38f, 1}}, {1, {0.70f, 0.50f, 0.32f, 1}}};
        c.ground.steep_color = {0.66f, 0.44f, 0.28f, 1};
        c.ambient_sky = {0.62f, 0.58f, 0.52f, 1};
        c.ambient_ground = {0.42f, 0.32f, 0.20f, 1};
        c.foliage[0] = {0.30f, 0.52f, 0.24f, 1};
        c.foliage[1] = {0.36f, 0.58f, 0.28f, 1};
        c.foliage[2] = {0.42f, 0.62f, 0.30f, 1};
        c.rock = {0.72f, 0.52f, 0.36f, 1};
        c.sun_intensity = 1.25f;
        c.water = false;
        c.cactus = true;
        break;
    case ShowroomPalette::Military:
        c.sky.zenith = {0.30f, 0.45f, 0.65f, 1};
        c.sky.horizon = {0.72f, 0.76f, 0.76f, 1};
        c.fog.color = c.sky.horizon;
        c.ground.bands = {{0.5f, {0.42f, 0.45f, 0.26f, 1}}, {0.85f, {0.48f, 0.47f, 0.34f, 1}}, {1, {0.58f, 0.56f, 0.50f, 1}}};
        c.ground.steep_color = {0.50f, 0.48f, 0.44f, 1};
        c.foliage[0] = {0.26f, 0.34f, 0.16f, 1};
        c.foliage[1] = {0.32f, 0.38f, 0.18f, 1};
        c.foliage[2] = {0.36f, 0.42f, 0.22f, 1};
        c.water = false;
        break;
    case ShowroomPalette::Zombie:
        c.sky.kind = SkyKind::Night;
        c.sky.zenith = {0.01f, 0.02f, 0.06f, 1};
        c.sky.horizon = {0.05f, 0.12f, 0.14f, 1};
        c.sky.ground = {0.02f, 0.04f, 0.04f, 1};
        c.fog.color = {0.07f, 0.16f, 0.13f, 1};
        c.fog.density = 0.011f;
        c.ground.bands = {{0.5f, {0.16f, 0.24f, 0.20f, 1}}, {0.85f, {0.20f, 0.26f, 0.24f, 1}}, {1, {0.45f, 0.50f, 0.55f, 1}}};
        c.ground.steep_color = {0.26f, 0.28f, 0.30f, 1};
        c.sun = {0.55f, 0.65f, 0.90f, 1}; // moonlight
        c.sun_intensity = 0.8f;
        c.sky.moon_direction = {0.35f, 0.32f, 0.88f};
        // moon_direction points towards the moon and light travels the other way, hence the minus.
        // It has to be set before this line is reached.
        c.sun_dir = -glm::normalize(c.sky.moon_direction); // the moon lights the scene
        c.ambient_sky = {0.16f, 0.20f, 0.30f, 1};
        c.ambient_ground = {0.04f, 0.06f, 0.05f, 1};
        c.foliage[0] = {0.10f, 0.22f, 0.16f, 1};
        c.foliage[1] = {0.12f, 0.26f, 0.18f, 1};
        c.foliage[2] = {0.14f, 0.30f, 0.20f, 1};
        break;
    }
    // Fog in the horizon's colour lets distant ground fade into the sky without an edge. This must
    // come after the switch, since the cases change the horizon. The night palette keeps the
    // greener fog it chose.
    if (p != ShowroomPalette::Zombie) c.fog.color = c.sky.horizon;
    return c;
}

// Each tier is narrower and higher than the one below and is turned 20 degrees further, so the
// facets of the seven-sided cones, about 51 degrees wide, do not line up. The model's origin is at
// the foot of the trunk.
MeshData pine(const Palette& c) {
    MeshData m;
    append(m, make_cylinder({.radius = 0.22f, .height = 2.0f, .segments = 6}), trs({0, 1, 0}), c.trunk);
    append(m, make_cone({.radius = 1.9f, .height = 2.8f, .segments = 7}), trs({0, 2.8f, 0}), c.foliage[0]);
    append(m, make_cone({.radius = 1.45f, .height = 2.4f, .segments = 7}), trs({0, 4.1f, 0}, {0, 20, 0}), c.foliage[1]);
    append(m, make_cone({.radius = 0.95f, .height = 2.0f, .segments = 7}), trs({0, 5.3f, 0}, {0, 40, 0}), c.foliage[2]);
    return m;
}

// The sphere has the trunk's radius and sits at its top, y = 3.6, to round it off. The stubs start
// inside the trunk so no gap shows: the one at +X is 0.7 long around x = 0.45, so it runs from
// 0.1, within the radius of 0.32, to the upright arm at 0.8.
MeshData cactus(const Palette& c) {
    MeshData m;
    const CylinderDesc trunk{.radius = 0.32f, .height = 3.6f, .segments = 7};
    const CylinderDesc arm{.radius = 0.22f, .height = 1.3f, .segments = 6};
    append(m, make_cylinder(trunk), trs({0, 1.8f, 0}), c.foliage[0]);
    append(m, make_sphere({.radius = 0.32f, .segments = 7, .rings = 4}), trs({0, 3.6f, 0}), c.foliage[0]);
    append(m, make_cylinder({.radius = 0.2f, .height = 0.7f, .segments = 6}), trs({0.45f, 1.6f, 0}, {0, 0, 90}), c.foliage[1]);
    append(m, make_cylinder(arm), trs({0.8f, 2.2f, 0}), c.foliage[1]);
    append(m, make_cylinder({.radius = 0.2f, .height = 0.6f, .segments = 6}), trs({-0.4f, 2.1f, 0}, {0, 0, 90}), c.foliage[2]);
    append(m, make_cylinder(arm), trs({-0.72f, 2.6f, 0}), c.foliage[2]);
    return m;
}

// Sets no colour of its own; build_world() paints the vertices from the palette.
MeshData rock() {
    // A squashed low sphere; its few large facets read as a boulder.
    return make_sphere({.radius = 1.0f, .segments = 7, .rings = 4});
}

// Faces +Z with the hooves at y = 0, which the placement in build_world() relies on. The lower
// legs span 0 to 0.5 and the upper ones 0.49 to 0.91, so they overlap slightly and reach into the
// body, whose underside is at 0.86.
MeshData deer() {
    const Color fur{0.58f, 0.38f, 0.22f, 1}, dark{0.40f, 0.26f, 0.15f, 1}, light{0.85f, 0.75f, 0.6f, 1};
    const Color antler{0.85f, 0.80f, 0.68f, 1};
    MeshData m;
    append(m, make_box({.size = {0.46f, 0.52f, 1.35f}}), trs({0, 1.12f, 0}), fur);
    append(m, make_box({.size = {0.3f, 0.2f, 1.0f}}), trs({0, 0.9f, 0}), light);
    append(m, make_box({.size = {0.22f, 0.62f, 0.26f}}), trs({0, 1.55f, 0.62f}, {-30, 0, 0}), fur);
    append(m, make_box({.size = {0.24f, 0.26f, 0.46f}}), trs({0, 1.88f, 0.85f}, {10, 0, 0}), fur);
    append(m, make_box({.size = {0.12f, 0.12f, 0.12f}}), trs({0, 1.8f, 1.1f}), dark);
    // sx mirrors a part across the body: the x offset and the roll change sign together, so ears
    // and antlers lean outwards on both sides. The inner loop adds a front and a back leg per
    // side.
    for (float sx : {-1.0f, 1.0f}) {
        append(m, make_box({.size = {0.06f, 0.16f, 0.1f}}), trs({sx * 0.15f, 2.06f, 0.76f}, {0, 0, sx * 35}), dark);
        append(m, make_cone({.radius = 0.04f, .height = 0.6f, .segments = 4}), trs({sx * 0.14f, 2.3f, 0.8f}, {-10, 0, sx * -25}), antler);
        append(m, make_cone({.radius = 0.03f, .height = 0.35f, .segments = 4}), trs({sx * 0.26f, 2.42f, 0.92f}, {30, 0, sx * -45}), antler);
        for (float sz : {-1.0f, 1.0f}) {
            append(m, make_box({.size = {0.13f, 0.42f, 0.16f}}), trs({sx * 0.16f, 0.7f, sz * 0.52f}), fur);
            append(m, make_box({.size = {0.08f, 0.5f, 0.09f}}), trs({sx * 0.16f, 0.25f, sz * 0.54f}), dark);
        }
    }
    append(m, make_box({.size = {0.12f, 0.18f, 0.1f}}), trs({0, 1.3f, -0.7f}, {30, 0, 0}), light);
    return m;
}

// Faces +Z with the boot soles at y = 0. The arms are pitched forward to meet the rifle, which
// reaches from the chest to z = 0.9.
MeshData soldier() {
    const Color olive{0.36f, 0.40f, 0.22f, 1}, dark{0.24f, 0.27f, 0.16f, 1}, skin{0.80f, 0.62f, 0.48f, 1};
    const Color boot{0.18f, 0.15f, 0.12f, 1}, steel{0.22f, 0.23f, 0.25f, 1};
    MeshData m;
    append(m, make_box({.size = {0.38f, 0.22f, 0.22f}}), trs({0, 0.98f, 0}), dark);
    append(m, make_box({.size = {0.46f, 0.58f, 0.26f}}), trs({0, 1.38f, 0}), olive);
    append(m, make_box({.size = {0.5f, 0.3f, 0.3f}}), trs({0, 1.45f, 0.02f}), dark); // vest
    append(m, make_sphere({.radius = 0.14f, .segments = 8, .rings = 5}), trs({0, 1.84f, 0}), skin);
    // Flattened to 0.7 of its height, the helmet spans about 1.78 to 2.02 and so covers the top of
    // the head, which ends at 1.98, while leaving the face free.
    append(m, make_sphere({.radius = 0.17f, .segments = 8, .rings = 4}), trs({0, 1.9f, 0}, Vec3(0), {1, 0.7f, 1.05f}), olive);
    for (float sx : {-1.0f, 1.0f}) {
        append(m, make_box({.size = {0.15f, 0.46f, 0.17f}}), trs({sx * 0.11f, 0.64f, 0}), olive);
        append(m, make_box({.size = {0.13f, 0.42f, 0.15f}}), trs({sx * 0.11f, 0.24f, 0.01f}), olive);
        append(m, make_box({.size = {0.14f, 0.1f, 0.24f}}), trs({sx * 0.11f, 0.05f, 0.04f}), boot);
        append(m, make_box({.size = {0.12f, 0.34f, 0.13f}}), trs({sx * 0.3f, 1.45f, 0.05f}, {-35, 0, 0}), olive);
        append(m, make_box({.size = {0.1f, 0.3f, 0.11f}}), trs({sx * 0.24f, 1.28f, 0.26f}, {-80, 0, 0}), olive);
    }
    append(m, make_box({.size = {0.06f, 0.09f, 0.9f}}), trs({0.12f, 1.32f, 0.45f}), steel);
    return m;
}

// The door and window are on the -Z side, set at -2.01 so that they stand out 0.06 from the wall
// at -2 and do not flicker against it. The two roof slabs tilt opposite ways: 38 degrees over a
// half depth of 1.3 lifts the inner edges to about 4.3, where they meet as the ridge, and drops
// the eaves to about 2.7.
MeshData hut() {
    const Color wall{0.62f, 0.46f, 0.30f, 1}, roof{0.55f, 0.18f, 0.12f, 1}, door{0.30f, 0.20f, 0.12f, 1};
    MeshData m;
    append(m, make_box({.size = {5, 2.8f, 4}}), trs({0, 1.4f, 0}), wall);
    append(m, make_box({.size = {5.6f, 0.15f, 2.6f}}), trs({0, 3.5f, -1.05f}, {-38, 0, 0}), roof);
    append(m, make_box({.size = {5.6f, 0.15f, 2.6f}}), trs({0, 3.5f, 1.05f}, {38, 0, 0}), roof);
    append(m, make_box({.size = {1.0f, 1.9f, 0.1f}}), trs({0, 0.95f, -2.01f}), door);
    append(m, make_box({.size = {0.8f, 0.7f, 0.1f}}), trs({1.6f, 1.7f, -2.01f}), {0.25f, 0.35f, 0.45f, 1});
    return m;
}

MeshData fire_pit() {
    MeshData m;
    for (int i = 0; i < 7; ++i) {
        // Seven equal steps round a circle of 0.7 m: stone 0 lies at z = 0.7 and the angle grows
        // towards +X.
        const float a = float(i) / 7 * 6.2831853f;
        append(m, make_sphere({.radius = 0.22f, .segments = 5, .rings = 3}),
               trs({std::sin(a) * 0.7f, 0.1f, std::cos(a) * 0.7f}, {0, float(i) * 40, 0}, {1, 0.7f, 1}),
               {0.45f, 0.44f, 0.42f, 1});
    }
    // A roll of 80 degrees leaves the logs nearly flat, and the different yaws cross them.
    append(m, make_cylinder({.radius = 0.08f, .height = 1.1f, .segments = 5}), trs({0, 0.15f, 0}, {0, 30, 80}), {0.35f, 0.22f, 0.12f, 1});
    append(m, make_cylinder({.radius = 0.08f, .height = 1.1f, .segments = 5}), trs({0, 0.2f, 0}, {0, -40, 80}), {0.30f, 0.20f, 0.10f, 1});
    return m;
}

// The muzzle points along +Z and the origin lies in the receiver, so draw() turns the gun about
// that point. Cylinders stand upright by default, hence the 90 degree pitch on the barrel and
// scope. The glass ends at z = 0.277, just past the scope's front ring at 0.27, so it stays
// visible.
MeshData rifle() {
    const Color steel{0.16f, 0.17f, 0.19f, 1}, wood{0.45f, 0.28f, 0.15f, 1}, glass{0.15f, 0.3f, 0.4f, 1};
    MeshData m;
    append(m, make_box({.size = {0.07f, 0.09f, 0.34f}}), trs({0, 0, 0.05f}), steel);       // receiver
    append(m, make_box({.size = {0.06f, 0.12f, 0.38f}}), trs({0, -0.04f, -0.28f}), wood);   // stock
    append(m, make_box({.size = {0.05f, 0.14f, 0.06f}}), trs({0, -0.1f, -0.05f}, {15, 0, 0}), wood); // grip
    append(m, make_cylinder({.radius = 0.013f, .height = 0.7f, .segments = 8}), trs({0, 0.01f, 0.56f}, {90, 0, 0}), steel);
    append(m, make_box({.size = {0.065f, 0.07f, 0.36f}}), trs({0, -0.015f, 0.35f}), wood);  // fore-end
    append(m, make_cylinder({.radius = 0.028f, .height = 0.32f, .segments = 10}), trs({0, 0.085f, 0.06f}, {90, 0, 0}), steel);
    append(m, make_cylinder({.radius = 0.036f, .height = 0.06f, .segments = 10}), trs({0, 0.085f, 0.24f}, {90, 0, 0}), steel);
    append(m, make_cylinder({.radius = 0.03f, .height = 0.01f, .segments = 10}), trs({0, 0.085f, 0.272f}, {90, 0, 0}), glass);
    append(m, make_box({.size = {0.04f, 0.1f, 0.07f}}), trs({0, -0.08f, 0.12f}), steel);    // magazine
    return m;
}

} // namespace

// The match is exact and case-sensitive. On failure `out` is left untouched, so a caller can fill
// in its default beforehand.
bool parse_palette(const std::string& name, ShowroomPalette& out) {
    if (name == "mountain") out = ShowroomPalette::Mountain;
    else if (name == "desert") out = ShowroomPalette::Desert;
    else if (name == "military") out = ShowroomPalette::Military;
    else if (name == "zombie") out = ShowroomPalette::Zombie;
    else return false;
    return true;
}

// Smoke gets the next seed so that its random sequence differs from the fire's.
Showroom::Showroom(Renderer& r, const ShowroomDesc& desc)
    : desc_(desc), fire_(particle_preset(ParticlePreset::Fire), desc.seed),
      smoke_(particle_preset(ParticlePreset::Smoke), desc.seed + 1) {
    smoke_.desc().rate = 6;
    smoke_.desc().lifetime_min = 3, smoke_.desc().lifetime_max = 5;
    smoke_.desc().size_over_life = {{0, 0.4f}, {1, 2.6f}};
    smoke_.play();
    build_world(r);
}

// The order matters: the height field comes first, then the water level, then the camera standing
// above both, and then the placements, which test against the water and the camera.
void Showroom::build_world(Renderer& r) {
    const Palette pal = palette(desc_.palette);
    env_.sky = pal.sky;
    env_.fog = pal.fog;
    env_.ambient_sky = pal.ambient_sky;
    env_.ambient_ground = pal.ambient_ground;
    // Reaches past the farthest deer, which stands about 64 m from the camera.
    env_.shadows.distance = 110;

    // A level meadow in the middle for the camp, hills and a lake around it.
    field_ = make_height_field({.cells = 120, .size = 700, .height = 70, .seed = desc_.seed, .flatten_radius = 70});
    TerrainLook look = pal.ground;
    look.seed = desc_.seed;
    terrain_ = r.create_mesh(make_terrain_mesh(field_, look));
    // 24.5 - 3 = 21.5. The 70 repeats the height given to make_height_field and must change with
    // it. Palettes without water need the value too, since the camera and the placement tests use
    // it.
    const float water_y = 0.35f * 70 - 3.0f; // a little below the meadow's level
    env_.water.enabled = pal.water;
    env_.water.height = water_y;
    env_.water.size = 700;

    ground_mat_ = r.create_material({.name = "ground"});
    prop_mat_ = r.create_material({.name = "props"});
    deer_mat_ = r.create_material({.name = "deer"});
    outline_mat_ = r.create_material({.name = "outline", .shading = Shading::Outline, .color = {1.0f, 0.55f, 0.1f, 0.9f}});
    weapon_mat_ = r.create_material({.name = "weapon"});

    tree_ = r.create_mesh(pal.cactus ? cactus(pal) : pine(pal));
    MeshData rk = rock();
    // The meshes carry their colours in the vertices, which lets trees, rocks, hut and fire pit
    // share one material.
    for (auto& v : rk.vertices) v.color = Vec4(pal.rock.r, pal.rock.g, pal.rock.b, 1);
    rock_ = r.create_mesh(rk);
    deer_ = r.create_mesh(deer());
    soldier_ = r.create_mesh(soldier());
    hut_ = r.create_mesh(hut());
    fire_pit_ = r.create_mesh(fire_pit());
    rifle_ = r.create_mesh(rifle());

    // The camera stands on a rise looking north over the valley.
    Vec3 eye(0, 0, -62);
    // Eye height of 1.8 m above the ground or the water, whichever is higher, so the camera cannot
    // end up under the lake.
    eye.y = std::max(field_.sample(eye.x, eye.z), water_y) + 1.8f;
    const Vec3 look_at(0, eye.y - 3, 60);
    camera_ = glm::translate(Mat4(1), eye) * glm::mat4_cast(look_rotation(look_at - eye));

    // Trees and rocks draw from this one generator in turn, so a change to the tree loop also
    // moves the rocks.
    Random rnd(desc_.seed * 7 + 3);
    const auto ground_at = [&](float x, float z) { return Vec3(x, field_.sample(x, z), z); };
    // Trees need to be 0.8 m clear of the water, on ground no steeper than about 35 degrees (the
    // cosine of which is 0.82), and more than 12 m from the camera so that none blocks the view.
    const auto placeable = [&](Vec3 p) {
        return p.y > water_y + 0.8f && field_.normal(p.x, p.z).y > 0.82f &&
               glm::distance(Vec2(p.x, p.z), Vec2(eye.x, eye.z)) > 12;
    };
    // The cap on tries ends the loop when little ground qualifies, in which case there are fewer
    // than 700 trees. Positions stay 20 m inside the edge of the 700 m terrain.
    for (int tries = 0; tries < 5000 && trees_.size() < 700; ++tries) {
        const Vec3 p = ground_at(rnd.range_float(-330, 330), rnd.range_float(-330, 330));
        if (!placeable(p)) continue;
        const float s = rnd.range_float(0.75f, 1.5f);
        // Sunk 0.2 m so the downhill side of the trunk does not hang in the air on a slope.
        trees_.push_back(trs(p - Vec3(0, 0.2f, 0), {0, rnd.range_float(0, 360), 0}, Vec3(s)));
    }
    for (int tries = 0; tries < 2000 && rocks_.size() < 180; ++tries) {
        const Vec3 p = ground_at(rnd.range_float(-330, 330), rnd.range_float(-330, 330));
        // Rocks are less strict than trees: they may lie on steep ground, near the camera, or up
        // to 2 m below the water level.
        if (p.y < water_y - 2) continue;
        const float s = rnd.range_float(0.5f, 2.2f);
        // The mesh is a round unit sphere and the 0.7 here squashes it. With s = 2 a rock has
        // radii of 2 to 3.2 across, 1.4 in height and 2 in depth, and its centre is at ground
        // level, so the lower half is buried.
        rocks_.push_back(trs(p, {rnd.range_float(-10, 10), rnd.range_float(0, 360), 0},
                             {s * rnd.range_float(1, 1.6f), s * 0.7f, s}));
    }
    // Animals, a soldier and a camp in front of the camera.
    const Vec3 fwd = glm::normalize(Vec3(look_at.x - eye.x, 0, look_at.z - eye.z));
    // With the camera looking along +Z, fwd is (0, 0, 1), right is +X and yaw is 0. The first
    // deer, 34 forward and 6 right of an eye at z = -62, so stands at x = 6, z = -28, and
    // on_ground() replaces the eye's height with the terrain's.
    const Vec3 right = glm::normalize(glm::cross(kUp, fwd));
    const auto on_ground = [&](Vec3 p) { return ground_at(p.x, p.z); };
    const float yaw = glm::degrees(std::atan2(fwd.x, fwd.z));
    deer_at_ = {trs(on_ground(eye + fwd * 34.0f + right * 6.0f), {0, yaw - 110, 0}),
                trs(on_ground(eye + fwd * 48.0f - right * 4.0f), {0, yaw + 60, 0}),
                trs(on_ground(eye + fwd * 62.0f + right * 14.0f), {0, yaw - 160, 0})};
    // The model faces +Z, away from the camera at this yaw, so 200 degrees turns it back to within
    // 20 degrees of facing the viewer.
    soldier_at_ = trs(on_ground(eye + fwd * 26.0f - right * 9.0f), {0, yaw + 200, 0}, Vec3(1.05f));
    // The door is on the -Z side and so already looks towards the camera. Sinking the hut by 0.3 m
    // hides gaps under the walls where the ground is uneven.
    hut_at_ = trs(on_ground(eye + fwd * 44.0f - right * 20.0f) - Vec3(0, 0.3f, 0), {0, yaw + 20, 0});
    fire_at_ = trs(on_ground(eye + fwd * 38.0f - right * 13.0f), {0, 0, 0});
    // Column 3 of the matrix is its translation: the spot on the ground under the first deer.
    showcase_ = Vec3(deer_at_[0][3]);
}

// Advances the effects before the frame is opened, then submits lights, cameras and models, and
// the HUD last. Since the effects advance on each call, a picture depends on the calls before it
// as well as on f.time.
FrameStats Showroom::draw(Renderer& r, const FrameDesc& f) {
    // last_time_ starts at -1, so the first call steps by 1/60 s. Later steps are limited to
    // 0..0.25 s: after a two second pause the effects move on by 0.25 s, and if time runs
    // backwards they stand still.
    const float dt = last_time_ < 0 ? 1.0f / 60 : float(std::clamp(f.time - last_time_, 0.0, 0.25));
    last_time_ = f.time;
    // Warm up the effects on the first frame so a single screenshot shows them.
    const int steps = fire_.alive() == 0 ? 120 : 1;
    // On the first call this is 120 steps of 1/60 s, two seconds of burning. The fire's particle
    // count decides for both emitters, so the smoke warms up along with it.
    for (int i = 0; i < steps; ++i) {
        fire_.update(dt, fire_at_ * glm::translate(Mat4(1), Vec3(0, 0.2f, 0)));
        smoke_.update(dt, fire_at_ * glm::translate(Mat4(1), Vec3(0, 1.2f, 0)));
    }

    r.set_environment(env_);
    r.begin_frame(f);
    // The sun is not kept in env_, so it is looked up again here.
    const Palette pal = palette(desc_.palette);
    r.add_light({.type = LightType::Directional, .direction = pal.sun_dir, .color = pal.sun, .intensity = pal.sun_intensity});
    // The product of the sines stays within -1..1, so flicker runs from 0.7 to 1 and the light's
    // intensity from 1.54 to 2.2. Two unrelated rates keep the pulse from looking regular.
    const float flicker = 0.85f + 0.15f * std::sin(float(f.time) * 17.0f) * std::sin(float(f.time) * 7.3f);
    r.add_light({.type = LightType::Point, .position = Vec3(fire_at_[3]) + Vec3(0, 1, 0),
                 .color = {1.0f, 0.55f, 0.2f, 1}, .intensity = 2.2f * flicker, .range = 14});

    // The mask leaves out layer 8, which holds the rifle, and shows the other layers, including 13
    // used by the animals and the soldier. The weapon camera has exactly the opposite mask, so the
    // rifle is not drawn twice.
    r.add_camera({.world = camera_, .fov_degrees = 55, .near_clip = 0.3f, .far_clip = 900, .depth = 0,
                  .culling_mask = ~(1u << 8)});
    r.draw({.mesh = terrain_, .material = ground_mat_});
    r.draw_instanced({.mesh = tree_, .material = prop_mat_, .instances = trees_});
    r.draw_instanced({.mesh = rock_, .material = prop_mat_, .instances = rocks_});
    // The third deer gets the outline material, so that shading is seen beside the plain one.
    for (size_t i = 0; i < deer_at_.size(); ++i)
        r.draw({.mesh = deer_, .material = i == 2 ? outline_mat_ : deer_mat_, .world = deer_at_[i], .layer = 13});
    r.draw({.mesh = soldier_, .material = deer_mat_, .world = soldier_at_, .layer = 13});
    r.draw({.mesh = hut_, .material = prop_mat_, .world = hut_at_});
    r.draw({.mesh = fire_pit_, .material = prop_mat_, .world = fire_at_});
    r.draw_particles({.emitter = &smoke_});
    r.draw_particles({.emitter = &fire_});

    if (desc_.weapon) {
        // The weapon view: its own camera over the world, clearing depth only.
        r.add_camera({.world = camera_, .fov_degrees = 50, .near_clip = 0.02f, .far_clip = 5, .depth = 1,
                      .clear = ClearFlags::Depth, .culling_mask = 1u << 8});
        // A slow drift of 4 mm to each side, and half that up and down.
        const float sway = 0.004f * std::sin(float(f.time) * 1.7f);
        // Multiplying by camera_ first keeps the gun fixed in the view. At scale 0.55 the stock
        // ends about 0.16 m from the eye, which the main camera's near plane of 0.3 would cut off;
        // the weapon camera's 0.02 does not.
        r.draw({.mesh = rifle_, .material = weapon_mat_,
                .world = camera_ * trs({0.13f + sway, -0.12f + sway * 0.5f, 0.42f}, {-1, -4, 0}, Vec3(0.55f)), .layer = 8,
                .cast_shadows = false});
    }
    if (desc_.hud) draw_hud(r, f);
    return r.end_frame();
}

// Items are measured from the nearest edge or the centre, so they keep to their corners at other
// aspect ratios. The texts and fill levels are fixed samples, apart from the reload ring, which
// follows f.time.
void Showroom::draw_hud(Renderer& r, const FrameDesc& f) {
    UiBatch& ui = r.ui();
    const float w = float(f.width), h = float(f.height);
    // The smaller ratio wins, so the layout fits both ways: 1920x1080 gives 1.5, and 1280x1024
    // gives 1.
    const float s = std::min(w / 1280.0f, h / 720.0f); // the HUD is laid out for 1280x720
    const Color panel{0.06f, 0.08f, 0.10f, 0.72f}, accent{1.0f, 0.62f, 0.12f, 1};
    // Targets panel.
    ui.quad({.rect = {20 * s, 20 * s, 290 * s, 66 * s}, .color = panel, .corner_radius = 14 * s});
    ui.quad({.rect = {20 * s, 20 * s, 8 * s, 66 * s}, .color = accent, .corner_radius = 4 * s});
    ui.text({.text = "TARGETS  1 / 3", .position = {44 * s, 64 * s}, .size = 30 * s});
    // Coins.
    ui.quad({.rect = {w - 200 * s, 20 * s, 180 * s, 50 * s}, .color = panel, .corner_radius = 25 * s});
    // A corner radius of half the side turns the square into a round coin.
    ui.quad({.rect = {w - 192 * s, 27 * s, 36 * s, 36 * s}, .color = {1.0f, 0.80f, 0.15f, 1}, .corner_radius = 18 * s});
    ui.text({.text = "1250", .position = {w - 36 * s, 56 * s}, .size = 28 * s, .align = TextAlign::Right});
    // Health bar.
    ui.quad({.rect = {20 * s, h - 50 * s, 300 * s, 26 * s}, .color = panel, .corner_radius = 13 * s});
    // Inset by 4 units on each side of the panel. A fill of 0.72 shows about 210 of the 292 units.
    ui.quad({.rect = {24 * s, h - 46 * s, 292 * s, 18 * s}, .color = {0.35f, 0.85f, 0.35f, 1}, .corner_radius = 9 * s,
             .fill = FillMode::Horizontal, .fill_amount = 0.72f});
    ui.text({.text = "HEALTH", .position = {24 * s, h - 60 * s}, .size = 18 * s, .color = {1, 1, 1, 0.9f}, .bold = false});
    // Crosshair.
    const float cx = w / 2, cy = h / 2, t = std::max(2.0f * s, 1.0f);
    const Color cross{1, 1, 1, 0.85f};
    // The arms go right, left, down, up. Rectangles start at their top left corner, so the left
    // and upper arms step back by gap plus length. At scale 1 each arm covers 7 to 21 pixels from
    // the centre.
    for (int k = 0; k < 4; ++k) {
        const float dx = k == 0 ? 1 : k == 1 ? -1 : 0, dy = k == 2 ? 1 : k == 3 ? -1 : 0;
        const float len = 14 * s, gap = 7 * s;
        if (dx != 0) ui.quad({.rect = {dx > 0 ? cx + gap : cx - gap - len, cy - t / 2, len, t}, .color = cross});
        else ui.quad({.rect = {cx - t / 2, dy > 0 ? cy + gap : cy - gap - len, t, len}, .color = cross});
    }
    ui.quad({.rect = {cx - 2 * s, cy - 2 * s, 4 * s, 4 * s}, .color = accent, .corner_radius = 2 * s});
    // Fire button with a reload ring.
    const float bx = w - 150 * s, by = h - 150 * s, bs = 110 * s;
    // Drawn before the button, which covers the middle and leaves a rim 8 units wide. The fill
    // climbs from a quarter to full over two seconds and starts again; at f.time = 1 it is 0.625.
    ui.quad({.rect = {bx - 8 * s, by - 8 * s, bs + 16 * s, bs + 16 * s}, .color = {1, 1, 1, 0.85f},
             .corner_radius = (bs + 16 * s) / 2, .fill = FillMode::Radial,
             .fill_amount = float(std::fmod(f.time * 0.5, 1.0)) * 0.75f + 0.25f});
    ui.quad({.rect = {bx, by, bs, bs}, .color = {0.85f, 0.22f, 0.16f, 0.95f}, .corner_radius = bs / 2});
    ui.text({.text = "FIRE", .position = {bx + bs / 2, by + bs / 2 + 10 * s}, .size = 28 * s, .align = TextAlign::Center});
    // Ammo, clipped into its panel.
    ui.quad({.rect = {w - 330 * s, h - 60 * s, 150 * s, 40 * s}, .color = panel, .corner_radius = 10 * s});
    // The same rectangle as the panel. It needs the matching pop_clip() below, or later UI would
    // be clipped to it as well.
    ui.push_clip({w - 330 * s, h - 60 * s, 150 * s, 40 * s});
    // Five rounds are left and two are spent, shown grey. They are 20 units apart, so the last one
    // ends 8 units inside the panel's right edge.
    for (int i = 0; i < 7; ++i)
        ui.quad({.rect = {w - 318 * s + float(i) * 20 * s, h - 52 * s, 10 * s, 24 * s},
                 .color = i < 5 ? Color{0.95f, 0.78f, 0.35f, 1} : Color{0.4f, 0.4f, 0.4f, 1}, .corner_radius = 3 * s});
    ui.pop_clip();
}

} // namespace eng

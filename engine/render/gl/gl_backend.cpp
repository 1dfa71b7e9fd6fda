// The OpenGL ES 3.0 backend (also runs on desktop OpenGL 3.3 core with the version line
// swapped). Draw order per camera: clear / sky, opaque meshes sorted by state, water,
// blended meshes back to front, particles back to front, the see-through outlines over
// everything; then the UI over all cameras.
#include "engine/core/log.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/internal/frame.h"

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace eng {

namespace {

struct Program {
    GLuint id = 0;

    // Keyed by the literal's address: every name passed is a string literal of this file, so
    // a lookup per draw costs a pointer hash, not a string.
    std::unordered_map<const char*, GLint> locs;
    // Gives the location of uniform `name`, asking GL once and caching the answer. A -1 for a
    // uniform this program lacks is cached too, and glUniform calls ignore -1, so callers can set
    // the same uniforms on each variant without testing which of them it has. The same name at a
    // second literal address only costs one more query. The cache holds as long as `id` is not
    // linked again.
    GLint loc(const char* name) {
        auto it = locs.find(name);
        if (it != locs.end()) return it->second;
        const GLint l = glGetUniformLocation(id, name);
        locs.emplace(name, l);
        return l;
    }
};

// The GL objects of one mesh slot. A zero `vao` marks the slot as empty, which draw_item,
// upload_mesh and free_mesh all test; `count` is the number of indices, not of triangles.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// Compiles one shader stage and returns its GL name. On failure it returns 0, which GL never hands
// out as a shader name, and `error` holds the stage and the driver's log. The caller owns the
// returned shader.
GLuint compile(GLenum type, const std::string& src, const char* name, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    // With null lengths GL reads up to the terminating zero. It copies the text during the call,
    // so `src` may go away afterwards.
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is cut to fit the buffer; the zero fill leaves an empty string if the driver
        // writes nothing.
        char log[4096] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader '") + name +
                (type == GL_VERTEX_SHADER ? "' (vertex)" : "' (fragment)") +
                " failed to compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

class GlBackend final : public RenderBackend {
public:
    // Makes no GL calls, so the object can be created before a context exists; init is what needs
    // one.
    explicit GlBackend(GraphicsApi api) : api_(api) {}
    ~GlBackend() override;

    bool init(const RendererDesc& desc, std::string& error) override;
    void upload_mesh(uint32_t slot, const MeshData& data) override;
    void free_mesh(uint32_t slot) override;
    void upload_texture(uint32_t slot, const Bitmap& image, bool repeat) override;
    void free_texture(uint32_t slot) override;
    void render(const Renderer::Frame& f, const Environment& env) override;
    Bitmap render_to_image(const Renderer::Frame& f, const Environment& env, int scale) override;
    void finish() override { glFinish(); }

private:
    bool build(Program& p, const char* name, const char* vs, const char* fs, std::string& error,
               const std::string& fs_extra = {}, const std::string& defines = {});
    // The mesh program variant for an item seen from `eye` (textured, shadowed, locally lit,
    // fogged per pixel, or the effects one), made current when it changes.
    Program& mesh_program(const Renderer::Frame& f, const FogDesc& fog, Vec3 eye,
                          const Renderer::Frame::Item& it);
    void set_camera_uniforms(Program& p, const Renderer::Frame& f, const Environment& env,
                             const Mat4& vp, Vec3 eye);
    void draw_frame(const Renderer::Frame& f, const Environment& env, GLuint fbo, int w, int h,
                    float ui_scale);
    void shadow_pass(const Renderer::Frame& f, const Environment& env);
    void camera_pass(const Renderer::Frame& f, const Environment& env, size_t ci, int w, int h);
    void draw_item(const Renderer::Frame& f, const Renderer::Frame::Item& it, Program& p,
                   bool depth_only);
    void set_material(Program& p, const DrawMaterial& m);
    void sky_pass(const Environment& env, const Mat4& proj, const Mat4& view, double time);
    void water_pass(const Renderer::Frame& f, const Environment& env, const Mat4& vp, Vec3 eye);
    void particle_pass(const Renderer::Frame& f, size_t ci, const Mat4& vp, const CameraView& cam);
    void ui_pass(const UiBatch& ui, int w, int h, float scale);
    void ensure_shadow_map(int size);

    GraphicsApi api_;
    // The version line and precision statements that build puts before each shader's source.
    std::string header_;
    // mesh_[variant]: bit 0 textured, bit 1 shadows, bit 2 local lights (per vertex; with
    // bit 3 per pixel), bit 3 fog per pixel; then the effects program (additive, outlines)
    // untextured and textured.
    static constexpr int kLocalLights = 4, kFogPixel = 8, kEffects = 16,
                         kMeshVariants = kEffects + 2;
    // Filled by init. The mesh entries are indexed by the bit pattern that mesh_program works out
    // for each item.
    Program mesh_[kMeshVariants], depth_, sky_, water_, particle_, ui_;
    // The frame's local lights as the shader takes them, in the frame's order (nearest the
    // main camera first); each lit item is shaded by the first four that reach it.
    struct LocalLight {
        Vec4 pos;   // xyz, range
        Vec4 color; // rgb * intensity
        Vec4 dir;   // travel direction, cos of the half cone (-2: point light)
    };
    void gather_local_lights(const Renderer::Frame& f);
    // Sends the item's lights to program `v` unless it holds them already.
    void set_item_lights(int v, const uint8_t* picked, int n);
    std::vector<LocalLight> local_lights_;
    uint32_t lights_sent_[kMeshVariants]{}; // per program: the light set its uniforms hold
    // Index into mesh_ of the current program, or -1 when another program may be bound. Each pass
    // that calls glUseProgram itself has to be followed by a reset to -1, or mesh_program would
    // skip its bind and draw with the wrong program.
    int mesh_in_use_ = -1;
    // Indexed by the slots the caller hands out, like textures_. Slots may be filled in any order;
    // gaps stay zero and are skipped or replaced when drawing.
    std::vector<GpuMesh> meshes_;
    std::vector<GLuint> textures_;
    // white_tex_ stands in for UI batches without a texture; empty_vao_ has no attributes and is
    // bound for the sky's triangle.
    GLuint white_tex_ = 0, empty_vao_ = 0;
    GLuint instance_vbo_ = 0;
    // Size of the instance buffer in bytes. It only grows, so a smaller frame keeps the larger
    // allocation.
    size_t instance_capacity_ = 0;
    GLuint shadow_tex_ = 0, shadow_fbo_ = 0;
    // Side of the square map in texels after clamping; 0 until the first ensure_shadow_map call,
    // so that call creates the map whatever size it is given.
    int shadow_size_ = 0;
    bool shadow_drawn_ = false; // the map holds a frame's casters
    GpuMesh water_mesh_;
    GLuint particle_vao_ = 0, particle_quad_ = 0, particle_vbo_ = 0;
    GLuint ui_vao_ = 0, ui_vbo_ = 0, ui_ibo_ = 0;
    // The material slot whose uniforms the current mesh program holds; ~0u means none. Uniforms
    // belong to a program, so this has to be forgotten at each program change as well as after any
    // direct change of the material or culling state.
    uint32_t last_material_ = ~0u;
    Vec4 fog_{0};
    Vec2 fog_lin_{0};                // start metres, 1 / (end - start); y = 0: exponential
    Vec3 sky_sun_{0.3f, 0.6f, 0.5f}; // towards the sun
};

// Needs the GL context to be current. GL ignores the name 0 in these deletes, so empty slots and
// programs that were never built need no test.
GlBackend::~GlBackend() {
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (GLuint t : textures_)
        glDeleteTextures(1, &t);
    for (Program& p : mesh_)
        glDeleteProgram(p.id);
    for (Program* p : {&depth_, &sky_, &water_, &particle_, &ui_})
        glDeleteProgram(p->id);
}

// Compiles both stages and links them into `p`. `defines` goes to both stages and picks the
// variant, while `fs_extra` is appended to the fragment source only. Returns false with `error`
// filled at the first step that fails.
bool GlBackend::build(Program& p, const char* name, const char* vs, const char* fs,
                      std::string& error, const std::string& fs_extra, const std::string& defines) {
    // The header must come first, since GLSL wants #version ahead of everything else, and the
    // defines must precede the body whose #if tests they steer.
    GLuint v = compile(GL_VERTEX_SHADER, header_ + defines + vs, name, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, header_ + defines + fs + fs_extra, name, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // Deleting an attached shader only flags it: GL keeps it until the program is deleted, so no
    // shader names need to be stored.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = std::string("shader program '") + name + "' failed to link: " + log;
        return false;
    }
    return true;
}

// Builds the programs first, then the fixed resources. It must succeed, with the context current,
// before any upload or render call. The vertex array set-up here fixes the attribute numbers (0
// position, 1 normal and so on) that the shaders have to agree with.
bool GlBackend::init(const RendererDesc& desc, std::string& error) {
    // glGetString returns null when no context is current, which makes it a cheap first test.
    if (!glGetString(GL_VERSION)) {
        error = "no current GL context";
        return false;
    }
    // GLSL ES has no default float precision in fragment shaders and none for sampler2DShadow in
    // either stage, so both are declared here. Desktop GLSL 3.30 needs neither statement.
    header_ = api_ == GraphicsApi::Desktop33
                  ? "#version 330 core\n"
                  : "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                    "precision highp sampler2DShadow;\n";
    // Builds each variant up front so that no compile happens in the middle of a frame. For
    // example v = 7 is textured, shadowed and lit per vertex; v = 15 adds bit 3, which turns the
    // lights per pixel and the fog as well; v = 17 is the effects program with a texture, as 17 &
    // 1 is set.
    for (int v = 0; v < kMeshVariants; ++v) {
        std::string defines, name = "mesh";
        if (v & 1) defines += "#define TEXTURED 1\n", name += " textured";
        if (v >= kEffects) {
            defines += "#define EFFECTS 1\n", name += " effects";
        } else {
            if (v & 2) defines += "#define SHADOWS 1\n", name += " shadowed";
            if ((v & kLocalLights) && (v & kFogPixel))
                defines += "#define LOCAL_LIGHTS 1\n", name += " locally lit per pixel";
            else if (v & kLocalLights)
                defines += "#define VERTEX_LIGHTS 1\n", name += " locally lit per vertex";
            if (v & kFogPixel) defines += "#define FOG_PIXEL 1\n", name += " fogged per pixel";
        }
        // The injected text goes into variant 0 alone, so a deliberate error stops init at the
        // very first program.
        if (!build(mesh_[v], name.c_str(), gl::kMeshVs, gl::kMeshFs, error,
                   v == 0 ? desc.inject_shader_error : "", defines))
            return false;
    }
    if (!build(depth_, "depth", gl::kDepthVs, gl::kDepthFs, error) ||
        !build(sky_, "sky", gl::kSkyVs, gl::kSkyFs, error) ||
        !build(water_, "water", gl::kWaterVs, gl::kWaterFs, error) ||
        !build(particle_, "particle", gl::kParticleVs, gl::kParticleFs, error) ||
        !build(ui_, "ui", gl::kUiVs, gl::kUiFs, error))
        return false;

    // Sampling this texel gives 1 in every channel, so a shader that multiplies by the texture
    // leaves the colour as it is. Nearest filtering matters: the default minifying filter wants
    // mipmaps, and a texture without them would count as incomplete.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_tex_);
    glBindTexture(GL_TEXTURE_2D, white_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &empty_vao_);
    glGenBuffers(1, &instance_vbo_);
    // Never empty: mesh arrays point into it even for plain draws, which do not read it.
    instance_capacity_ = 64 * 1024;
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instance_capacity_), nullptr, GL_STREAM_DRAW);
    // Our meshes wind counter-clockwise seen from outside in a left-handed world (+Z
    // forward), which is clockwise on screen.
    glFrontFace(GL_CW);

    // Water: a grid fine enough for the waves to read as facets.
    {
        MeshData grid = make_plane({.size = {1, 1}, .subdivisions = 48});
        upload_mesh(0, grid); // slot 0 is never a real mesh; borrow it, then move it aside
        // The handles move to water_mesh_ and slot 0 is zeroed, so later draws of slot 0 are
        // skipped and an upload there would create new objects instead of overwriting the water.
        water_mesh_ = meshes_[0];
        meshes_[0] = {};
    }
    // Particles: a shared corner quad plus a per-particle stream.
    {
        const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
        glGenVertexArrays(1, &particle_vao_);
        // The attribute formats set below are recorded in this vertex array, and each
        // glVertexAttribPointer call also captures the buffer bound to GL_ARRAY_BUFFER at that
        // moment. That is why the corner quad and the stream are bound one after the other, each
        // just before its own pointers.
        glBindVertexArray(particle_vao_);
        glGenBuffers(1, &particle_quad_);
        glBindBuffer(GL_ARRAY_BUFFER, particle_quad_);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glGenBuffers(1, &particle_vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
        // Attributes 1 and 2 read four floats each, starting at `position` and `color`, so a
        // change to the layout of ParticleInstance must keep four consecutive floats at both
        // places.
        const GLsizei stride = sizeof(ParticleInstance);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleInstance, position)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(
            3, 1, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(offsetof(ParticleInstance, rotation_degrees)));
        // A divisor of 1 advances these once per instance, so the four corners of a quad share one
        // particle's values.
        for (GLuint a : {1u, 2u, 3u})
            glVertexAttribDivisor(a, 1);
    }
    // UI stream.
    {
        glGenVertexArrays(1, &ui_vao_);
        glBindVertexArray(ui_vao_);
        glGenBuffers(1, &ui_vbo_);
        glGenBuffers(1, &ui_ibo_);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
        // The index buffer binding is part of the vertex array's state, unlike GL_ARRAY_BUFFER.
        // Binding it while ui_vao_ is bound is what lets ui_pass draw after binding the vertex
        // array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo_);
        const GLsizei stride = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, shape)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, radius)));
    }
    // Unbinding keeps a later index buffer binding from being recorded in the UI's vertex array.
    glBindVertexArray(0);
    ensure_shadow_map(2048);
    // GL holds an error flag until it is read, so one check at the end covers the resource calls
    // above.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "GL error " + std::to_string(err) + " while creating the renderer's resources";
        return false;
    }
    return true;
}

// Makes the shadow map `size` texels square, clamped to 256..4096, and does nothing when it
// already is. A change of size reallocates the storage under the same texture name and loses the
// depths, so the casters must be drawn again. It leaves framebuffer 0 bound, so callers bind their
// own target afterwards.
void GlBackend::ensure_shadow_map(int size) {
    size = std::clamp(size, 256, 4096);
    if (size == shadow_size_) return;
    if (!shadow_tex_) glGenTextures(1, &shadow_tex_);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode makes a sampler2DShadow lookup return the result of the depth test rather
    // than the depth. With linear filtering, implementations may blend neighbouring results into
    // softer edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!shadow_fbo_) glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
    // The framebuffer has depth only. Desktop GL 3.3 can call it incomplete unless the draw and
    // read buffers are set to none.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log_warn("render: shadow map framebuffer incomplete; shadows may be missing");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadow_size_ = size;
}

// Fills a mesh slot, creating its GL objects on first use. Uploading to a slot in use keeps the
// same names and replaces the contents, so draws by slot number pick up the new mesh. The data is
// copied into GL, so `data` need not outlive the call.
void GlBackend::upload_mesh(uint32_t slot, const MeshData& data) {
    if (slot >= meshes_.size()) meshes_.resize(slot + 1);
    GpuMesh& m = meshes_[slot];
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // Recorded in m.vao, which must therefore be bound already and be unbound before any other
    // index buffer is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // The instance matrix columns: per-instance, enabled only while an instanced draw runs so
    // plain draws fetch nothing for them.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribDivisor(4 + c, 1);
    glBindVertexArray(0);
    m.count = GLsizei(data.indices.size());
}

// Zeroing the entry makes draw_item skip the slot and lets a later upload_mesh start afresh.
// Freeing an empty or unknown slot does nothing.
void GlBackend::free_mesh(uint32_t slot) {
    if (slot >= meshes_.size() || !meshes_[slot].vao) return;
    GpuMesh& m = meshes_[slot];
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = {};
}

// Uploads an image and its whole mipmap chain into a slot, reusing the texture name if the slot
// has one. Sampling with a mipmap filter needs the complete chain: each level half the one before,
// rounded down but at least 1, until 1x1. An 8x2 image, for instance, needs 4x1, 2x1 and 1x1 below
// it.
void GlBackend::upload_texture(uint32_t slot, const Bitmap& img, bool repeat) {
    if (slot >= textures_.size()) textures_.resize(slot + 1, 0);
    GLuint& t = textures_[slot];
    if (!t) glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    // The mipmap chain is made here rather than with glGenerateMipmap: a software rasteriser
    // compiles a blit program for that on first use, which costs more at start-up than
    // filtering every level of our few textures on the CPU.
    Bitmap level = half_size(img);
    for (GLint l = 1; !level.empty(); ++l) {
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.rgba.data());
        // A 1x1 level is the last one GL accepts in the chain, so halving stops here.
        if (level.width == 1 && level.height == 1) break;
        level = half_size(level);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void GlBackend::free_texture(uint32_t slot) {
    if (slot < textures_.size() && textures_[slot]) {
        glDeleteTextures(1, &textures_[slot]);
        textures_[slot] = 0;
    }
}

void GlBackend::render(const Renderer::Frame& f, const Environment& env) {
    draw_frame(f, env, 0, f.desc.width, f.desc.height, 1);
}

// Draws the frame into a temporary framebuffer `scale` times the window's size and reads it back
// as an opaque, top-down image. It returns an empty Bitmap if the size is beyond the GPU's limits
// or the target is incomplete. Framebuffer 0 is bound again and the temporary objects are deleted
// before it returns the picture.
Bitmap GlBackend::render_to_image(const Renderer::Frame& f, const Environment& env, int scale) {
    const int w = f.desc.width * scale, h = f.desc.height * scale;
    GLint max_rb = 0, max_vp[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_rb);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, max_vp);
    // Checked before anything is allocated: storage beyond the renderbuffer limit is a GL error,
    // and a viewport beyond its limit is silently clamped, which would squeeze the picture.
    if (w > max_rb || h > max_rb || w > max_vp[0] || h > max_vp[1]) {
        log_error("render: a ", w, "x", h, " picture is larger than this GPU draws (", max_rb, ")");
        return {};
    }
    GLuint fbo = 0, rb[2] = {0, 0};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    Bitmap img;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // The UI is laid out in unscaled units, so it gets the scale separately; its clip
        // rectangles would otherwise cover only part of the enlarged picture.
        draw_frame(f, env, fbo, w, h, float(scale));
        img.width = w;
        img.height = h;
        img.rgba.resize(size_t(w) * size_t(h) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        // GL rows start at the bottom; images start at the top.
        std::vector<uint8_t> row(size_t(w) * 4);
        // Swaps rows in pairs from the outside in. With h = 5 it swaps 0 with 4 and 1 with 3, and
        // the middle row stays. The two rows of a pair are never the same, so memcpy never sees
        // overlapping memory.
        for (int y = 0; y < h / 2; ++y) {
            std::memcpy(row.data(), img.pixel(0, y), row.size());
            std::memcpy(img.pixel(0, y), img.pixel(0, h - 1 - y), row.size());
            std::memcpy(img.pixel(0, h - 1 - y), row.data(), row.size());
        }
        // Blending also writes the target's alpha, so what was read back depends on what was drawn
        // last. Setting every fourth byte to 255 makes the picture opaque.
        for (size_t i = 3; i < img.rgba.size(); i += 4)
            img.rgba[i] = 255;
    } else {
        log_error("render: offscreen target ", w, "x", h, " is incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb);
    glDeleteFramebuffers(1, &fbo);
    return img;
}

// Draws one whole frame into `fbo`: uploads the streams, refreshes the shadow map if needed, runs
// each camera in order, then the UI. The uploads come first since all later passes read from those
// buffers, and the shadow pass must precede the target's set-up because it changes the framebuffer
// and the viewport.
void GlBackend::draw_frame(const Renderer::Frame& f, const Environment& env, GLuint fbo, int w,
                           int h, float ui_scale) {
    // Light directions point the way the light travels, so the negated one points at the sun.
    // Without a sun the sky still gets a fixed direction.
    sky_sun_ = f.has_sun ? -f.sun_direction : glm::normalize(Vec3(0.3f, 0.6f, 0.5f));
    fog_ = env.fog.enabled
               ? Vec4(env.fog.color.r, env.fog.color.g, env.fog.color.b, env.fog.density)
               : Vec4(0);
    // Linear fog needs end above start, which also rules out a division by zero. With start 10 and
    // end 110, fog_lin_ becomes (10, 0.01) and the density is zeroed; otherwise fog_lin_ is zero
    // and the density in fog_.w applies. Disabled fog leaves both vectors at zero.
    const bool linear = env.fog.enabled && env.fog.end > env.fog.start;
    if (linear) fog_.w = 0;
    fog_lin_ = linear ? Vec2(env.fog.start, 1.0f / (env.fog.end - env.fog.start)) : Vec2(0);
    // Every per-frame stream (instance matrices, particles, UI) is uploaded once, here, into
    // fresh storage: a software rasteriser that is still drawing the last frame from a buffer
    // would otherwise stop and finish that work before the buffer could change mid-frame.
    if (!f.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        const size_t bytes = f.instances.size() * sizeof(Mat4);
        // The starting 64 KiB hold 1024 matrices of 64 bytes. A frame with 2000 instances raises
        // the capacity to 128000 bytes, and it stays there.
        instance_capacity_ = std::max(instance_capacity_, bytes);
        // Passing null at the full capacity asks for new storage; the sub-upload then fills only
        // the part this frame uses.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instance_capacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), f.instances.data());
    }
    if (!f.particles.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
        const size_t bytes = f.particles.size() * sizeof(ParticleInstance);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), f.particles.data(), GL_STREAM_DRAW);
    }
    if (f.ui && !f.ui->empty()) {
        // The vertex array must be bound here because GL_ELEMENT_ARRAY_BUFFER refers to the index
        // buffer of whichever one is bound. Without it the indices would go to the wrong buffer or
        // raise an error.
        glBindVertexArray(ui_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.ui->vertices().size() * sizeof(UiVertex)),
                     f.ui->vertices().data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(f.ui->indices().size() * sizeof(uint32_t)),
                     f.ui->indices().data(), GL_STREAM_DRAW);
        glBindVertexArray(0);
    }
    // Keeps the old map only if the frame says it is current, it has been drawn at least once, and
    // its size fits. The clamp has to match the one in ensure_shadow_map: a requested 8192 is
    // stored as 4096, and comparing the raw number would redraw the map every frame.
    if (f.shadows && !(f.shadow_map_current && shadow_drawn_ &&
                       shadow_size_ == std::clamp(env.shadows.map_size, 256, 4096)))
        shadow_pass(f, env);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    // glClear obeys the scissor box and the write masks, so leftovers from an earlier pass would
    // make the clears partial or void.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // When the first camera does not fill the colour itself, or there is no camera at all, the
    // target starts black instead of showing old contents.
    if (f.cameras.empty() || f.cameras.front().clear == ClearFlags::Depth ||
        f.cameras.front().clear == ClearFlags::None) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t ci = 0; ci < f.cameras.size(); ++ci)
        camera_pass(f, env, ci, w, h);
    glViewport(0, 0, w, h);
    if (f.ui && !f.ui->empty()) ui_pass(*f.ui, w, h, ui_scale);
    glBindVertexArray(0);
}

// Renders the casters' depth as seen through f.shadow_matrix, the same matrix the mesh programs
// later use for their lookup. It sets all the state it depends on, since it runs straight after
// whatever the last frame left behind.
void GlBackend::shadow_pass(const Renderer::Frame& f, const Environment& env) {
    ensure_shadow_map(env.shadows.map_size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // The clear follows the scissor and depth mask calls above because both would limit it.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE); // thin parts (leaves, planes) must cast too
    // Pushes the stored depths slightly away from the light, more on steep faces, so that a
    // surface does not shadow itself through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.loc("u_view_proj"), 1, GL_FALSE, glm::value_ptr(f.shadow_matrix));
    // depth_only keeps draw_item from setting material uniforms, which depth_ has no use for, and
    // from touching last_material_.
    for (uint32_t i : f.shadow_draws)
        draw_item(f, f.items[i], depth_, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadow_drawn_ = true;
}

// Sends a material to `p`, which must be the current program since glUniform writes to that one.
// It also sets face culling, so a pass that changes culling on its own has to clear last_material_
// before the next mesh draw.
void GlBackend::set_material(Program& p, const DrawMaterial& m) {
    // The numbers are the shader's u_shading codes. 4 is missing here because camera_pass sets it
    // by hand for the outline hull.
    int mode = 0;
    switch (m.shading) {
    case Shading::Lit:
        mode = 0;
        break;
    case Shading::Unlit:
        mode = 1;
        break;
    case Shading::Additive:
        mode = 2;
        break;
    case Shading::Transparent:
        mode = 3;
        break;
    case Shading::Outline:
        mode = 5;
        break;
    }
    glUniform1i(p.loc("u_shading"), mode);
    // Only Lit and Transparent take light; the other kinds keep their own colour.
    glUniform1f(p.loc("u_lit"), mode == 0 || mode == 3 ? 1.0f : 0.0f);
    glUniform4fv(p.loc("u_color"), 1, glm::value_ptr(m.color));
    glUniform3fv(p.loc("u_emission"), 1, glm::value_ptr(m.emission));
    // Texture 0 means no texture, and a slot beyond the table or one that was freed also gives 0.
    const GLuint tex = m.texture && m.texture < textures_.size() ? textures_[m.texture] : 0;
    if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glUniform1f(p.loc("u_tex_scale"), m.texture_scale);
    }
    if (m.double_sided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

// Draws one item with the current program, once or instanced, and sends its material only if it
// differs from the last one sent. Because draws are sorted by state, runs of one material cost a
// single set_material. Items whose mesh slot is empty are skipped.
void GlBackend::draw_item(const Renderer::Frame& f, const Renderer::Frame::Item& it, Program& p,
                          bool depth_only) {
    if (it.mesh >= meshes_.size() || !meshes_[it.mesh].vao) return;
    const GpuMesh& m = meshes_[it.mesh];
    if (!depth_only && it.material.material_slot != last_material_) {
        set_material(p, it.material);
        last_material_ = it.material.material_slot;
    }
    glBindVertexArray(m.vao);
    if (it.instance_count) {
        // The pointers below capture the buffer bound here, and the instances start at a different
        // place for each item, so they are set again for each draw. For instance_first = 3, column
        // 2 starts at byte 64 * 3 + 16 * 2 = 224.
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(4 + c);
            glVertexAttribPointer(
                4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                reinterpret_cast<void*>(sizeof(Mat4) * it.instance_first + sizeof(Vec4) * c));
        }
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                GLsizei(it.instance_count));
        // Enabled arrays are stored in the mesh's vertex array, so leaving them on would make a
        // later plain draw of the same mesh read the instance buffer instead of it.world.
        for (GLuint c = 0; c < 4; ++c)
            glDisableVertexAttribArray(4 + c);
    } else {
        // The matrix as the same attributes, held constant over the draw.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttrib4fv(4 + c, glm::value_ptr(it.world[int(c)]));
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
    }
    (void)f;
}

// Draws everything camera `ci` sees into its part of a w x h target. One index `i` runs through
// the draw list across three loops, so the list must hold opaque items first, then blended ones,
// then outlines; each loop stops at the first item of a later group.
void GlBackend::camera_pass(const Renderer::Frame& f, const Environment& env, size_t ci, int w,
                            int h) {
    const CameraView& cam = f.cameras[ci];
    // The viewport is given as fractions of the target with y from the top, whereas GL counts from
    // the bottom. For h = 1080, a camera with y = 0 and height 0.5 has vh = 540 and starts at 1080
    // - 0 - 540 = 540, the upper half.
    const int vx = int(cam.viewport.x * float(w)), vy = int(cam.viewport.y * float(h));
    // At least one pixel, so that the aspect ratio below cannot divide by zero.
    const int vw = std::max(int(cam.viewport.w * float(w)), 1),
              vh = std::max(int(cam.viewport.h * float(h)), 1);
    glViewport(vx, h - vy - vh, vw, vh);
    // Scissor only a partial viewport: a full-target clear is the driver's fast path.
    if (vx == 0 && vy == 0 && vw == w && vh == h) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, h - vy - vh, vw, vh);
    }
    glDepthMask(GL_TRUE);
    switch (cam.clear) {
    case ClearFlags::Sky:
        // Colour needs no clear: the sky pass fills each pixel the opaque meshes leave uncovered.
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case ClearFlags::Color:
        glClearColor(cam.clear_color.r, cam.clear_color.g, cam.clear_color.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case ClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case ClearFlags::None:
        break;
    }
    const float aspect = float(vw) / float(vh);
    // Left-handed with a depth range of -1..1, which is what GL clips against by default.
    const Mat4 proj =
        glm::perspectiveLH_NO(glm::radians(cam.fov_degrees), aspect, cam.near_clip, cam.far_clip);
    const Mat4 view = glm::inverse(cam.world);
    const Mat4 vp = proj * view;
    const Vec3 eye(cam.world[3]);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Must run before the items, as mesh_program looks up the ranges of their lights in this list.
    gather_local_lights(f);
    for (Program& p : mesh_)
        if (p.id) set_camera_uniforms(p, f, env, vp, eye);
    // set_camera_uniforms has bound each mesh program in turn and left texture unit 1 active, so
    // the cached state is dropped and unit 0 selected again for the material textures.
    mesh_in_use_ = -1;
    last_material_ = ~0u;
    glActiveTexture(GL_TEXTURE0);

    const auto& vis = f.draws[ci];
    size_t i = 0;
    // Opaque.
    for (; i < vis.size(); ++i) {
        const auto& it = f.items[vis[i]];
        if (it.material.shading != Shading::Lit && it.material.shading != Shading::Unlit) break;
        draw_item(f, it, mesh_program(f, env.fog, eye, it), false);
    }
    // The sky after the opaque meshes, at the far plane: only the pixels nothing covers are
    // shaded (on a software rasteriser the sky would otherwise cost a whole screen of work).
    if (cam.clear == ClearFlags::Sky) {
        sky_pass(env, proj, view, f.desc.time);
        mesh_in_use_ = -1;
        last_material_ = ~0u;
    }
    // Drawn before the blended meshes and with depth writes still on, so blended meshes and
    // particles below the surface are hidden by it. Only cameras that show the sky get water.
    if (env.water.enabled && cam.clear == ClearFlags::Sky) {
        water_pass(f, env, vp, eye);
        // last_material_ needs no reset here: with no program in use, the next mesh_program call
        // clears it.
        mesh_in_use_ = -1;
    }
    // Blended meshes: no depth writes, back to front.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (; i < vis.size(); ++i) {
        const auto& it = f.items[vis[i]];
        if (it.material.shading == Shading::Outline) break;
        if (it.material.shading == Shading::Additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_item(f, it, mesh_program(f, env.fog, eye, it), false);
    }
    if (!f.visible_particles[ci].empty()) {
        particle_pass(f, ci, vp, cam);
        mesh_in_use_ = -1;
    }
    // See-through outlines: a hull pushed out along the normals (back faces), then the body
    // with a rim, both over everything in front of them.
    if (i < vis.size()) {
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (size_t k = i; k < vis.size(); ++k) {
            const auto& it = f.items[vis[k]];
            DrawMaterial hull = it.material;
            // Unlit turns the lighting uniform off; the line after set_material then replaces the
            // shading code with 4, which set_material never sends.
            hull.shading = Shading::Unlit;
            Program& p = mesh_program(f, env.fog, eye, it);
            set_material(p, hull);
            glUniform1i(p.loc("u_shading"), 4);
            glUniform1f(p.loc("u_outline"), it.material.outline_width);
            // set_material turns culling off for a double-sided material, but the hull needs it
            // on: without it the front faces would cover the body instead of only showing around
            // its edge.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            // The depth-only flag is used here just to stop draw_item from sending the item's own
            // material over the hull settings; colour is still written.
            draw_item(f, it, p, true);
            glCullFace(GL_BACK);
            // Back to zero before the body is drawn, or it would be pushed out like the hull, and
            // so would later additive meshes that share this program.
            glUniform1f(p.loc("u_outline"), 0);
            set_material(p, it.material);
            draw_item(f, it, p, true);
        }
        // set_material was called directly above, so the cache no longer says what the program
        // holds.
        last_material_ = ~0u;
        glEnable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Picks the cheapest variant that draws the item correctly, binds it if it is not current, and
// sends the item's lights. A textured, shadowed floor with large faces and a lamp in reach gets 1
// | 2 | 4 | 8 = 15. Effects items are not lit, so they get 16 or 17 and none of the bits between.
Program& GlBackend::mesh_program(const Renderer::Frame& f, const FogDesc& fog, Vec3 eye,
                                 const Renderer::Frame::Item& it) {
    const DrawMaterial& m = it.material;
    const bool lit = m.shading == Shading::Lit || m.shading == Shading::Transparent;
    int v = m.texture ? 1 : 0;
    if (m.shading == Shading::Additive || m.shading == Shading::Outline) v |= kEffects;
    if (lit && f.shadows && m.receive_shadows) {
        // Only where the sun's map covers the object's sphere.
        const Vec4 c = f.shadow_matrix * Vec4(it.centre, 1);
        const float r =
            it.radius * std::max(std::abs(f.shadow_matrix[0][0]), std::abs(f.shadow_matrix[1][1]));
        if (std::abs(c.x) <= 1 + r && std::abs(c.y) <= 1 + r) v |= 2;
    }
    uint8_t picked[4];
    int lights = 0;
    if (lit) {
        float shortest = 1e30f; // the shortest range among the item's lights
        // Takes the set bits from the lowest up; bits &= bits - 1 clears the one just used. A mask
        // of binary 10110 gives lights 1, 2 and 4. Low bits are the lights nearest the main
        // camera, so those win when more than four reach the item.
        for (uint32_t bits = it.lights; bits && lights < 4; bits &= bits - 1) {
            picked[lights] = uint8_t(std::countr_zero(bits));
            shortest = std::min(shortest, local_lights_[picked[lights]].pos.w);
            ++lights;
        }
        // Per vertex where no face is longer than a quarter of a light's range: the falloff
        // then moves by a few percent across a face. Larger faces (the ground, walls) are lit
        // per pixel, so a lamp's pool of light keeps its shape.
        if (lights) v |= it.edge <= 0.25f * shortest ? kLocalLights : kLocalLights | kFogPixel;
    }
    // Fog per pixel only where blending the vertices' fog could be off by more than two steps
    // of an 8-bit channel (which moves a colour by less: only its distance to the fog colour).
    constexpr float kFogTolerance = 2.0f / 255;
    // Bit 3 serves both fog and lights, so an item that needs fog per pixel also has any local
    // lights moved to the pixel stage. The estimate is skipped where the bit is already set.
    if (v < kEffects && !(v & kFogPixel) &&
        vertex_fog_error(fog, eye, it.centre, it.radius, it.edge) > kFogTolerance)
        v |= kFogPixel;
    if (v != mesh_in_use_) {
        glUseProgram(mesh_[v].id);
        mesh_in_use_ = v;
        // The new program holds its own, possibly older, material values, so the next draw must
        // send them again.
        last_material_ = ~0u;
    }
    // After the bind, as set_item_lights writes to the current program.
    if (lights) set_item_lights(v, picked, lights);
    return mesh_[v];
}

// Sends the values that stay the same for all items of a camera and leaves `p` current. Running it
// over the mesh programs before drawing lets mesh_program switch between them without sending
// these again.
void GlBackend::set_camera_uniforms(Program& p, const Renderer::Frame& f, const Environment& env,
                                    const Mat4& vp, Vec3 eye) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.loc("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(p.loc("u_eye"), 1, glm::value_ptr(eye));
    glUniform1f(p.loc("u_outline"), 0);
    glUniform4fv(p.loc("u_fog"), 1, glm::value_ptr(fog_));
    glUniform2fv(p.loc("u_fog_lin"), 1, glm::value_ptr(fog_lin_));
    // Without a sun the direction is straight up and the colour black, so the shader gets a valid
    // unit vector and the sun adds nothing.
    const Vec3 to_sun = f.has_sun ? -f.sun_direction : Vec3(0, 1, 0);
    const Vec3 sun =
        f.has_sun ? Vec3(f.sun_color.r, f.sun_color.g, f.sun_color.b) * f.sun_intensity : Vec3(0);
    glUniform3fv(p.loc("u_sun_dir"), 1, glm::value_ptr(to_sun));
    glUniform3fv(p.loc("u_sun_color"), 1, glm::value_ptr(sun));
    glUniform3f(p.loc("u_amb_sky"), env.ambient_sky.r, env.ambient_sky.g, env.ambient_sky.b);
    glUniform3f(p.loc("u_amb_ground"), env.ambient_ground.r, env.ambient_ground.g,
                env.ambient_ground.b);
    // The shadow map has unit 1 to itself, so changing material textures on unit 0 does not
    // disturb it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glUniform1i(p.loc("u_shadow_map"), 1);
    glUniform1i(p.loc("u_tex"), 0);
    glUniformMatrix4fv(p.loc("u_shadow_matrix"), 1, GL_FALSE, glm::value_ptr(f.shadow_matrix));
}

// Converts the frame's local lights into shader form, keeping their order because the bits of an
// item's light mask are indices into this list.
void GlBackend::gather_local_lights(const Renderer::Frame& f) {
    local_lights_.clear();
    for (uint32_t i : f.local_lights) {
        const LightDesc& l = f.lights[i];
        // A zero direction cannot be normalised without producing NaN, so it becomes straight
        // down.
        const Vec3 d = glm::length(l.direction) > 0 ? glm::normalize(l.direction) : Vec3(0, -1, 0);
        local_lights_.push_back(
            {Vec4(l.position, std::max(l.range, 0.01f)),
             Vec4(l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 0),
             Vec4(d, l.type == LightType::Spot ? std::cos(glm::radians(l.spot_angle * 0.5f))
                                               : -2.0f)});
    }
    // The keys hold only list indices, which may now mean other lights, so each program has to be
    // sent its set again. ~0u cannot equal a real key, since those use 23 bits at most.
    for (uint32_t& sent : lights_sent_)
        sent = ~0u;
}

// Expects program `v` to be current and `n` between 1 and 4; only the first `n` entries of
// `picked` are read.
void GlBackend::set_item_lights(int v, const uint8_t* picked, int n) {
    static_assert(Renderer::Frame::kMaxLocalLights <= 32, "an index takes five bits of the key");
    // The count takes the low three bits and each index five more. Lights 1 and 6 give 2 + (1 <<
    // 3) + (6 << 8) = 1546. The order counts, but mesh_program picks in rising order, so equal
    // sets give equal keys.
    uint32_t key = uint32_t(n);
    for (int i = 0; i < n; ++i)
        key |= uint32_t(picked[i]) << (3 + 5 * i);
    if (lights_sent_[v] == key) return;
    lights_sent_[v] = key;
    Vec4 pos[4], col[4], dir[4];
    for (int i = 0; i < n; ++i) {
        const LocalLight& l = local_lights_[picked[i]];
        pos[i] = l.pos;
        col[i] = l.color;
        dir[i] = l.dir;
    }
    Program& p = mesh_[v];
    glUniform1i(p.loc("u_light_count"), n);
    glUniform4fv(p.loc("u_light_pos"), n, glm::value_ptr(pos[0]));
    glUniform4fv(p.loc("u_light_color"), n, glm::value_ptr(col[0]));
    glUniform4fv(p.loc("u_light_dir"), n, glm::value_ptr(dir[0]));
}

// Fills the uncovered pixels with one triangle. Depth is only tested, not written, and LEQUAL is
// needed because the sky's depth equals the cleared value, which LESS would reject.
void GlBackend::sky_pass(const Environment& env, const Mat4& proj, const Mat4& view, double time) {
    const SkyDesc& s = env.sky;
    Mat4 rot = view;
    // Dropping the camera's position leaves rotation only, so the inverse turns screen points into
    // view directions and the sky stays put as the camera moves.
    rot[3] = Vec4(0, 0, 0, 1);
    const Mat4 inv = glm::inverse(proj * rot);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_.loc("u_inv_view_proj"), 1, GL_FALSE, glm::value_ptr(inv));
    const bool night = s.kind == SkyKind::Night;
    // A plain colour sky uses the zenith colour for horizon and ground too and blacks out the sun,
    // so the gradient shader needs no special case.
    const bool flat = s.kind == SkyKind::Color;
    glUniform1i(sky_.loc("u_night"), night ? 1 : 0);
    glUniform3f(sky_.loc("u_zenith"), s.zenith.r, s.zenith.g, s.zenith.b);
    glUniform3f(sky_.loc("u_horizon"), flat ? s.zenith.r : s.horizon.r,
                flat ? s.zenith.g : s.horizon.g, flat ? s.zenith.b : s.horizon.b);
    glUniform3f(sky_.loc("u_ground"), flat ? s.zenith.r : s.ground.r,
                flat ? s.zenith.g : s.ground.g, flat ? s.zenith.b : s.ground.b);
    // The sun disc sits where the sun light comes from.
    glUniform3fv(sky_.loc("u_sun_dir"), 1, glm::value_ptr(sky_sun_));
    glUniform3f(sky_.loc("u_sun_color"), flat ? 0 : s.sun.r, flat ? 0 : s.sun.g,
                flat ? 0 : s.sun.b);
    glUniform1f(sky_.loc("u_sun_cos"), std::cos(glm::radians(s.sun_size_degrees * 0.5f)));
    glUniform3fv(sky_.loc("u_moon_dir"), 1, glm::value_ptr(s.moon_direction));
    glUniform1f(sky_.loc("u_stars"), s.star_density);
    // Wrapped while still a double: a float holding a long running time has too few bits left for
    // smooth steps, while below 1000 they stay finer than a ten-thousandth of a second.
    glUniform1f(sky_.loc("u_time"), float(std::fmod(time, 1000.0)));
    glUniform4fv(sky_.loc("u_fog"), 1, glm::value_ptr(fog_));
    glUniform2fv(sky_.loc("u_fog_lin"), 1, glm::value_ptr(fog_lin_));
    // Core desktop GL refuses to draw without a vertex array bound, even when no attribute is
    // read.
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

// Draws the shared grid, scaled and placed by uniforms, blended over the opaque scene and the sky.
// It relies on the depth test and depth writes that camera_pass and sky_pass left on.
void GlBackend::water_pass(const Renderer::Frame& f, const Environment& env, const Mat4& vp,
                           Vec3 eye) {
    const WaterDesc& w = env.water;
    glUseProgram(water_.id);
    glUniformMatrix4fv(water_.loc("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform1f(water_.loc("u_size"), w.size);
    // `centre` is a point on the ground plane, so its y becomes the world's z, and the height goes
    // in between.
    glUniform3f(water_.loc("u_offset"), w.centre.x, w.height, w.centre.y);
    glUniform1f(water_.loc("u_time"), float(std::fmod(f.desc.time, 10000.0)));
    glUniform1f(water_.loc("u_wave"), w.wave_height);
    glUniform3fv(water_.loc("u_eye"), 1, glm::value_ptr(eye));
    glUniform4f(water_.loc("u_shallow"), w.shallow.r, w.shallow.g, w.shallow.b, w.shallow.a);
    glUniform4f(water_.loc("u_deep"), w.deep.r, w.deep.g, w.deep.b, w.deep.a);
    glUniform3f(water_.loc("u_sky"), env.sky.horizon.r, env.sky.horizon.g, env.sky.horizon.b);
    const Vec3 to_sun = f.has_sun ? -f.sun_direction : Vec3(0, 1, 0);
    glUniform3fv(water_.loc("u_sun_dir"), 1, glm::value_ptr(to_sun));
    glUniform3f(water_.loc("u_sun_color"), f.sun_color.r * f.sun_intensity,
                f.sun_color.g * f.sun_intensity, f.sun_color.b * f.sun_intensity);
    glUniform4fv(water_.loc("u_fog"), 1, glm::value_ptr(fog_));
    glUniform2fv(water_.loc("u_fog_lin"), 1, glm::value_ptr(fog_lin_));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(water_mesh_.vao);
    glDrawElements(GL_TRIANGLES, water_mesh_.count, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_BLEND);
}

// Draws the camera's visible particle batches in the order given, as quads turned towards it. The
// particles were uploaded by draw_frame; here only the place to read from changes.
void GlBackend::particle_pass(const Renderer::Frame& f, size_t ci, const Mat4& vp,
                              const CameraView& cam) {
    glUseProgram(particle_.id);
    glUniformMatrix4fv(particle_.loc("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
    // The camera's own axes span each quad. Normalising removes any scale in its world matrix,
    // which would otherwise resize the particles.
    const Vec3 right = glm::normalize(Vec3(cam.world[0])), up = glm::normalize(Vec3(cam.world[1]));
    glUniform3fv(particle_.loc("u_cam_right"), 1, glm::value_ptr(right));
    glUniform3fv(particle_.loc("u_cam_up"), 1, glm::value_ptr(up));
    glUniform3f(particle_.loc("u_eye"), cam.world[3].x, cam.world[3].y, cam.world[3].z);
    glUniform4fv(particle_.loc("u_fog"), 1, glm::value_ptr(fog_));
    glUniform2fv(particle_.loc("u_fog_lin"), 1, glm::value_ptr(fog_lin_));
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particle_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_); // the per-batch attribute pointers read from it
    for (uint32_t bi : f.visible_particles[ci]) {
        const auto& b = f.particle_batches[bi];
        glUniform4fv(particle_.loc("u_tint"), 1, glm::value_ptr(b.material.color));
        glUniform1i(particle_.loc("u_additive"), b.additive ? 1 : 0);
        if (b.additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const GLsizei stride = sizeof(ParticleInstance);
        // OpenGL ES 3.0 has no base instance for draws, so a batch is reached by moving the
        // attribute pointers. A batch with first = 100 starts 100 strides into the buffer, and its
        // instance 0 reads from there.
        const size_t base = size_t(b.first) * sizeof(ParticleInstance);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(ParticleInstance, position)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(ParticleInstance, color)));
        glVertexAttribPointer(
            3, 1, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(ParticleInstance, rotation_degrees)));
        // Four corners as a fan make the two triangles of a quad without an index buffer.
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, GLsizei(b.count));
    }
}

// Draws the UI batches in order, later ones over earlier ones, without depth. Texture, clip and
// index range change per batch; the rest of the state is set once.
void GlBackend::ui_pass(const UiBatch& ui, int w, int h, float scale) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended apart from colour: it adds up as coverage, where the colour factors would
    // multiply the source alpha by itself and lower the target's alpha under translucent elements.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id);
    // The screen size is in UI units, while the scissor boxes below are in target pixels and so
    // need `scale`.
    glUniform2f(ui_.loc("u_screen"), float(ui.width()), float(ui.height()));
    glUniform1f(ui_.loc("u_px"), scale);
    glUniform1i(ui_.loc("u_tex"), 0);
    glBindVertexArray(ui_vao_); // its buffers were filled at the start of the frame
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawBatch& b : ui.batches()) {
        if (b.index_count == 0) continue;
        const GLuint tex =
            b.texture && b.texture.index < textures_.size() ? textures_[b.texture.index] : 0;
        glBindTexture(GL_TEXTURE_2D, tex ? tex : white_tex_);
        if (b.clip) {
            glEnable(GL_SCISSOR_TEST);
            const Rect& c = *b.clip;
            // UI rectangles count y from the top and glScissor from the bottom. With h = 600,
            // scale 2, c.y = 10 and c.h = 20, the box starts at 600 - 60 = 540 and is 40 pixels
            // high.
            glScissor(int(c.x * scale), h - int((c.y + c.h) * scale), int(c.w * scale),
                      int(c.h * scale));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // With an index buffer bound, the last argument is a byte offset into it rather than a
        // pointer.
        glDrawElements(GL_TRIANGLES, GLsizei(b.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(b.first_index) * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    (void)w;
}

} // namespace

// Returns a backend that holds no GL resources yet; the caller owns it and must call init before
// using it.
std::unique_ptr<RenderBackend> make_gl_backend(GraphicsApi api) {
    return std::make_unique<GlBackend>(api);
}

} // namespace eng

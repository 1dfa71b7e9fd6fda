/*
 * Draws a list of meshes straight through GL, either one call per mesh or one instanced call per
 * entry. init must succeed before the other methods run, because it builds both shader programs
 * and the buffer for instance matrices. add_mesh then records each mesh's buffers and attribute
 * layout in a vertex array, and its position in the list becomes the number that both draw methods
 * use. Each draw sets the state it relies on, draws, and blocks until the GPU is done.
 */
#include "engine/render/gl/reference_loop.h"

#include "engine/core/log.h"

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <string>

namespace eng {

// GL objects owned by the loop. Zero names are ignored by the glDelete calls, so the destructor
// also works after an init that stopped early.
struct ReferenceLoop::Impl {
    GLuint program = 0, instanced = 0;
    GLint u_vp = -1, u_model = -1, u_vp_instanced = -1;
    GLuint instance_vbo = 0;
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    std::vector<Mesh> meshes;
};

namespace {

// The model matrix: a uniform per draw, or (INSTANCED) attributes 4..7 per instance.
const char* kVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_vp;
#ifdef INSTANCED
layout(location = 4) in vec4 a_m0;
layout(location = 5) in vec4 a_m1;
layout(location = 6) in vec4 a_m2;
layout(location = 7) in vec4 a_m3;
#else
uniform mat4 u_model;
#endif
out vec4 v_color;
void main() {
#ifdef INSTANCED
    mat4 model = mat4(a_m0, a_m1, a_m2, a_m3);
#else
    mat4 model = u_model;
#endif
    vec3 n = normalize(mat3(model) * a_normal);
    v_color = vec4(a_color.rgb * (0.35 + 0.65 * max(dot(n, normalize(vec3(-0.5, 0.8, -0.3))), 0.0)), 1.0);
    gl_Position = u_vp * model * vec4(a_pos, 1.0);
}
)";
const char* kFs = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// The header goes in front of both stages because #version has to come before any other code.
// Returns 0 when either stage fails to compile, after deleting everything created here.
GLuint build_program(const std::string& header) {
    GLuint sh[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    const std::string src[2] = {header + kVs, header + kFs};
    const GLuint program = glCreateProgram();
    for (int i = 0; i < 2; ++i) {
        const char* p = src[i].c_str();
        glShaderSource(sh[i], 1, &p, nullptr);
        glCompileShader(sh[i]);
        GLint ok = 0;
        glGetShaderiv(sh[i], GL_COMPILE_STATUS, &ok);
        if (!ok) {
            log_error("reference loop: shader failed to compile");
            glDeleteShader(sh[0]);
            glDeleteShader(sh[1]);
            glDeleteProgram(program);
            return 0;
        }
        glAttachShader(program, sh[i]);
    }
    glLinkProgram(program);
    // The shaders are still attached, so this only marks them; GL frees them together with the
    // program.
    glDeleteShader(sh[0]);
    glDeleteShader(sh[1]);
    return program;
}

// Targets the default framebuffer. State comes before the clear because glClear obeys the scissor
// test and the depth mask: with depth writes off, the old depth values would stay.
void begin_target(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // The renderer's depth test and culling, set here rather than left from it: meshes wind
    // clockwise on screen seen from outside.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glClearColor(0.4f, 0.6f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

ReferenceLoop::ReferenceLoop() = default;

bool ReferenceLoop::init(GraphicsApi api) {
    impl_ = std::make_unique<Impl>();
    const std::string header = api == GraphicsApi::Desktop33
                                   ? "#version 330 core\n"
                                   : "#version 300 es\nprecision highp float;\n";
    impl_->program = build_program(header);
    // The define follows the header's newline, so #version stays first and the same source
    // compiles to the per-instance path.
    impl_->instanced = build_program(header + "#define INSTANCED 1\n");
    if (!impl_->program || !impl_->instanced) return false;
    impl_->u_vp = glGetUniformLocation(impl_->program, "u_vp");
    impl_->u_model = glGetUniformLocation(impl_->program, "u_model");
    impl_->u_vp_instanced = glGetUniformLocation(impl_->instanced, "u_vp");
    glGenBuffers(1, &impl_->instance_vbo);
    return true;
}

// Needs the GL context still current, unless init was never called and there is nothing to delete.
ReferenceLoop::~ReferenceLoop() {
    if (!impl_) return;
    for (auto& m : impl_->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteProgram(impl_->program);
    glDeleteProgram(impl_->instanced);
    glDeleteBuffers(1, &impl_->instance_vbo);
}

void ReferenceLoop::add_mesh(const MeshData& data) {
    Impl::Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The vertex array records the index buffer binding, so this must happen while m.vao is bound;
    // drawing later needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    // Four bytes per index, matching the GL_UNSIGNED_INT in the draw calls.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * 4), data.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    m.count = GLsizei(data.indices.size());
    impl_->meshes.push_back(m);
}

void ReferenceLoop::draw(const std::vector<Mat4>& models, const Mat4& vp, int width, int height) {
    begin_target(width, height);
    glUseProgram(impl_->program);
    glUniformMatrix4fv(impl_->u_vp, 1, GL_FALSE, glm::value_ptr(vp));
    // Extra entries on either side are ignored: 3 matrices with 5 meshes draws meshes 0 to 2.
    const size_t n = std::min(models.size(), impl_->meshes.size());
    for (size_t i = 0; i < n; ++i) {
        glBindVertexArray(impl_->meshes[i].vao);
        glUniformMatrix4fv(impl_->u_model, 1, GL_FALSE, glm::value_ptr(models[i]));
        glDrawElements(GL_TRIANGLES, impl_->meshes[i].count, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glFinish();
}

void ReferenceLoop::draw_instanced(const std::vector<Instanced>& draws, const Mat4& vp, int width,
                                   int height) {
    std::vector<Mat4> all;
    for (const Instanced& d : draws)
        all.insert(all.end(), d.instances.begin(), d.instances.end());
    // This binding has to last through the loop below: glBindVertexArray leaves GL_ARRAY_BUFFER
    // alone, and each glVertexAttribPointer captures the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, impl_->instance_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(all.size() * sizeof(Mat4)), all.data(),
                 GL_STREAM_DRAW);
    begin_target(width, height);
    glUseProgram(impl_->instanced);
    glUniformMatrix4fv(impl_->u_vp_instanced, 1, GL_FALSE, glm::value_ptr(vp));
    size_t first = 0;
    for (const Instanced& d : draws) {
        const size_t at = first;
        // Advanced before the skip below, since a skipped entry's matrices are in the buffer too.
        // With counts 2, 0 and 3 the entries start at 0, 2 and 2, even if the first names an
        // unknown mesh.
        first += d.instances.size();
        if (d.mesh >= impl_->meshes.size() || d.instances.empty()) continue;
        glBindVertexArray(impl_->meshes[d.mesh].vao);
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(4 + c);
            // OpenGL ES 3.0 draws have no base instance, so the attributes are pointed at this
            // entry's first matrix instead. One column per attribute: with 64-byte matrices, at =
            // 2 and c = 3 gives 2 * 64 + 3 * 16 = 176.
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                  reinterpret_cast<void*>(sizeof(Mat4) * at + sizeof(Vec4) * c));
            // Steps once per instance; at the default of 0 the columns would change with every
            // vertex.
            glVertexAttribDivisor(4 + c, 1);
        }
        glDrawElementsInstanced(GL_TRIANGLES, impl_->meshes[d.mesh].count, GL_UNSIGNED_INT, nullptr,
                                GLsizei(d.instances.size()));
    }
    glBindVertexArray(0);
    glFinish();
}

} // namespace eng

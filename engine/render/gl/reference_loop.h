// A deliberately minimal GL draw loop: one shader (vertex colour times a fixed light), one
// vertex array per mesh, one uniform per draw - or, for instanced draws, the same shader
// reading the model matrix per instance. It exists only as the baseline the renderer's
// benchmark compares against (bench/bench_render.cpp); the game never uses it.
#pragma once

#include "engine/core/math.h"
#include "engine/geometry/mesh.h"
#include "engine/platform/platform.h"

#include <memory>
#include <vector>

namespace eng {

class ReferenceLoop {
public:
    // Needs a current GL context. False when the shader does not build.
    bool init(GraphicsApi api);
    ReferenceLoop();
    ~ReferenceLoop();
    ReferenceLoop(const ReferenceLoop&) = delete;
    ReferenceLoop& operator=(const ReferenceLoop&) = delete;
    void add_mesh(const MeshData& mesh);
    // Clears and draws mesh i with models[i] (as many as both have), then waits for the GPU.
    void draw(const std::vector<Mat4>& models, const Mat4& view_proj, int width, int height);

    struct Instanced {
        size_t mesh = 0;             // in the order add_mesh was called
        std::vector<Mat4> instances; // one copy of the mesh each
    };
    // Clears and draws each entry as one instanced draw (every matrix uploaded once, at the
    // start), then waits for the GPU.
    void draw_instanced(const std::vector<Instanced>& draws, const Mat4& view_proj, int width,
                        int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng

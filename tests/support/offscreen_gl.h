// Test support: a hidden window with a real GL context on SDL's offscreen video driver, and
// optionally a renderer on it, made once for a test suite. Where no context can be made (no
// EGL, no driver) it says why, and the suite skips.
//
//   static void SetUpTestSuite() { gl_ = new test_support::OffscreenGl({.width = 640, .height =
//   360}); } static void TearDownTestSuite() { delete gl_; } void SetUp() override { if
//   (!gl_->ok()) GTEST_SKIP() << gl_->skip_reason(); }
#pragma once

#include "engine/platform/platform.h"
#include "engine/render/renderer.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace test_support {

struct OffscreenGlDesc {
    int width = 640, height = 360; // pixels
    bool renderer = true;          // false: the suite makes its own (a boot does)
    const eng::TrueTypeFontMetrics* metrics = nullptr; // the renderer's fonts; null: read the files
};

class OffscreenGl {
public:
    explicit OffscreenGl(const OffscreenGlDesc& desc) {
        // An explicit choice in the environment wins (a developer watching on a display).
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Mesa's software rasterizer on every machine, GPU or none: the pictures the suites
        // read back come from the same driver everywhere.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        platform_ = eng::make_sdl_platform();
        if (!platform_->open_window(
                {.width = desc.width, .height = desc.height, .vsync = false, .hidden = true})) {
            skip_reason_ = "no GL context can be made here (SDL offscreen / EGL)";
            return;
        }
        if (!desc.renderer) return;
        renderer_ =
            eng::Renderer::create({.api = platform_->graphics().api, .metrics = desc.metrics});
        if (!renderer_) skip_reason_ = "the renderer did not start";
    }
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    bool ok() const { return skip_reason_.empty(); }
    const std::string& skip_reason() const { return skip_reason_; }
    eng::Platform& platform() { return *platform_; }
    // Null when the desc asked for none or it did not start.
    eng::Renderer* renderer() { return renderer_.get(); }

private:
    std::unique_ptr<eng::Platform> platform_;
    std::unique_ptr<eng::Renderer>
        renderer_; // after the platform: goes first, while its context lives
    std::string skip_reason_;
};

} // namespace test_support

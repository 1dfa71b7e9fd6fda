// Shared set-up for the animation tests: an engine with the animation service, one rig node
// with a player, clips from JSON text, and frames of exactly 1/8 s so times add up exactly.
#pragma once

#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace animtest {

constexpr double kStep = 0.125; // seconds; a power of two keeps clip times exact

// Records the cues (and messages) its node receives.
struct Recorder : eng::Component {
    std::vector<std::string> got;
    void Hit(std::string label) { got.push_back(std::move(label)); }
    void Ping() { got.push_back("ping"); }
};

// A component with a float field for "Type.field" tracks.
struct Lamp : eng::Component {
    float intensity = 0;
};

struct AnimFixture : ::testing::Test {
    eng::Engine engine;
    eng::AnimationSystem* system = nullptr;
    eng::Node* rig = nullptr;
    eng::Animation* anim = nullptr;

    AnimFixture() {
        engine.types()
            .add<Recorder>("Recorder")
            .op("Hit", &Recorder::Hit)
            .op("Ping", &Recorder::Ping);
        engine.types().add<Lamp>("Lamp").field("intensity", &Lamp::intensity);
        system = &eng::install_animation(engine);
        rig = engine.scene().create_node("Rig");
        anim = rig->add_component<eng::Animation>();
    }

    static eng::ClipPtr clip(const std::string& json) {
        auto v = eng::parse_clips(json, "test");
        EXPECT_EQ(v.size(), 1u) << json;
        return v.empty() ? nullptr : v[0];
    }
    void add(const std::string& json) { anim->add_clip(clip(json)); }
    // A one-second clip moving the rig's x from 0 to 10.
    void add_move(const char* name = "Move", const char* wrap = "once") {
        add(std::string(R"({"name": ")") + name + R"(", "wrap": ")" + wrap +
            R"(", "tracks": [{"property": "position", "keys": [[0, [0,0,0]], [1, [10,0,0]]]}]})");
    }
    // A clip holding the rig's x at `x` (for blending checks).
    void add_hold(const std::string& name, float x, const std::string& path = "") {
        const std::string v = "[" + std::to_string(x) + ",0,0]";
        add(R"({"name": ")" + name + R"(", "wrap": "loop", "tracks": [{"path": ")" + path +
            R"(", "property": "position", "keys": [[0, )" + v + "], [1, " + v + "]]}]}");
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.frame(kStep);
    }
    void run(double seconds) { step(static_cast<int>(seconds / kStep + 0.5)); }
    float x() const { return rig->local_position().x; }
};

} // namespace animtest

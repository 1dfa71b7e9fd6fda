#include "app/common/boot.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/trigger_relay.h"
#include "engine/ui/rect_transform.h"
#include "game/services/RemoteValues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TestScene : ::testing::Test {
    fs::path data = fs::temp_directory_path() / ("sniper-boot-" + std::to_string(::getpid()));
    void TearDown() override { fs::remove_all(data); }
    // Two games side by side each need a data directory of their own (`copy`).
    std::unique_ptr<eng::Game> start(uint64_t seed = 1, const char* copy = "a") {
        std::string error;
        auto game = eng::boot(
            {.seed = seed, .data_dir = data / copy, .content_dir = SNIPER_CONTENT_DIR}, error);
        EXPECT_TRUE(game) << error;
        if (game) {
            EXPECT_TRUE(game->engine->load_scene_now("Test", &error)) << error;
        }
        return game;
    }
};

TEST_F(TestScene, EveryServiceDoesItsPart) {
    auto game = start();
    ASSERT_TRUE(game);
    eng::Engine& e = *game->engine;
    eng::Node* walker = e.find("Walker");
    const eng::Vec3 walker_start = walker->position();
    eng::Node* crate = e.find("Crate");
    for (int i = 0; i < 270; ++i)
        e.frame(1 / 60.0);
    const eng::Vec3 settled = crate->position();
    for (int i = 0; i < 30; ++i)
        e.frame(1 / 60.0);

    // The crate fell through the trigger and came to rest on the ground, not through it.
    EXPECT_LT(crate->position().y, 12.0f - 4.0f);
    EXPECT_LT(glm::length(crate->position() - settled), 0.01f);
    const auto ground = eng::PhysicsSystem::of(e).ray_cast(crate->position(), {0, -1, 0}, 50);
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->node, e.find("Ground"));
    EXPECT_LT(ground->distance, 0.8f); // half a crate and a little
    EXPECT_EQ(e.find("Door Trigger")->get_component<eng::TriggerRelay>()->fired, 1);
    // ...which opened the door.
    EXPECT_NEAR(e.find("Door")->find_child("Leaf")->local_euler_angles().y, 90, 2);
    // The radio loops and the audio clock follows game time.
    auto* radio = e.find("Camp Radio")->get_component<eng::AudioSource>();
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(radio->is_playing());
    EXPECT_NEAR(e.service<eng::AudioService>()->dsp_time(), e.time().time, 0.1);
    // The walker went along its path.
    EXPECT_GT(glm::length(walker->position() - walker_start), 5.0f);
}

TEST_F(TestScene, SameSeedSameRunFrameByFrame) {
    auto a = start(4, "a");
    auto b = start(4, "b");
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 240; ++i) {
        a->engine->frame(1 / 60.0);
        b->engine->frame(1 / 60.0);
        const eng::Vec3 pa = a->engine->find("Crate")->position();
        const eng::Vec3 pb = b->engine->find("Crate")->position();
        ASSERT_EQ(pa, pb) << "frame " << i;
        ASSERT_EQ(a->engine->find("Walker")->position(), b->engine->find("Walker")->position());
        ASSERT_DOUBLE_EQ(a->engine->service<eng::AudioService>()->dsp_time(),
                         b->engine->service<eng::AudioService>()->dsp_time());
    }
}

// The interval between two interstitials is wall time for a player; headless it is the
// frames' time, so a run shows the same advertisements however busy the machine is.
TEST_F(TestScene, TheAdvertisementIntervalIsCountedInFrames) {
    auto game = start();
    ASSERT_TRUE(game);
    eng::Engine& e = *game->engine;
    RemoteValues::setTime1ForAds();
    const int frames_in_delay = static_cast<int>(RemoteValues::kDefaultAdDelaySeconds * 60);
    for (int i = 0; i < frames_in_delay - 6; ++i)
        e.frame(1 / 60.0);
    EXPECT_FALSE(RemoteValues::isDealayCompleteForAds());
    for (int i = 0; i < 12; ++i)
        e.frame(1 / 60.0);
    EXPECT_TRUE(RemoteValues::isDealayCompleteForAds());
    // Passing the rule starts the next interval.
    EXPECT_FALSE(RemoteValues::isDealayCompleteForAds());
}

} // namespace

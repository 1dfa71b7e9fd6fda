// Stored key bindings hold from the start of a run, in every scene: boot lays them over
// input.json, and a damaged stored value keeps the default key.
#include "app/common/boot.h"
#include "engine/core/log.h"
#include "engine/input/input_bindings.h"
#include "engine/input/input_service.h"
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Two boots share one data directory: the first stores the bindings, the second has to pick them
// up from there.
TEST(KeyBindingsAtBoot, StoredKeysApplyAndBadOnesKeepTheDefault) {
    const fs::path data = fs::temp_directory_path() / ("sniper-keys-" + std::to_string(::getpid()));
    std::string error;
    {
        // The inner scope ends the first game before the second boot, because a data directory
        // admits one running copy at a time.
        auto game =
            eng::boot({.seed = 1, .data_dir = data, .content_dir = SNIPER_CONTENT_DIR}, error);
        ASSERT_TRUE(game) << error;
        eng::Prefs& p = *game->engine->service<eng::Prefs>();
        p.set_string("ctl_bind_Reload", "t");
        p.set_string("ctl_bind_Forward", "i");
        p.set_string("ctl_bind_Fire", "laser beam"); // not a key
    }
    // The capture starts before the boot, since the complaint about the bad binding is logged
    // while booting.
    eng::LogCapture log;
    auto game = eng::boot({.seed = 1, .data_dir = data, .content_dir = SNIPER_CONTENT_DIR}, error);
    ASSERT_TRUE(game) << error;
    eng::InputService& in = *game->engine->service<eng::InputService>();
    EXPECT_EQ(eng::primary_key(in.config(), "Reload"), "t");
    EXPECT_EQ(eng::primary_key(in.config(), "Forward"), "i");
    EXPECT_EQ(eng::primary_key(in.config(), "Fire"), "mouse 0");
    EXPECT_TRUE(log.contains("ctl_bind_Fire"));
    ASSERT_TRUE(game->engine->load_scene_now("GamePlay", &error)) << error;
    // The key is held down across a frame, so the rebound key is checked through live input as
    // well as in the configuration.
    in.key("i", true);
    game->engine->frame(1 / 60.0);
    EXPECT_TRUE(in.button("Forward"));
    EXPECT_GT(in.axis_raw("Vertical"), 0) << "the walk axis follows the rebound key";
    // The game goes first, so nothing is still using the directory when it is deleted.
    game.reset();
    fs::remove_all(data);
}

} // namespace

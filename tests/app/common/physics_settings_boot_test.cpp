// settings.json "physics" of the wrong shape stops the boot with a message, never an abort.
#include "app/common/boot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Builds a small content directory from the real input.json and settings.json, then boots it once
// per case with only the physics part replaced.
TEST(PhysicsSettingsAtBoot, WrongShapesAreRefusedNamingTheField) {
    const fs::path root =
        fs::temp_directory_path() / ("sniper-physics-settings-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left; copy_file would fail on
    // an existing input.json.
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy_file(fs::path(SNIPER_CONTENT_DIR) / "input.json", root / "input.json");
    nlohmann::json settings;
    std::ifstream(fs::path(SNIPER_CONTENT_DIR) / "settings.json") >> settings;
    struct Case {
        const char* physics;
        const char* message;
    };
    // -1e300 is a valid JSON number but far beyond what a float holds, and 4294967296 would become
    // layer 0 if cut to 32 bits.
    for (const Case& c :
         {Case{"5", "settings.json: physics must be an object"},
          Case{R"({"gravity": "down"})", "physics.gravity must be an array of 3 numbers"},
          Case{R"({"gravity": [0, -1e300, 0]})", "physics.gravity must be an array of 3 numbers"},
          Case{R"({"ignore_layer_pairs": [[4294967296, 1]]})", "layers 0..31"},
          Case{R"({"ignore_layer_pairs": [[1.5, 2]]})", "layers 0..31"}}) {
        settings["physics"] = nlohmann::json::parse(c.physics);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // boot reads it.
        std::ofstream(root / "settings.json") << settings.dump();
        std::string error;
        auto game = eng::boot({.seed = 1, .data_dir = root / "data", .content_dir = root}, error);
        EXPECT_FALSE(game) << c.physics;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.physics << ": " << error;
    }
    fs::remove_all(root);
}

} // namespace

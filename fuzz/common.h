// Shared helpers of the fuzz targets (fuzz/*.cpp). Each target defines LLVMFuzzerTestOneInput;
// the libFuzzer build (preset `fuzz`) and the replay test of the dev preset (replay_main.cpp)
// compile the same target files, so a kept regression input runs the same code in both.
#pragma once

#include "app/common/boot.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace fuzz {

// The shipped content folder (the source tree's content/).
std::filesystem::path content_dir();
// A fresh empty folder for this process under the system temp folder, made on first use.
std::filesystem::path scratch(const std::string& name);
// A content folder that is the shipped one (each entry a link to it) but for two scenes its
// settings.json adds: "Fuzz" (scenes/Fuzz.json, which targets write) and "Empty" (no nodes);
// prefabs/ is a folder of links, so a target may add prefabs/Fuzz.json; sounds/ has only a
// few short recipes, so that the game starts in a second.
const std::filesystem::path& fuzz_root();
// The game as `sniper-sim` boots it headless, on fuzz_root() and a scratch data folder.
// Booted once per process; log lines go to no terminal.
eng::Game& game();
// Writes `scene_json` as scenes/Fuzz.json and loads it as the game loads a scene
// (Engine::load_scene_now), through `content` (the game's library when null); when it
// loads, runs `frames` frames. Then loads "Empty", so nothing of it stays but what made
// itself persistent. `before_frame(i)` runs before frame i.
void play_scene(const std::string& scene_json, int frames = 1,
                eng::ContentLibrary* content = nullptr,
                const std::function<void(int)>& before_frame = {});
// Stops log lines from reaching stderr (thousands of refusals a second otherwise), unless
// FUZZ_LOG is set.
void quiet();
void write_file(const std::filesystem::path& file, const uint8_t* data, size_t size);

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// For the targets that run the game: boots it before libFuzzer starts timing inputs.
#define FUZZ_BOOT_BEFORE_INPUTS                                                                    \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                           \
        fuzz::game();                                                                              \
        return 0;                                                                                  \
    }

// Boot: what every executable does before its first frame.
//
// Registers every engine and game component type, installs the engine services (prefs on the
// data directory, and the others as modules provide them), opens the content library and
// sets the shared game state up as a fresh process has it.
//
//   eng::BootOptions opt{.seed = 3, .data_dir = dir};
//   auto game = eng::boot(opt, error);      // null with `error` set on failure
//   game->engine->load_scene_now("Test");
#pragma once

#include "engine/content/content.h"
#include "engine/core/engine.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace eng {

struct BootOptions {
    uint64_t seed = 1;
    std::filesystem::path data_dir;    // empty: the user's data directory
    std::filesystem::path content_dir; // empty: ContentLibrary::default_root()
    bool headless = true;              // no window, GPU or audio device
};

struct Game {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ContentLibrary> content;
    std::filesystem::path data_dir;
    ~Game();
};

std::unique_ptr<Game> boot(const BootOptions& options, std::string& error);

// Registers every component type of the engine and the game.
void register_all_types(TypeRegistry& types);

} // namespace eng

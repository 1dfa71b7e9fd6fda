// Boot: what every executable does before its first frame.
//
// Registers every engine and game component type, installs the engine services (prefs on the
// data directory, and the others as modules provide them), opens the content library and
// sets the shared game state up as a fresh process has it.
//
// Headless (the default) there is no window, GPU or audio device, and time is the frames':
// background loads land in the next frame and the clock moves with the frames (see
// EngineDesc), so a run plays the same on a busy machine. With `headless = false`
// and a platform whose window is open, boot also starts the GL renderer and its
// RenderSystem (text laid out and drawn from one DejaVu atlas), and opens the audio device
// into the audio service; the device is closed before the services go away.
//
//   eng::BootOptions opt{.seed = 3, .data_dir = dir};
//   auto game = eng::boot(opt, error);      // null with `error` set on failure
//   // a window: opt.early = eng::start_early(); before opening it, then boot as above
//   game->engine->load_scene_now("Test");
#pragma once

#include "engine/content/content.h"
#include "engine/core/engine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class DataDirLock;
class Platform;
class Renderer;
class SoundLibrary;
class TrueTypeFontMetrics;

// Start-up work that needs neither the window nor the engine, begun before the window opens
// (opening it is a good part of start-up on a software rasteriser): the sound recipes start
// rendering on worker threads. Boot takes it over through BootOptions::early; what it makes
// is the same as boot would make by itself.
struct EarlyStart {
    std::unique_ptr<SoundLibrary> sounds; // a started background load, taken by boot
    ~EarlyStart();
};
// `content_dir` as in BootOptions (empty: ContentLibrary::default_root()).
std::shared_ptr<EarlyStart> start_early(const std::filesystem::path& content_dir = {});

struct BootOptions {
    uint64_t seed = 1;
    std::filesystem::path data_dir;    // empty: the user's data directory
    std::filesystem::path content_dir; // empty: ContentLibrary::default_root()
    bool headless = true;              // no window, GPU or audio device
    // The window case: a platform with its window open (GL context current). Ignored when
    // headless.
    Platform* platform = nullptr;
    bool audio_device = true; // open the platform's audio device
    // Headless only: install a RenderSystem without GPU, for tests that check what is drawn.
    bool render_headless = false;
    // Tests of the failure path: text put into the mesh shader so it does not compile.
    std::string inject_shader_error;
    // Work begun before the window opened (start_early with the same content folder); boot
    // takes over what it holds.
    std::shared_ptr<EarlyStart> early;
    // The lock on `data_dir`, taken before the window opened so that a second copy is refused
    // before it shows anything; null: boot takes it.
    std::shared_ptr<DataDirLock> data_lock;
};

struct Game {
    // Held for the game's life, so a second copy on the same data directory is refused; the
    // first member, so it is the last thing to go.
    std::shared_ptr<DataDirLock> data_lock;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ContentLibrary> content;
    std::filesystem::path data_dir;
    // The window case.
    Platform* platform = nullptr;
    std::unique_ptr<TrueTypeFontMetrics> fonts;
    std::unique_ptr<Renderer> renderer;
    ~Game();
};

// Starting a mission as the menu would (`--mode M --level N`): sets the shared game state and
// names the scene to load. Boot fills it from the mission module; unset, such a start is refused.
struct MissionStart {
    std::string mode;
    int level = 0;
    int weapon = -1; // the weapon index the weapon panel would have chosen; -1: unchanged
};
using MissionStartHook = std::function<bool(Engine& engine, const MissionStart& start,
                                            std::string& scene, std::string& error)>;
MissionStartHook& mission_start_hook();

// Null with `error` set on failure (a data directory another copy of the game is using is one:
// the message names it and the --data-dir flag); `gpu_failed` (when given) tells a renderer that
// could not start (a shader that does not compile) from other failures.
std::unique_ptr<Game> boot(const BootOptions& options, std::string& error,
                           bool* gpu_failed = nullptr);

// Registers every component type of the engine and the game.
void register_all_types(TypeRegistry& types);

} // namespace eng

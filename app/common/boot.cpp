#include "app/common/boot.h"

#include "app/common/startup_clock.h"

#include "engine/anim/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/audio/sound_library.h"
#include "engine/content/json_read.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"
#include "engine/prefs/data_dir_lock.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/render/renderer.h"
#include "engine/ui/font_metrics.h"

#include "engine/sdk/sdk_types.h"
#include "engine/ui/ui_service.h"
#include "game/audio/register.h"
#include "game/devtools/register.h"
#include "game/frontend/register.h"
#include "game/localization/register.h"
#include "game/mission/mission_start.h"
#include "game/mission/register.h"
#include "game/player/KeyBindings.h"
#include "game/player/register.h"
#include "game/range/register.h"
#include "game/services/GameServices.h"
#include "game/services/register.h"
#include "game/state/constants.h"
#include "game/state/register.h"
#include "game/targets/register.h"
#include "game/weapon/register.h"
#include <nlohmann/json.hpp>

namespace eng {

namespace {
// A browser's WebGL checks and forwards every call, and its software fallback runs each instance
// of an instanced draw as a draw of its own: the page bakes scattered models into meshes.
#ifdef __EMSCRIPTEN__
constexpr bool kBakeScatter = true;
#else
constexpr bool kBakeScatter = false;
#endif
} // namespace

Game::~Game() {
    // The device thread pulls from the audio service: it stops before the service goes.
    if (platform) platform->close_audio();
    // Components may reach services and content while they go away: the engine goes first.
    engine.reset();
    content.reset();
    renderer.reset();
}

EarlyStart::~EarlyStart() = default;

std::shared_ptr<EarlyStart> start_early(const std::filesystem::path& content_dir) {
    auto early = std::make_shared<EarlyStart>();
    const std::filesystem::path root =
        content_dir.empty() ? ContentLibrary::default_root() : content_dir;
    early->sounds = std::make_unique<SoundLibrary>();
    const int n = early->sounds->start_folder((root / "sounds").string());
    log_info("audio: ", n, " sound recipes rendering in the background from ",
             (root / "sounds").string());
    startup_mark("early start");
    return early;
}

MissionStartHook& mission_start_hook() {
    // The mission module sets the shared state as the menu would and names the mode's scene.
    static MissionStartHook hook = [](Engine& engine, const MissionStart& start, std::string& scene,
                                      std::string& error) {
        return mission_start::setup(
            engine, {.mode = start.mode, .level = start.level, .weapon = start.weapon}, scene,
            error);
    };
    return hook;
}

namespace {

// settings.json "physics": {"gravity": [x, y, z], "ignore_layer_pairs": [[a, b], ...]}
bool apply_physics_settings(const nlohmann::json& settings, PhysicsSystem& physics,
                            std::string& error) {
    static const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json& p = settings.contains("physics") ? settings["physics"] : none;
    if (!p.is_object()) {
        error = "settings.json: physics must be an object";
        return false;
    }
    if (p.contains("gravity")) {
        const nlohmann::json& g = p["gravity"];
        Vec3 v{0};
        if (!g.is_array() || g.size() != 3 || !json_to_float(g[0], -1e4f, 1e4f, v.x) ||
            !json_to_float(g[1], -1e4f, 1e4f, v.y) || !json_to_float(g[2], -1e4f, 1e4f, v.z)) {
            error =
                "settings.json: physics.gravity must be an array of 3 numbers (m/s², within 10000)";
            return false;
        }
        physics.set_gravity(v);
    }
    LayerMatrix matrix;
    for (const nlohmann::json& pair : p.value("ignore_layer_pairs", nlohmann::json::array())) {
        int a = 0, b = 0;
        if (!pair.is_array() || pair.size() != 2 || !json_to_int(pair[0], 0, 31, a) ||
            !json_to_int(pair[1], 0, 31, b)) {
            error = "settings.json: physics.ignore_layer_pairs: each entry must be [layer, layer] "
                    "with layers 0..31";
            return false;
        }
        matrix.set(a, b, false);
    }
    physics.set_layer_matrix(matrix);
    return true;
}

} // namespace

void register_all_types(TypeRegistry& types) {
    register_input_types(types);
    register_anim_types(types);
    register_sdk_types(types);
    register_physics_types(types);
    register_audio_types(types);
    register_ui_types(types);
    register_render_types(types);
    register_state_types(types);
    register_player_types(types);
    register_rig_types(types);
    register_weapon_types(types);
    register_targets_types(types);
    register_range_types(types);
    register_mission_types(types);
    register_services_types(types);
    register_game_audio_types(types);
    register_frontend_types(types);
    register_localization_types(types);
    register_devtools_types(types);
}

std::unique_ptr<Game> boot(const BootOptions& options, std::string& error, bool* gpu_failed) {
    auto game = std::make_unique<Game>();
    game->engine = std::make_unique<Engine>(EngineDesc{.seed = options.seed,
                                                       .deterministic_loads = options.headless,
                                                       .clock_follows_frames = options.headless});
    Engine& engine = *game->engine;
    register_all_types(engine.types());
    startup_mark("types");

    const std::filesystem::path root =
        options.content_dir.empty() ? ContentLibrary::default_root() : options.content_dir;
    game->content = std::make_unique<ContentLibrary>(root, engine.types());
    if (!game->content->ok()) {
        error = game->content->error();
        return nullptr;
    }
    engine.set_content(game->content.get());
    startup_mark("content library");

    // Subsystems run in the order they are installed: input first, so every later phase sees
    // this frame's buttons and touches.
    auto input = std::make_unique<InputService>();
    if (!input->load_file((root / "input.json").string(), &error)) return nullptr;
    engine.add_service<InputService>(std::move(input));
    engine.add_service<UiService>(std::make_unique<UiService>());
    PhysicsSystem& physics =
        engine.add_service<PhysicsSystem>(std::make_unique<PhysicsSystem>(engine));
    if (!apply_physics_settings(game->content->settings(), physics, error)) return nullptr;
    install_animation(engine, {.clip_folder = (root / "anims").string()});
    startup_mark("input, ui, physics, animation");
    const bool window = !options.headless && options.platform && options.platform->has_window();
    // The sounds render in the background from here (or from before the window opened); a
    // sound asked for waits for its recipe, so every run hears the same samples.
    const bool early_sounds = options.early && options.early->sounds;
    AudioService& audio = install_audio(
        engine, {.service = {.device_output = window && options.audio_device},
                 .sound_folder = early_sounds ? std::string() : (root / "sounds").string(),
                 .sounds_in_background = true});
    if (early_sounds) audio.start_loading_sounds(std::move(options.early->sounds));
    startup_mark("sounds");
    if (window) {
        Platform& p = *options.platform;
        game->platform = &p;
        engine.add_service_ref<Platform>(p);
        // One source of glyph metrics: the UI lays text out with the same font and atlas the
        // renderer draws from.
        game->fonts = TrueTypeFontMetrics::load_dejavu();
        startup_mark("font");
        game->renderer = Renderer::create({.api = p.graphics().api,
                                           .metrics = game->fonts.get(),
                                           .inject_shader_error = options.inject_shader_error});
        if (!game->renderer) {
            error = "the renderer could not start (see the log)";
            if (gpu_failed) *gpu_failed = true;
            return nullptr;
        }
        startup_mark("renderer");
        if (game->fonts) engine.service<UiService>()->set_font_metrics(game->fonts.get());
        engine.service<UiService>()->set_screen_size(p.drawable_width(), p.drawable_height());
        engine.add_service<RenderSystem>(
            std::make_unique<RenderSystem>(RenderSystemDesc{.renderer = game->renderer.get(),
                                                            .width = p.drawable_width(),
                                                            .height = p.drawable_height(),
                                                            .bake_scatter = kBakeScatter}));
        if (options.audio_device && !p.open_audio({}, audio.device_callback())) {
            // Silent but playable: the mixer goes on as the null sink does headless.
            log_warn("boot: no audio device; the game runs without sound");
            audio.set_device_output(false);
        }
        startup_mark("audio device");
    } else {
        // Links and quit requests still have somewhere to go: the headless platform logs them.
        engine.add_service<Platform>(make_headless_platform());
        if (options.render_headless)
            engine.add_service<RenderSystem>(std::make_unique<RenderSystem>());
    }

    game->data_dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    if (options.data_lock) {
        game->data_lock = options.data_lock;
    } else if (!game->data_dir.empty()) {
        game->data_lock = DataDirLock::acquire(game->data_dir, error);
        if (!game->data_lock) return nullptr;
    }
    engine.add_service<Prefs>(open_prefs(game->data_dir));
    if (!game->data_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(game->data_dir, ec);
        log_open_file((game->data_dir / "sniper.log").string());
    }
    // Ad network, analytics store and remote configuration, from settings.json "ads".
    if (!install_game_services(engine, game->content->settings(), game->data_dir, error))
        return nullptr;
    Constants::reset();
    // The player's own keys, laid over input.json for every scene of the run.
    key_bindings::apply(engine);
    startup_mark("prefs and game services");
    return game;
}

} // namespace eng

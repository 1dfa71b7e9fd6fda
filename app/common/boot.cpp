#include "app/common/boot.h"

#include "engine/anim/animation_system.h"
#include "engine/input/input_service.h"
#include "engine/prefs/prefs.h"
#include "engine/sdk/sdk_types.h"
#include "engine/ui/ui_service.h"
#include "game/state/constants.h"
#include "game/state/register.h"

namespace eng {

Game::~Game() {
    // Components may reach services and content while they go away: the engine goes first.
    engine.reset();
    content.reset();
}

void register_all_types(TypeRegistry& types) {
    register_input_types(types);
    register_anim_types(types);
    register_sdk_types(types);
    register_ui_types(types);
    register_state_types(types);
}

std::unique_ptr<Game> boot(const BootOptions& options, std::string& error) {
    auto game = std::make_unique<Game>();
    game->engine = std::make_unique<Engine>(
        EngineDesc{.seed = options.seed, .deterministic_loads = options.headless});
    Engine& engine = *game->engine;
    register_all_types(engine.types());

    const std::filesystem::path root =
        options.content_dir.empty() ? ContentLibrary::default_root() : options.content_dir;
    game->content = std::make_unique<ContentLibrary>(root, engine.types());
    if (!game->content->ok()) {
        error = game->content->error();
        return nullptr;
    }
    engine.set_content(game->content.get());

    // Subsystems run in the order they are installed: input first, so every later phase sees
    // this frame's buttons and touches.
    auto input = std::make_unique<InputService>();
    if (!input->load_file((root / "input.json").string(), &error)) return nullptr;
    engine.add_service<InputService>(std::move(input));
    engine.add_service<UiService>(std::make_unique<UiService>());
    install_animation(engine, {.clip_folder = (root / "anims").string()});

    game->data_dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    engine.add_service<Prefs>(open_prefs(game->data_dir));
    if (!game->data_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(game->data_dir, ec);
        log_open_file((game->data_dir / "sniper.log").string());
    }
    Constants::reset();
    return game;
}

} // namespace eng

#include "app/sniper-sim/flow.h"

#include "app/common/boot.h"
#include "app/sniper-sim/bot.h"
#include "engine/input/input_service.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_service.h"
#include "game/frontend/LevelSelectionController.h"
#include "game/frontend/RifleSelectionMode.h"
#include "game/mission/SceneUIManager.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kMissionFrames = 60 * 240; // a mission the bot has not ended by then times out
constexpr int kLoadFrames = 60 * 10;

struct FlowArgs {
    std::string data_dir;
    uint64_t seed = 1;
};

class Flow {
public:
    Flow(eng::Engine& engine, uint64_t seed) : engine_(engine), bot_(seed) {}

    void frames(int n) {
        for (int k = 0; k < n && !engine_.quit_requested(); ++k)
            engine_.frame(kStep);
    }

    // A finger down and up on the named button, as a player taps it. False when it is not on
    // screen.
    bool tap(const std::string& name) {
        auto* ui = engine_.service<eng::UiService>();
        auto* input = engine_.service<eng::InputService>();
        if (!ui || !input) return false;
        const std::optional<eng::Vec2> p = ui->window_point_of(name);
        if (!p) return false;
        const long long id = ++finger_;
        input->touch(id, eng::TouchPhase::Began, p->x, p->y);
        frames(1);
        input->touch(id, eng::TouchPhase::Ended, p->x, p->y);
        frames(1);
        return true;
    }
    bool shown(const std::string& path) const {
        eng::Node* n = engine_.scene().find_path(path);
        return n && n->active_in_hierarchy();
    }
    // Waits until a scene of that name has been loaded anew: Next reloads "GamePlay" over
    // "GamePlay", so the name alone would not tell the old screen from the new one.
    bool wait_for_scene(const std::string& name) {
        const eng::Handle<eng::Node> old_root =
            engine_.scene().roots().empty() ? nullptr : engine_.scene().roots().front().get();
        // The old scene's first root is gone once any load has replaced it.
        auto arrived = [&] { return engine_.scene().name() == name && !old_root; };
        for (int k = 0; k < kLoadFrames && !arrived() && !engine_.quit_requested(); ++k) frames(1);
        frames(2);
        return arrived();
    }

    // Plays until the end dialog shows; the bot aims and fires unless `idle`.
    std::string play_mission(bool idle) {
        bot_.reset();
        for (int k = 0; k < kMissionFrames && !engine_.quit_requested(); ++k) {
            SceneUIManager* s = SceneUIManager::instance.get();
            if (s && s->end_shown()) {
                frames(150); // the end dialog's score count-up
                return s->outcome() == SceneUIManager::Outcome::Complete ? "complete" : "over";
            }
            if (!idle) bot_.think(engine_, kStep);
            engine_.frame(kStep);
        }
        return "timeout";
    }

    // How many of the shown level list's buttons are open.
    int open_levels() const {
        for (LevelSelectionController* c : engine_.find_components<LevelSelectionController>()) {
            int open = 0;
            for (const auto& h : c->levels)
                if (eng::Node* b = h.get())
                    if (auto* button = b->get_component<eng::Button>();
                        button && button->interactable)
                        ++open;
            return open;
        }
        return -1;
    }

    eng::Engine& engine() { return engine_; }

private:
    eng::Engine& engine_;
    Bot bot_;
    long long finger_ = 100;
};

struct Report {
    bool ok = true;
    void step(const std::string& name, bool passed,
              nlohmann::json detail = nlohmann::json::object()) {
        detail["step"] = name;
        detail["ok"] = passed;
        std::cout << detail.dump() << std::endl;
        ok = ok && passed;
    }
};

std::unique_ptr<eng::Game> boot_menu(const FlowArgs& args, std::string& error) {
    auto game = eng::boot({.seed = args.seed, .data_dir = args.data_dir}, error);
    if (!game) return nullptr;
    const std::string first = game->content->scene_name(0);
    if (!game->engine->load_scene_now(first, &error)) return nullptr;
    return game;
}

// The level button of the newest open Mountain level in the shown list.
std::string newest_mountain_button(int unlocked) {
    int best = -1;
    for (int m = 0; m < 10; ++m) {
        const int p = LevelSelectionController::position_of(mode::Mountain, m);
        if (p < unlocked) best = p;
    }
    return best < 0 ? "" : "Level " + std::to_string(best);
}

int run_flow(const FlowArgs& args) {
    Report report;
    const auto start = std::chrono::steady_clock::now();
    int unlocked_after_run1 = -1;
    {
        std::string error;
        auto game = boot_menu(args, error);
        if (!game) {
            std::fprintf(stderr, "sniper-sim: %s\n", error.c_str());
            return 1;
        }
        Flow flow(*game->engine, args.seed);
        eng::Prefs& prefs = saved::game_prefs(flow.engine());
        flow.frames(3);
        report.step("first run shows the consent dialog", flow.shown("Consent/Gdpr Panel"),
                    {{"time_scale", flow.engine().time().time_scale}});
        report.step("accept", flow.tap("Accept") && !flow.shown("Consent/Gdpr Panel"));
        report.step("play", flow.tap("Play") && flow.shown("UI/Mode Selection"));
        report.step("zombie is not offered",
                    !flow.tap("Zombie") || flow.shown("UI/Mode Selection"));
        const bool mountain = flow.tap("Mountain") && flow.shown("UI/Mountain Levels");
        report.step("mountain", mountain, {{"open_levels", flow.open_levels()}});

        const std::string level_button = newest_mountain_button(flow.open_levels());
        const bool picked = flow.tap(level_button);
        report.step("pick a level", picked,
                    {{"button", level_button},
                     {"mode", Constants::modeSelected},
                     {"level", Constants::levelSelected}});
        report.step("play the level", flow.tap("Level Play") && flow.wait_for_scene("GamePlay"));
        const std::string won = flow.play_mission(false);
        report.step("win it", won == "complete",
                    {{"result", won},
                     {"coins", prefs.get_int(Constants::totalCoins)},
                     {"unlocked", prefs.get_int(Constants::lastLevelUnlock)}});
        const int level_before = Constants::levelSelected;
        const bool next = flow.tap("Next") && flow.wait_for_scene("GamePlay") &&
                          Constants::levelSelected == level_before + 1;
        report.step("next", next, {{"level", Constants::levelSelected}});
        const std::string lost = flow.play_mission(true);
        report.step("lose one", lost == "over", {{"result", lost}});
        // Without an end dialog (nothing in the early levels attacks a player who waits), the
        // way home is the pause dialog's.
        if (lost == "timeout") flow.tap("Pause");
        const bool home =
            flow.tap("Home") && flow.wait_for_scene("MainMenu") && flow.shown("UI/Mountain Levels");
        report.step("home", home, {{"mode", Constants::modeSelected}});

        // With the coins earned, buy the first weapon the player does not own yet.
        report.step("open the gun shop", flow.tap("Weapon") && flow.shown("UI/Gun Selection"));
        const int coins = prefs.get_int(Constants::totalCoins);
        bool bought = false;
        for (int k = 0; k < 8 && !bought; ++k) {
            RifleSelectionMode* shop = RifleSelectionMode::instance.get();
            const int g = Constants::gunSelected;
            if (flow.shown("UI/Gun Selection/Gun Buy") && shop && g >= 0 &&
                g < static_cast<int>(shop->gunsPrice.size()) && shop->gunsPrice[g] <= coins) {
                bought =
                    flow.tap("Gun Buy") && prefs.get_int(RifleSelectionMode::weapon_key(g)) == 1;
                report.step("buy a weapon", bought,
                            {{"weapon", g},
                             {"price", shop->gunsPrice[g]},
                             {"coins_before", coins},
                             {"coins_after", prefs.get_int(Constants::totalCoins)}});
            } else {
                flow.tap("Gun Right");
            }
        }
        if (!bought)
            report.step("buy a weapon", false,
                        {{"coins", coins}, {"why", "no affordable weapon for sale"}});
        report.step("back to the title", flow.tap("Gun Play") && flow.tap("Level Back") &&
                                             flow.tap("Gun Back") && flow.tap("Mode Back") &&
                                             flow.shown("UI/Title"));
        unlocked_after_run1 = prefs.get_int(Constants::lastLevelUnlock);
        report.step("quit", flow.tap("Exit") && flow.shown("UI/Exit Panel") && flow.tap("Yes") &&
                                flow.engine().quit_requested());
        flow.engine().send_quit();
    }
    {
        std::string error;
        auto game = boot_menu(args, error);
        if (!game) {
            std::fprintf(stderr, "sniper-sim: %s\n", error.c_str());
            return 1;
        }
        Flow flow(*game->engine, args.seed);
        flow.frames(3);
        report.step("second run starts without the consent dialog",
                    !flow.shown("Consent/Gdpr Panel") && flow.shown("UI/Title") &&
                        flow.engine().time().time_scale == 1);
        flow.tap("Play");
        flow.tap("Mountain");
        const int open = flow.open_levels();
        report.step("the unlocked levels are shown", open == unlocked_after_run1,
                    {{"open_levels", open}, {"unlocked", unlocked_after_run1}});
        flow.engine().send_quit();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << nlohmann::json{{"flow", report.ok ? "complete" : "failed"},
                                {"data_dir", args.data_dir},
                                {"wall_seconds", wall},
                                {"seed", args.seed}}
                     .dump()
              << std::endl;
    return report.ok ? 0 : 1;
}

} // namespace

bool run_flow_if_asked(int argc, char** argv, int& exit_code) {
    bool asked = false;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--flow") asked = true;
    if (!asked) return false;
    FlowArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--flow") continue;
        if (a == "--data-dir" && i + 1 < argc) {
            args.data_dir = argv[++i];
        } else if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < 0) {
                std::fprintf(stderr, "sniper-sim: --seed needs a number\n");
                exit_code = 2;
                return true;
            }
            args.seed = static_cast<uint64_t>(v);
        } else {
            std::fprintf(stderr,
                         "sniper-sim: --flow takes only --data-dir D and --seed S (got '%s')\n",
                         argv[i]);
            exit_code = 2;
            return true;
        }
    }
    if (args.data_dir.empty()) {
        // A fresh data directory, so the first run really is a first run.
        std::string tmpl = (std::filesystem::temp_directory_path() / "sniper-flow-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::fprintf(stderr, "sniper-sim: cannot make a temporary data directory\n");
            exit_code = 1;
            return true;
        }
        args.data_dir = tmpl;
    }
    exit_code = run_flow(args);
    return true;
}

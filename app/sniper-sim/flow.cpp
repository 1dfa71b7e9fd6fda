#include "app/sniper-sim/flow.h"

#include "app/common/args.h"
#include "app/common/boot.h"
#include "app/common/bot.h"
#include "engine/input/input_service.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_service.h"
#include "game/frontend/LevelSelectionController.h"
#include "game/frontend/MenuHooks.h"
#include "game/frontend/RifleSelectionMode.h"
#include "game/mission/SceneUIManager.h"
#include "game/state/constants.h"
#include "game/state/level_strip.h"
#include "game/state/saved_prefs.h"
#include "game/targets/AnimalAttack.h"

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
constexpr int kMaxLevelsBeforeLoss = 40;
constexpr int kAdFrames = 60 * 30;   // the longest an advertisement keeps its close button back
constexpr int kCoverFrames = 60 * 3; // the longest a player waits for a button to be uncovered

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

    // A finger down and up on the named button, as a player taps it, once nothing covers it:
    // a player waits out a short cover such as the advertisement's loading card, and closes an
    // advertisement that shows over the button once it offers its close button. False when the
    // button is not on screen or stays covered.
    bool tap(const std::string& name) {
        auto* ui = engine_.service<eng::UiService>();
        if (!ui) return false;
        std::optional<eng::Vec2> p;
        for (int k = 0; k < kCoverFrames; ++k) {
            p = ui->window_point_of(name);
            if (!p) return false;
            const eng::Node* target = ui->find(name);
            const eng::Node* at = ui->node_at(*p);
            if (at && target && at->is_descendant_of(target)) break;
            if (k + 1 == kCoverFrames) return false;
            if (name != "AdClose" && ui->window_point_of("HouseCard") &&
                ui->window_point_of("AdClose"))
                touch_at(*ui->window_point_of("AdClose"));
            else
                frames(1);
        }
        touch_at(*p);
        return true;
    }
    void touch_at(eng::Vec2 p) {
        auto* input = engine_.service<eng::InputService>();
        if (!input) return;
        const long long id = ++finger_;
        input->touch(id, eng::TouchPhase::Began, p.x, p.y);
        frames(1);
        input->touch(id, eng::TouchPhase::Ended, p.x, p.y);
        frames(1);
    }
    // Waits out the advertisement's loading cover and closes a shown advertisement once it
    // offers its close button; true when one was closed.
    bool close_ad() {
        auto* ui = engine_.service<eng::UiService>();
        bool closed = false;
        for (int k = 0; ui && k < kAdFrames; ++k) {
            if (ui->window_point_of("LoadingAd")) {
                frames(1);
                continue;
            }
            if (!ui->window_point_of("HouseCard")) break;
            if (ui->window_point_of("AdClose"))
                closed = tap("AdClose") || closed;
            else
                frames(1);
        }
        return closed;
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
        for (int k = 0; k < kLoadFrames && !arrived() && !engine_.quit_requested(); ++k)
            frames(1);
        frames(2);
        return arrived();
    }

    enum class Play { Win, Lose };
    // Plays until the end dialog shows, to win or to lose.
    std::string play_mission(Play how) {
        bot_.reset();
        for (int k = 0; k < kMissionFrames && !engine_.quit_requested(); ++k) {
            SceneUIManager* s = SceneUIManager::instance.get();
            if (s && s->end_shown()) {
                frames(150); // the end dialog's score count-up
                return s->outcome() == SceneUIManager::Outcome::Complete ? "complete" : "over";
            }
            // To lose, the player looks on and lets the charger come.
            if (how == Play::Win) bot_.think(engine_, kStep);
            engine_.frame(kStep);
        }
        return "timeout";
    }

    bool has_charger() const { return !engine_.find_components<AnimalAttack>().empty(); }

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

// `clock`, when given, is the clock the game starts with: the second run goes on from the
// moment the first one quit, as when a player starts the game again at once.
std::unique_ptr<eng::Game> boot_menu(const FlowArgs& args, std::string& error,
                                     const eng::Clock* clock = nullptr) {
    auto game = eng::boot({.seed = args.seed, .data_dir = args.data_dir}, error);
    if (!game) return nullptr;
    if (clock) game->engine->clock() = *clock;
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

// How many of the list's buttons the saved progress opens: the counter's, and the levels the
// wins of each mode reached.
int open_in_store(const eng::Prefs& prefs) {
    int open = 0;
    for (int p = 0; p < level_strip::kButtons; ++p) {
        const level_strip::Entry e = level_strip::entry_at(p);
        if (level_strip::is_open(prefs, e.mode, e.level)) ++open;
    }
    return open;
}

int run_flow(const FlowArgs& args) {
    Report report;
    const auto start = std::chrono::steady_clock::now();
    int unlocked_after_run1 = -1, open_after_run1 = -1;
    eng::Clock clock_after_run1;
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
        // Zombie is offered: it leads to the rifle panel and its level list, and back.
        report.step("zombie opens its level list",
                    flow.tap("Zombie") && flow.shown("UI/Rifle Selection") &&
                        flow.tap("Rifle Play") && flow.shown("UI/Zombie Levels") &&
                        flow.tap("Zombie Level Back") && flow.tap("Rifle Back") &&
                        flow.shown("UI/Mode Selection"));
        const bool mountain = flow.tap("Mountain") && flow.shown("UI/Mountain Levels");
        report.step("mountain", mountain, {{"open_levels", flow.open_levels()}});

        const std::string level_button = newest_mountain_button(flow.open_levels());
        const bool picked = flow.tap(level_button);
        report.step("pick a level", picked,
                    {{"button", level_button},
                     {"mode", Constants::modeSelected},
                     {"level", Constants::levelSelected}});
        report.step("play the level", flow.tap("Level Play") && flow.wait_for_scene("GamePlay"));
        std::string won = flow.play_mission(Flow::Play::Win);
        report.step("win it", won == "complete",
                    {{"result", won},
                     {"coins", saved::read_coins(prefs)},
                     {"unlocked", saved::read_unlock_counter(prefs)}});
        // Next, level after level: every level is won until one brings an animal that charges;
        // that one is lost on purpose. While the next level is still locked in the list (the
        // list opens two Desert levels per Mountain one), Next shows the list and the newest
        // open level is played again.
        std::string lost = "not reached";
        for (int round = 0; round < kMaxLevelsBeforeLoss && won == "complete"; ++round) {
            const int level_before = Constants::levelSelected;
            bool next = false;
            if (level_strip::is_open(prefs, mode::Mountain, level_before + 1)) {
                next = flow.tap("Next") && flow.wait_for_scene("GamePlay") &&
                       Constants::levelSelected == level_before + 1;
                report.step("next", next, {{"level", Constants::levelSelected}});
            } else {
                // The next level is still locked in the list: Next shows the list, and the
                // player plays the newest level it has open.
                const bool list = flow.tap("Next") && flow.wait_for_scene("MainMenu") &&
                                  flow.shown("UI/Mountain Levels");
                const std::string button = newest_mountain_button(flow.open_levels());
                next = list && flow.tap(button) && flow.tap("Level Play") &&
                       flow.wait_for_scene("GamePlay");
                report.step("next shows the list", next,
                            {{"button", button}, {"level", Constants::levelSelected}});
            }
            if (!next) break;
            if (flow.has_charger()) {
                lost = flow.play_mission(Flow::Play::Lose);
                break;
            }
            won = flow.play_mission(Flow::Play::Win);
            report.step("win it", won == "complete",
                        {{"result", won},
                         {"level", Constants::levelSelected},
                         {"coins", saved::read_coins(prefs)},
                         {"unlocked", saved::read_unlock_counter(prefs)}});
        }
        report.step("lose one", lost == "over",
                    {{"result", lost}, {"level", Constants::levelSelected}});
        // Without an end dialog the way home is the pause dialog's.
        if (lost != "over") flow.tap("Pause");
        const bool home =
            flow.tap("Home") && flow.wait_for_scene("MainMenu") && flow.shown("UI/Mountain Levels");
        report.step("home", home, {{"mode", Constants::modeSelected}});

        // With the coins earned, buy the first weapon the player does not own yet.
        report.step("open the gun shop", flow.tap("Weapon") && flow.shown("UI/Gun Selection"));
        const int coins = saved::read_coins(prefs);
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
                             {"coins_after", saved::read_coins(prefs)}});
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
        unlocked_after_run1 = saved::read_unlock_counter(prefs);
        open_after_run1 = open_in_store(prefs);
        // The exit question may come with an advertisement over it: the player closes that first.
        const bool asked = flow.tap("Exit") && flow.shown("UI/Exit Panel");
        const bool ad = flow.close_ad();
        report.step("quit", asked && flow.tap("Yes") && flow.engine().quit_requested(),
                    {{"ad_closed", ad}});
        flow.engine().send_quit();
        clock_after_run1 = flow.engine().clock();
    }
    {
        // A new process has not shown the menu yet: it opens on the title, not a level list.
        menu::set_main_menu_showed(false);
        std::string error;
        auto game = boot_menu(args, error, &clock_after_run1);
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
        report.step("the unlocked levels are shown", open == open_after_run1,
                    {{"open_levels", open},
                     {"open_in_store", open_after_run1},
                     {"unlocked", unlocked_after_run1}});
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
            long long v = 0;
            if (!eng::parse_arg_int(std::string_view(argv[++i]), 0LL, eng::kMaxSeedArg, v)) {
                std::fprintf(stderr, "sniper-sim: --seed needs %s\n",
                             eng::arg_range_text(0LL, eng::kMaxSeedArg, argv[i]).c_str());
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
    bool own_dir = false;
    if (args.data_dir.empty()) {
        // A fresh data directory, so the first run really is a first run.
        std::string tmpl = (std::filesystem::temp_directory_path() / "sniper-flow-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::fprintf(stderr, "sniper-sim: cannot make a temporary data directory\n");
            exit_code = 1;
            return true;
        }
        args.data_dir = tmpl;
        own_dir = true;
    }
    exit_code = run_flow(args);
    // A directory made for this run goes when the flow passed; a failed run keeps it for a look.
    if (own_dir && exit_code == 0) {
        std::error_code ec;
        std::filesystem::remove_all(args.data_dir, ec);
    }
    return true;
}

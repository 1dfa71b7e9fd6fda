/*
 * Starts a zombie level in one of two ways, chosen in on_start. If a ZombiesHandler exists, only
 * the environment set and the tutorial are handled here, with the set's name taken from that
 * handler's level row; otherwise start_alone does the whole start from the built-in table. The
 * other handler must therefore have loaded its levels, as it does in on_create, before on_start
 * runs here. The player's OK then closes the objective panel and starts the timer that ends the
 * tutorial.
 */
#include "game/mission/ZombieGamePlayHandler.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/mission/LevelHandler.h"
#include "game/mission/ZombiesHandler.h"
#include "game/mission/cover_start.h"
#include "game/state/constants.h"

#include <array>

eng::Handle<ZombieGamePlayHandler> ZombieGamePlayHandler::instance;

// Returns a copy whose strings are literals, so the row stays valid for as long as the caller
// keeps it. Level 2 gives Level3_4_Env with 9 kills; -1 or 5 gives nothing.
std::optional<ZombieGamePlayHandler::Row> ZombieGamePlayHandler::row(int level) {
    static constexpr std::array<Row, 5> kRows = {{
        {"Level1_2_Env", 6, "Beaware of Animals in Jungle, Kill All in your Path!"},
        {"Level1_2_Env", 6,
         "Animals behind you and watching your activity, Be Carefull to kill all!"},
        {"Level3_4_Env", 9, "Kill All Animals and clear the Path!"},
        {"Level3_4_Env", 16, "Headshot the Animals and get max reward!"},
        {"Level5", 14, "Kill All Animals and clear the Path!"},
    }};
    if (level < 0 || level >= static_cast<int>(kRows.size())) return std::nullopt;
    return kRows[static_cast<size_t>(level)];
}

bool ZombieGamePlayHandler::ShowEnvironment(const std::string& env) {
    // Must stay in the order of kEnvSets, because the index i pairs a name with its node.
    const eng::Handle<eng::Node>* sets[] = {&Level1_2_Env, &Level3_4_Env, &Level5};
    bool known = false;
    for (size_t i = 0; i < std::size(sets); ++i) {
        const bool shown = env == kEnvSets[i];
        known = known || shown;
        // Every set is visited, so an unknown name hides all three. A known name whose node is
        // missing still returns true.
        if (eng::Node* n = sets[i]->get()) n->set_active(shown);
    }
    if (!known)
        eng::log_error("ZombieGamePlayHandler '", node()->path(), "': no environment set '", env,
                       "'");
    return known;
}

void ZombieGamePlayHandler::show_tutorial(bool show) {
    if (eng::Node* t = tutorialPanel.get()) t->set_active(show);
}

void ZombieGamePlayHandler::on_create() {
    instance = this;
}

void ZombieGamePlayHandler::on_destroy() {
    // Another component may have taken over the handle since; it is then left alone.
    if (instance.get() == this) instance.reset();
}

void ZombieGamePlayHandler::on_start() {
    instance = this;
    const int level = Constants::levelSelected;
    if (const ZombiesHandler* z = ZombiesHandler::instance.get()) {
        // The level is that controller's; a level it cannot build goes back to the menu.
        if (!z->ok() || level < 0 || level >= static_cast<int>(z->levels().size())) return;
        ShowEnvironment(z->levels()[static_cast<size_t>(level)].env);
        show_tutorial(level == 0);
        return;
    }
    start_alone();
}

void ZombieGamePlayHandler::start_alone() {
    const int level = Constants::levelSelected;
    cover_start::reset_counters();
    if (LevelHandler* h = LevelHandler::instance.get()) h->ResetPlayer();
    // A level outside the table skips this whole block, so the environment and tutorial stay as
    // the scene has them, but its layout is still tried below.
    if (const std::optional<Row> r = row(level)) {
        Constants::totalEnemies = r->kills;
        if (eng::Node* p = objectivePanel.get()) p->set_active(true);
        ShowEnvironment(r->env);
        show_tutorial(level == 0);
        if (eng::Text* t = objectiveText.get()) t->set_text(r->objective);
    }
    if (!cover_start::show_first_group(cover_start::layout_of(zombiesLevelPositions, level)))
        eng::log_error("ZombieGamePlayHandler '", node()->path(),
                       "': no layout with a cover group for level index ", level,
                       "; the level does not start");
}

// Only a tutorial that is showing gets a timer, so on a level that hid it nothing is scheduled.
void ZombieGamePlayHandler::OnObjectiveOkButtonClick() {
    if (eng::Node* p = objectivePanel.get()) p->set_active(false);
    // The tutorial stays a while into the level, then goes.
    if (eng::Node* t = tutorialPanel.get(); t && t->active_self())
        call_later("HideTutorial", tutorialSeconds, [this] { show_tutorial(false); });
}

void ZombieGamePlayHandler::register_type(eng::TypeRegistry& reg) {
    reg.add<ZombieGamePlayHandler>("ZombieGamePlayHandler")
        .field("zombiesLevelPositions", &ZombieGamePlayHandler::zombiesLevelPositions)
        .field("objectivePanel", &ZombieGamePlayHandler::objectivePanel)
        .field("objectiveText", &ZombieGamePlayHandler::objectiveText)
        .field("tutorialPanel", &ZombieGamePlayHandler::tutorialPanel)
        .field("Level1_2_Env", &ZombieGamePlayHandler::Level1_2_Env)
        .field("Level3_4_Env", &ZombieGamePlayHandler::Level3_4_Env)
        .field("Level5", &ZombieGamePlayHandler::Level5)
        .field("tutorialSeconds", &ZombieGamePlayHandler::tutorialSeconds)
        .op("OnObjectiveOkButtonClick", &ZombieGamePlayHandler::OnObjectiveOkButtonClick)
        .op("ActiveNextCover", &ZombieGamePlayHandler::ActiveNextCover);
}

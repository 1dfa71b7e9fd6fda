#include "game/frontend/LevelSelectionController.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/frontend/MenuHooks.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <algorithm>

eng::Handle<LevelSelectionController> LevelSelectionController::instance;

namespace {
constexpr int kDesertLevels = 18;
constexpr int kMountainLevels = 10;
constexpr int kRewardPerEnemy = 400;
} // namespace

int LevelSelectionController::position_of(const std::string& mode, int lvl) {
    if (mode == mode::Desert) return lvl >= 0 && lvl < kDesertLevels ? lvl + lvl / 2 : lvl;
    if (lvl >= 0 && lvl < kMountainLevels - 1) return 3 * lvl + 2;
    if (lvl == kMountainLevels - 1) return 27;
    return lvl;
}

float LevelSelectionController::scroll_value(int unlocked) {
    if (unlocked <= 5) return 0;
    if (unlocked >= 27) return 1;
    static constexpr float kSteps[] = {0.13f, 0.26f, 0.39f, 0.52f, 0.65f, 0.78f, 0.9f};
    return kSteps[(unlocked - 6) / 3];
}

eng::Node* LevelSelectionController::level_button(int position) const {
    if (position < 0 || position >= static_cast<int>(levels.size())) return nullptr;
    return levels[position].get();
}

void LevelSelectionController::on_create() { instance = this; }

void LevelSelectionController::on_destroy() {
    if (instance.get() == this) instance.reset();
}

void LevelSelectionController::on_start() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    saved::create_unlock_counter_if_missing(prefs);
    lastlevelUnlock = prefs.get_int(Constants::lastLevelUnlock);
    if (lastlevelUnlock < 1 || lastlevelUnlock > kLevelButtons) {
        eng::log_warn("level list: stored unlock counter ", lastlevelUnlock, " is outside 1..", kLevelButtons,
                      "; showing it clamped");
        lastlevelUnlock = std::clamp(lastlevelUnlock, 1, kLevelButtons);
    }
    if (static_cast<int>(levels.size()) < kLevelButtons)
        eng::log_warn("level list on '", node()->path(), "' has ", levels.size(), " buttons, needs ", kLevelButtons);

    for (int p = 0; p < lastlevelUnlock; ++p) {
        eng::Node* b = level_button(p);
        if (!b) continue;
        if (auto* button = b->get_component<eng::Button>()) button->interactable = true;
        if (eng::Node* lock = b->find_child("Lock")) lock->set_active(false);
    }
    if (eng::Node* newest = level_button(lastlevelUnlock - 1))
        if (auto* anim = newest->get_component<eng::Animation>()) {
            anim->set_enabled(true);
            anim->play();
        }
    if (eng::ScrollView* strip = sniperScrollRect.get())
        strip->set_horizontal_normalized_position(scroll_value(lastlevelUnlock));
    if (eng::Node* ls = loadingScreen.get()) ls->set_active(false);
    if (eng::Node* first = level_button(0))
        if (eng::Node* h = first->find_child("h")) h->set_active(true);
    if (eng::Text* t = objectiveText.get()) t->set_text("4");
    Constants::levelSelected = 0;
    if (eng::Text* t = specialObjectiveTextLevel11.get()) t->set_text("");
    if (eng::Node* li = LockedImage.get()) li->set_active(false);
}

void LevelSelectionController::SelectMode(std::string _mode) { Constants::modeSelected = std::move(_mode); }

void LevelSelectionController::show_groups(bool open) {
    if (eng::Text* t = objectiveText.get())
        if (eng::Node* group = t->node()->parent()) group->set_active(open);
    if (eng::Text* t = totalRewardText.get())
        if (eng::Node* group = t->node()->parent()) group->set_active(open);
    if (eng::Text* t = objectiveTextHardCode.get()) t->node()->set_active(open);
    if (eng::Node* li = LockedImage.get()) li->set_active(!open);
}

void LevelSelectionController::SelectLevel(int lvl) {
    menu::click();
    Constants::levelSelected = lvl;
    eng::log_debug("VALLUE: ", Constants::i_totalLevels);
    const std::string& m = Constants::modeSelected;
    if (m == mode::Mountain) Constants::mountainLevelSelected = lvl;
    if (m == mode::Desert) Constants::desertLevelSelected = lvl;

    for (const auto& entry : levels)
        if (eng::Node* b = entry.get())
            if (eng::Node* h = b->find_child("h")) h->set_active(false);
    if (eng::Node* b = level_button(position_of(m, lvl))) {
        if (eng::Node* h = b->find_child("h")) h->set_active(true);
    } else {
        eng::log_warn("level list: no button for ", m, " level ", lvl);
    }

    if (eng::Text* t = levelNumberText.get()) t->set_text("   # " + std::to_string(lvl + 1));
    show_groups(true);
    if (eng::Text* t = totalRewardText.get())
        t->set_text(std::to_string(static_cast<long long>(Constants::totalEnemies) * kRewardPerEnemy));
    if (eng::Text* t = objectiveText.get()) t->set_text(std::to_string(Constants::totalEnemies));

    const int sel = Constants::levelSelected;
    const bool special11 = (sel >= 10 && sel <= 13) || (sel == 14 && m == mode::Mountain);
    if (!special11)
        if (eng::Text* t = specialObjectiveTextLevel11.get()) t->set_text("");
    const bool special1 = sel == 0 && m == mode::Mountain;
    if (!special1)
        if (eng::Text* t = specialObjectiveTextLevel1.get()) t->set_text("");

    menu::design_event((m == mode::Mountain ? "M1__level_" : "D1__level_") + std::to_string(sel));
    eng::log_debug(m, "_level_", sel);
}

void LevelSelectionController::LockedLevel(int level1) {
    if (eng::Text* t = levelNumberText.get()) t->set_text("   # " + std::to_string(level1 + 1));
    show_groups(false);
}

void LevelSelectionController::NumberOfEnemiesMountainsLevel() {
    if (Constants::mountainLevelSelected >= 0 && Constants::mountainLevelSelected <= 9)
        Constants::levelSelected = Constants::mountainLevelSelected;
}

// Called from the gameplay screen after the menu scene is gone: touches no instance field.
void LevelSelectionController::NumberOfEnemiesDesertLevel() {}

void LevelSelectionController::register_type(eng::TypeRegistry& reg) {
    reg.add<LevelSelectionController>("LevelSelectionController")
        .field("objectives", &LevelSelectionController::objectives)
        .field("totalRewardText", &LevelSelectionController::totalRewardText)
        .field("levelNumberText", &LevelSelectionController::levelNumberText)
        .field("objectiveText", &LevelSelectionController::objectiveText)
        .field("objectiveTextHardCode", &LevelSelectionController::objectiveTextHardCode)
        .field("level", &LevelSelectionController::level)
        .field("levels", &LevelSelectionController::levels)
        .field("lastlevelUnlock", &LevelSelectionController::lastlevelUnlock)
        .field("DesertlastlevelUnlock", &LevelSelectionController::DesertlastlevelUnlock)
        .field("ZombielastlevelUnlock", &LevelSelectionController::ZombielastlevelUnlock)
        .field("loadingScreen", &LevelSelectionController::loadingScreen)
        .field("LockedImage", &LevelSelectionController::LockedImage)
        .field("scrollBar", &LevelSelectionController::scrollBar)
        .field("playButton", &LevelSelectionController::playButton)
        .field("desertScrollRect", &LevelSelectionController::desertScrollRect)
        .field("zombieScrollRect", &LevelSelectionController::zombieScrollRect)
        .field("sniperScrollRect", &LevelSelectionController::sniperScrollRect)
        .field("specialObjectiveTextLevel1", &LevelSelectionController::specialObjectiveTextLevel1)
        .field("specialObjectiveTextLevel11", &LevelSelectionController::specialObjectiveTextLevel11)
        .op("SelectMode", &LevelSelectionController::SelectMode)
        .op("SelectLevel", &LevelSelectionController::SelectLevel)
        .op("LockedLevel", &LevelSelectionController::LockedLevel)
        .op("NumberOfEnemiesMountainsLevel", &LevelSelectionController::NumberOfEnemiesMountainsLevel)
        .op("NumberOfEnemiesDesertLevel", &LevelSelectionController::NumberOfEnemiesDesertLevel);
}

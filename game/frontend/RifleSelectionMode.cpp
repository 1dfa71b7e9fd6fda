/*
 * Lets the player browse a row of weapons, shows the chosen one with its price and owned state,
 * sells it for coins and starts the mission. A left or right press moves i, shows that entry's
 * model and card, copies i to Constants::gunSelected and then checks ownership in the saved
 * preferences. Buying, the name text and CheckGun work from the shared gunSelected, not from i.
 * Activations after on_start() put this panel's own i back into that shared choice.
 */
#include "game/frontend/RifleSelectionMode.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/devtools/SeparatorAttribute.h"
#include "game/frontend/MenuHooks.h"
#include "game/frontend/scene_loading.h"
#include "game/state/constants.h"
#include "game/state/mode_scenes.h"
#include "game/state/saved_prefs.h"

eng::Handle<RifleSelectionMode> RifleSelectionMode::instance;

namespace {
template <class T> bool in_range(const std::vector<T>& v, int index) {
    return index >= 0 && index < static_cast<int>(v.size());
}
} // namespace

// Index 2 gives "Rifles2" in Desert and "gun2" in any other mode, so the same index has a separate
// owned flag in each family.
std::string RifleSelectionMode::weapon_key(int index) {
    return (Constants::modeSelected == mode::Desert ? "Rifles" : "gun") + std::to_string(index);
}

int RifleSelectionMode::price_of(int index) const {
    if (!in_range(gunsPrice, index)) {
        eng::log_warn("shop on '", node()->path(), "': no price for weapon ", index);
        return 0;
    }
    return gunsPrice[index];
}

// Hides both lists entirely before showing anything, so the previous weapon cannot stay visible.
// An index past the end of gunSpecs shows the model without a card.
void RifleSelectionMode::show_only(int index) {
    for (const auto& g : guns)
        if (eng::Node* n = g.get()) n->set_active(false);
    for (const auto& s : gunSpecs)
        if (eng::Node* n = s.get()) n->set_active(false);
    if (in_range(guns, index))
        if (eng::Node* n = guns[index].get()) n->set_active(true);
    if (in_range(gunSpecs, index))
        if (eng::Node* n = gunSpecs[index].get()) n->set_active(true);
}

void RifleSelectionMode::on_start() {
    instance = this;
    if (guns.empty()) {
        eng::log_warn("shop on '", node()->path(), "' has no weapons");
        return;
    }
    // Comes after the empty test, so size() - 1 cannot wrap and 0 is a valid index to fall back
    // to.
    if (!in_range(guns, i)) {
        eng::log_warn("shop on '", node()->path(), "': start index ", i, " is outside 0..",
                      guns.size() - 1);
        i = 0;
    }
    if (Constants::modeSelected == mode::Desert)
        Constants::gunSelected = i;
    else if (Constants::modeSelected == mode::Mountain)
        Constants::gunSelected = 1;
    eng::log_debug("gunSelected ", Constants::gunSelected);
    show_only(i);
    // Creates the keys before the presses below look them up through checkWeaponLock().
    saved::create_weapon_keys_if_missing(saved::game_prefs(engine()));
    // The two presses move on from the start index and set gunSelected again: with four weapons
    // and i at 0 the panel ends on index 2, whatever the mode set above.
    RightPress();
    RightPress();
}

void RifleSelectionMode::on_activate() {
    // The first activation is handled by on_start; later ones re-assert this panel's choice,
    // which the other panel may have changed meanwhile.
    if (!started() || guns.empty()) return;
    instance = this;
    if (!in_range(guns, i)) i = 0;
    show_only(i);
    Constants::gunSelected = i;
    checkWeaponLock(i);
}

void RifleSelectionMode::on_destroy() {
    // Another panel may have taken over instance since; only the current holder clears it.
    if (instance.get() == this) instance.reset();
}

void RifleSelectionMode::on_update() {
    eng::Text* t = gunsNameText.get();
    if (!t) return;
    const int g = Constants::gunSelected;
    // Follows gunSelected on every update. An index without a name clears the text, so the
    // previous weapon's name does not linger.
    t->set_text(in_range(gunsNames, g) ? gunsNames[g] : std::string());
}

void RifleSelectionMode::browse(int step, bool log_it) {
    menu::click();
    if (log_it) eng::log_debug("i ", i);
    if (guns.empty()) return;
    const int n = static_cast<int>(guns.size());
    // Adding n before the second % keeps the result in 0..n-1. With four weapons, left from 0: -1
    // % 4 is -1, plus 4 is 3, the last one.
    i = ((i + step) % n + n) % n;
    show_only(i);
    Constants::gunSelected = i;
    checkWeaponLock(i);
}

void RifleSelectionMode::RightPress() {
    browse(+1, true);
}
void RifleSelectionMode::LeftPress() {
    browse(-1, false);
}

void RifleSelectionMode::set_message(const std::string& words) {
    if (eng::Text* t = messageText.get()) t->set_text(words);
}

void RifleSelectionMode::checkWeaponLock(int index) {
    set_message("");
    const std::string key = weapon_key(index);
    const int stored = saved::game_prefs(engine()).get_int(key);
    eng::log_debug(key, " pref is ", stored);
    eng::Text* amount = amountText.get();
    // Only 1 counts as owned. Both branches leave the play button on; ownership decides just the
    // buy button and the price.
    if (stored == 1) {
        if (amount) amount->set_enabled(false);
        if (eng::Node* p = playButton.get()) p->set_active(true);
        if (eng::Node* b = buyButton.get()) b->set_active(false);
    } else {
        if (eng::Node* p = playButton.get()) p->set_active(true);
        if (eng::Node* b = buyButton.get()) b->set_active(true);
        if (amount) {
            amount->set_enabled(true);
            amount->set_text(std::to_string(price_of(index)));
        }
    }
}

void RifleSelectionMode::CheckGun() {
    checkWeaponLock(Constants::gunSelected);
}

void RifleSelectionMode::BuyGun() {
    menu::click();
    eng::Prefs& prefs = saved::game_prefs(engine());
    const int g = Constants::gunSelected;
    if (!in_range(guns, g)) {
        eng::log_warn("shop on '", node()->path(), "': no weapon ", g, " to buy");
        return;
    }
    const int coins = saved::read_coins(prefs);
    const int price = price_of(g);
    eng::log_debug(coins, "    ", price);
    // A negative price would pass the coin test below and add coins: 100 - (-50) is 150.
    if (price < 0) return;
    if (coins < price) {
        // Say why nothing happened, and how far the player is from it.
        set_message("NOT ENOUGH COINS: " + std::to_string(price - coins) + " MORE NEEDED");
        return;
    }
    set_message("");
    // The weapon and its price are one save: never one without the other.
    prefs.transaction([&] {
        saved::repair_counters(prefs);
        prefs.set_int(weapon_key(g), 1);
        prefs.set_int(Constants::totalCoins, coins - price);
    });
    if (eng::Node* b = buyButton.get()) b->set_active(false);
    if (g != 3)
        if (eng::Node* p = playButton.get()) p->set_active(true);
}

void RifleSelectionMode::Play() {
    menu::click();
    // Mountain has one fixed scene; the Desert scene depends on the level as well, so
    // levelSelected has to be set before this press.
    if (Constants::modeSelected == mode::Mountain)
        LoadScene("GamePlay");
    else if (Constants::modeSelected == mode::Desert)
        LoadScene(mode_scenes::scene_of(mode::Desert, Constants::levelSelected));
}

void RifleSelectionMode::LoadScene(std::string name) {
    start_sequence("LoadScene", LoadSceneRoutine(std::move(name)));
}

// name is taken by value because the coroutine keeps its own copy across co_await; a reference
// could outlive the caller's string.
eng::Sequence RifleSelectionMode::LoadSceneRoutine(std::string name) {
    co_await eng::next_frame();
    co_await frontend::load_in_background(engine(), name, nullptr);
}

// i is a registered field, so its start value can come from outside; on_start() checks it before
// use.
void RifleSelectionMode::register_type(eng::TypeRegistry& reg) {
    auto b = reg.add<RifleSelectionMode>("RifleSelectionMode");
    b.field("sniperMat", &RifleSelectionMode::sniperMat)
        .field("guns", &RifleSelectionMode::guns)
        .field("i", &RifleSelectionMode::i);
    with_separator(b, SeparatorAttribute("Shop"))
        .field("buyButton", &RifleSelectionMode::buyButton)
        .field("amountText", &RifleSelectionMode::amountText)
        .field("playButton", &RifleSelectionMode::playButton)
        .field("messageText", &RifleSelectionMode::messageText)
        .field("gunsPrice", &RifleSelectionMode::gunsPrice)
        .field("gunSpecs", &RifleSelectionMode::gunSpecs)
        .field("gunsNames", &RifleSelectionMode::gunsNames)
        .field("gunsNameText", &RifleSelectionMode::gunsNameText)
        .op("RightPress", &RifleSelectionMode::RightPress)
        .op("LeftPress", &RifleSelectionMode::LeftPress)
        .op("BuyGun", &RifleSelectionMode::BuyGun)
        .op("Play", &RifleSelectionMode::Play)
        .op("CheckGun", &RifleSelectionMode::CheckGun)
        .op("checkWeaponLock", &RifleSelectionMode::checkWeaponLock)
        .op("LoadScene", &RifleSelectionMode::LoadScene);
}

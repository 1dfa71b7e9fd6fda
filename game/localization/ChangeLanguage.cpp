/*
 * Makes sure the preferences hold a "Language" entry when the component starts, and describes the
 * component to the type registry. Control runs once through on_start, which either reads the
 * stored value for nothing but the log branch or has the saved-state helper create it. No language
 * reaches the labels from here: LocalizationGeneric writes them from its own static name, so
 * changing the saved value has no visible effect.
 */
#include "game/localization/ChangeLanguage.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/state/saved_prefs.h"

// The preferences come from the engine through the saved module, and the key name is its constant,
// so this component and the other users of that constant agree on one entry.
void ChangeLanguage::on_start() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    // The test is for the key's presence, not its content: an entry that exists is kept even if
    // its text names no known language.
    if (prefs.has_key(saved::Language)) {
        const std::string stored = prefs.get_string(saved::Language);
        // The two log words tell the branches apart in a debug log: "Else" means an entry was
        // found, "if" means it was missing and has just been requested.
        eng::log_debug("Else");
        (void)stored; // read, never applied
    } else {
        // The default value is chosen inside this helper, so a different first-run language is set
        // there and not here.
        saved::create_language_if_missing(prefs);
        eng::log_debug("if");
    }
}

// The parameter is unnamed because the argument is ignored; calling this changes neither the
// preferences nor LocalizationGeneric::selectedLanguage.
void ChangeLanguage::Change_Language(std::string) {}

void ChangeLanguage::Update_Text() {}

// Each string is the name by which scene content refers to the member, so renaming a member in C++
// is harmless as long as its string stays. The spellings, "ModeSelctionText" included, have to
// match the content exactly. The two operations stay registered so that a call by name still finds
// a target, though it does nothing.
void ChangeLanguage::register_type(eng::TypeRegistry& reg) {
    reg.add<ChangeLanguage>("ChangeLanguage")
        .field("playMainMenu", &ChangeLanguage::playMainMenu)
        .field("moreApps", &ChangeLanguage::moreApps)
        .field("rateUS", &ChangeLanguage::rateUS)
        .field("setting", &ChangeLanguage::setting)
        .field("buy", &ChangeLanguage::buy)
        .field("backGunSelection", &ChangeLanguage::backGunSelection)
        .field("playGunSelection", &ChangeLanguage::playGunSelection)
        .field("backLevelSelection", &ChangeLanguage::backLevelSelection)
        .field("playLevelSelection", &ChangeLanguage::playLevelSelection)
        .field("objective", &ChangeLanguage::objective)
        .field("totalEnemies", &ChangeLanguage::totalEnemies)
        .field("totalReward", &ChangeLanguage::totalReward)
        .field("levelNumber", &ChangeLanguage::levelNumber)
        .field("loading", &ChangeLanguage::loading)
        .field("yes", &ChangeLanguage::yes)
        .field("no", &ChangeLanguage::no)
        .field("exitText", &ChangeLanguage::exitText)
        .field("reload", &ChangeLanguage::reload)
        .field("zoom", &ChangeLanguage::zoom)
        .field("damage", &ChangeLanguage::damage)
        .field("ammo", &ChangeLanguage::ammo)
        .field("reload1", &ChangeLanguage::reload1)
        .field("zoom1", &ChangeLanguage::zoom1)
        .field("damage1", &ChangeLanguage::damage1)
        .field("ammo1", &ChangeLanguage::ammo1)
        .field("reload2", &ChangeLanguage::reload2)
        .field("zoom2", &ChangeLanguage::zoom2)
        .field("damage2", &ChangeLanguage::damage2)
        .field("ammo2", &ChangeLanguage::ammo2)
        .field("Total_Enemies", &ChangeLanguage::Total_Enemies)
        .field("Level1", &ChangeLanguage::Level1)
        .field("Objectives", &ChangeLanguage::Objectives)
        .field("tips", &ChangeLanguage::tips)
        .field("maximum_reward", &ChangeLanguage::maximum_reward)
        .field("level", &ChangeLanguage::level)
        .field("levelSelectionBack", &ChangeLanguage::levelSelectionBack)
        .field("glassesText", &ChangeLanguage::glassesText)
        .field("backModeSelection", &ChangeLanguage::backModeSelection)
        .field("Riflezoom", &ChangeLanguage::Riflezoom)
        .field("Rifledamage", &ChangeLanguage::Rifledamage)
        .field("Rifleammo", &ChangeLanguage::Rifleammo)
        .field("Riflereload", &ChangeLanguage::Riflereload)
        .field("Riflereload1", &ChangeLanguage::Riflereload1)
        .field("Riflezoom1", &ChangeLanguage::Riflezoom1)
        .field("Rifledamage1", &ChangeLanguage::Rifledamage1)
        .field("Rifleammo1", &ChangeLanguage::Rifleammo1)
        .field("Riflereload2", &ChangeLanguage::Riflereload2)
        .field("Riflezoom2", &ChangeLanguage::Riflezoom2)
        .field("Rifledamage2", &ChangeLanguage::Rifledamage2)
        .field("Rifleammo2", &ChangeLanguage::Rifleammo2)
        .field("Riflezoom3", &ChangeLanguage::Riflezoom3)
        .field("Rifledamage3", &ChangeLanguage::Rifledamage3)
        .field("Rifleammo3", &ChangeLanguage::Rifleammo3)
        .field("Riflereload3", &ChangeLanguage::Riflereload3)
        .field("RiflePlay", &ChangeLanguage::RiflePlay)
        .field("RifleBack", &ChangeLanguage::RifleBack)
        .field("RifleBuy", &ChangeLanguage::RifleBuy)
        .field("ModeSelctionText", &ChangeLanguage::ModeSelctionText)
        .field("tickImages", &ChangeLanguage::tickImages)
        .field("RifleObjectives", &ChangeLanguage::RifleObjectives)
        .field("RifleTotalEnemies", &ChangeLanguage::RifleTotalEnemies)
        .field("RifleTotalScore", &ChangeLanguage::RifleTotalScore)
        .field("desertModePlay", &ChangeLanguage::desertModePlay)
        .field("desertModeBack", &ChangeLanguage::desertModeBack)
        .op("Change_Language", &ChangeLanguage::Change_Language)
        .op("Update_Text", &ChangeLanguage::Update_Text);
}

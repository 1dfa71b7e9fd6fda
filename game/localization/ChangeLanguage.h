// ChangeLanguage: the language switch of the menu scene.
//
// At start it makes sure the saved "Language" key exists ("English" on a first run) and leaves
// an existing value untouched. The stored name is never applied: the game always shows its
// English texts, and `Change_Language` / `Update_Text` do nothing. The label references and
// tick marks below are kept for the scene content; no operation reads them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>
#include <vector>

namespace eng {
class Node;
class Text;
class TypeRegistry;
} // namespace eng

class ChangeLanguage : public eng::Component {
public:
    eng::Handle<eng::Text> playMainMenu;
    eng::Handle<eng::Text> moreApps;
    eng::Handle<eng::Text> rateUS;
    eng::Handle<eng::Text> setting;
    eng::Handle<eng::Text> buy;
    eng::Handle<eng::Text> backGunSelection;
    eng::Handle<eng::Text> playGunSelection;
    eng::Handle<eng::Text> backLevelSelection;
    eng::Handle<eng::Text> playLevelSelection;
    eng::Handle<eng::Text> objective;
    eng::Handle<eng::Text> totalEnemies;
    eng::Handle<eng::Text> totalReward;
    eng::Handle<eng::Text> levelNumber;
    eng::Handle<eng::Text> loading;
    eng::Handle<eng::Text> yes;
    eng::Handle<eng::Text> no;
    eng::Handle<eng::Text> exitText;
    eng::Handle<eng::Text> reload;
    eng::Handle<eng::Text> zoom;
    eng::Handle<eng::Text> damage;
    eng::Handle<eng::Text> ammo;
    eng::Handle<eng::Text> reload1;
    eng::Handle<eng::Text> zoom1;
    eng::Handle<eng::Text> damage1;
    eng::Handle<eng::Text> ammo1;
    eng::Handle<eng::Text> reload2;
    eng::Handle<eng::Text> zoom2;
    eng::Handle<eng::Text> damage2;
    eng::Handle<eng::Text> ammo2;
    eng::Handle<eng::Text> Total_Enemies;
    eng::Handle<eng::Text> Level1;
    eng::Handle<eng::Text> Objectives;
    eng::Handle<eng::Text> tips;
    eng::Handle<eng::Text> maximum_reward;
    eng::Handle<eng::Text> level;
    eng::Handle<eng::Text> levelSelectionBack;
    eng::Handle<eng::Text> glassesText;
    eng::Handle<eng::Text> backModeSelection;
    eng::Handle<eng::Text> Riflezoom;
    eng::Handle<eng::Text> Rifledamage;
    eng::Handle<eng::Text> Rifleammo;
    eng::Handle<eng::Text> Riflereload;
    eng::Handle<eng::Text> Riflereload1;
    eng::Handle<eng::Text> Riflezoom1;
    eng::Handle<eng::Text> Rifledamage1;
    eng::Handle<eng::Text> Rifleammo1;
    eng::Handle<eng::Text> Riflereload2;
    eng::Handle<eng::Text> Riflezoom2;
    eng::Handle<eng::Text> Rifledamage2;
    eng::Handle<eng::Text> Rifleammo2;
    eng::Handle<eng::Text> Riflezoom3;
    eng::Handle<eng::Text> Rifledamage3;
    eng::Handle<eng::Text> Rifleammo3;
    eng::Handle<eng::Text> Riflereload3;
    eng::Handle<eng::Text> RiflePlay;
    eng::Handle<eng::Text> RifleBack;
    eng::Handle<eng::Text> RifleBuy;
    eng::Handle<eng::Text> ModeSelctionText;
    std::vector<eng::Handle<eng::Node>> tickImages;
    eng::Handle<eng::Text> RifleObjectives;
    eng::Handle<eng::Text> RifleTotalEnemies;
    eng::Handle<eng::Text> RifleTotalScore;
    eng::Handle<eng::Text> desertModePlay;
    eng::Handle<eng::Text> desertModeBack;

    void on_start() override;

    // Kept as no-ops: the active language never changes at run time.
    void Change_Language(std::string language);
    void Update_Text();

    static void register_type(eng::TypeRegistry& reg);
};

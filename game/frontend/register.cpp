/*
 * Passes the caller's registry to the register_type of each front-end component in turn; nothing
 * is stored here. Because a component can be named in scene content only once it is registered, a
 * new one needs its header and a call here.
 */
#include "game/frontend/register.h"

#include "game/frontend/CoinBalanceText.h"
#include "game/frontend/GdprPopup.h"
#include "game/frontend/KeyBindingsPanel.h"
#include "game/frontend/LevelSelectionController.h"
#include "game/frontend/MainMenuScene.h"
#include "game/frontend/MenuSettings.h"
#include "game/frontend/RifleSelectionMode.h"
#include "game/frontend/ZombieLevelList.h"

void register_frontend_types(eng::TypeRegistry& reg) {
    MainMenuScene::register_type(reg);
    LevelSelectionController::register_type(reg);
    RifleSelectionMode::register_type(reg);
    ZombieLevelList::register_type(reg);
    GdprPopup::register_type(reg);
    MenuSettings::register_type(reg);
    CoinBalanceText::register_type(reg);
    KeyBindingsPanel::register_type(reg);
}

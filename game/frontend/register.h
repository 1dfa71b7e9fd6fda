// Registers the front end's component types (MainMenuScene, LevelSelectionController,
// RifleSelectionMode, GdprPopup, MenuSettings, CoinBalanceText).
#pragma once

namespace eng {
class TypeRegistry;
}

void register_frontend_types(eng::TypeRegistry& reg);

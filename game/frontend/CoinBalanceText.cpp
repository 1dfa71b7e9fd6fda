/*
 * Polls the saved balance on each update and compares it as text, so code that changes the coins
 * need not notify this label.
 */
#include "game/frontend/CoinBalanceText.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/state/saved_prefs.h"

#include <string>

void CoinBalanceText::on_update() {
    eng::Text* t = get_component<eng::Text>();
    if (!t) return;
    std::string s = std::to_string(saved::read_coins(saved::game_prefs(engine())));
    if (t->text() != s) t->set_text(std::move(s));
}

void CoinBalanceText::register_type(eng::TypeRegistry& reg) {
    reg.add<CoinBalanceText>("CoinBalanceText");
}

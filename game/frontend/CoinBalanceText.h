// CoinBalanceText: the saved coin balance, shown in the Text on its node.
//
// Every frame it writes the balance the prefs store holds (a missing or unusable value shows 0);
// the text is rewritten only when it changed.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class CoinBalanceText : public eng::Component {
public:
    void on_update() override;
    static void register_type(eng::TypeRegistry& reg);
};

// RifleSelectionMode: a weapon panel of the menu that doubles as the weapon shop.
//
// The player browses the panel's weapons left and right (with wrap-around); the panel shows
// the weapon's model and stat card, its name, whether it is owned and, if not, its
// price and a buy button. The browsed weapon is the choice: `Constants` gunSelected. Ownership
// is one saved int per weapon ("gun<i>" in the "Mountain" and "Zombie" modes, "Rifles<i>" in
// "Desert"; 1 = owned); the coins are "totalCoins". A first visit ever grants the first four
// guns and rifles. The play button stays available for a weapon not owned: it is played as is.
// Buy without enough coins buys nothing and says so on `messageText`, with how many are missing.
//
// The gun panel ("Mountain") and the rifle panel ("Desert", "Zombie") each carry one. Both write
// the shared gunSelected, so every time a panel becomes active again it sets gunSelected to the
// weapon it shows and refreshes its ownership display; a panel can never show one weapon and
// buy or equip another. Indices into the parallel lists are bounds-checked; an empty `guns`
// list (bad content) is reported and the panel does nothing.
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

class RifleSelectionMode : public eng::Component {
public:
    static eng::Handle<RifleSelectionMode> instance;

    std::vector<std::string> sniperMat;
    std::vector<eng::Handle<eng::Node>> guns;
    int i = 0;
    eng::Handle<eng::Node> buyButton;
    eng::Handle<eng::Text> amountText;
    eng::Handle<eng::Node> playButton;
    std::vector<int> gunsPrice;
    std::vector<eng::Handle<eng::Node>> gunSpecs;
    std::vector<std::string> gunsNames;
    eng::Handle<eng::Text> gunsNameText;
    // Beyond the shop: where a refused purchase says why (optional).
    eng::Handle<eng::Text> messageText;

    // "gun<index>" or "Rifles<index>" for the current mode.
    static std::string weapon_key(int index);

    void on_start() override;
    void on_activate() override;
    void on_update() override;
    void on_destroy() override;

    void RightPress();
    void LeftPress();
    void BuyGun();
    void Play();
    void CheckGun();
    void checkWeaponLock(int index);
    void LoadScene(std::string name);

    static void register_type(eng::TypeRegistry& reg);

private:
    void set_message(const std::string& words);
    void browse(int step, bool log_it);
    void show_only(int index);
    int price_of(int index) const;
    eng::Sequence LoadSceneRoutine(std::string name);
};

// The weapon shop: first-run grants, browsing with wrap-around, ownership keys per mode,
// buying, and the two panels that share gunSelected.
#include "frontend_fixture.h"

#include "game/frontend/RifleSelectionMode.h"

#include <climits>
#include <functional>

namespace {

using fetest::FrontendTest;

// Builds weapon panels by hand, drives their RifleSelectionMode through presses and purchases, and
// compares what the player would see with what the prefs and Constants hold. make wires models,
// specs, buttons and texts into one component; shown and for_sale read the result back from the
// nodes. Two frames run before the first press, because start-up itself browses two steps to the
// right. Mode, selection and balance live outside the panel, so a test sets the mode before the
// panel starts and the balance before it buys.
struct Shop : FrontendTest {
    struct Panel {
        eng::Node* root = nullptr;
        RifleSelectionMode* shop = nullptr;
        std::vector<eng::Node*> models, specs;
        eng::Node *buy = nullptr, *play = nullptr;
        eng::Text *price = nullptr, *name = nullptr;
        // Returns the index of the one active model, or -1 when none is. It walks the whole list
        // instead of stopping at the first hit, so a second active model or a model without its
        // spec fails the calling test.
        int shown() const {
            int found = -1;
            for (size_t k = 0; k < models.size(); ++k)
                if (models[k]->active_self()) {
                    EXPECT_EQ(found, -1) << "two models shown";
                    EXPECT_TRUE(specs[k]->active_self());
                    found = static_cast<int>(k);
                }
            return found;
        }
        // A true result proves the button and the price appear together, while a false one only
        // says that at least one of them is hidden.
        bool for_sale() const { return buy->active_self() && price->enabled(); }
    };

    Panel make(const std::string& label, int count, bool active = true, int start = 0) {
        Panel p;
        p.root = node(label);
        p.root->set_active(active);
        for (int k = 0; k < count; ++k) {
            p.models.push_back(node(label + " Model " + std::to_string(k), p.root));
            p.specs.push_back(node(label + " Spec " + std::to_string(k), p.root));
        }
        p.buy = node(label + " Buy", p.root);
        p.play = node(label + " Play", p.root);
        p.price = text_node(label + " Price", p.root);
        p.name = text_node(label + " Name", p.root);
        p.shop = p.root->add_component<RifleSelectionMode>();
        p.shop->i = start;
        for (int k = 0; k < count; ++k) {
            p.shop->guns.push_back(p.models[k]);
            p.shop->gunSpecs.push_back(p.specs[k]);
            // Prices differ per weapon, so a wrong index shows up in the sums: weapon 0 costs
            // 1000, weapon 4 costs 5000.
            p.shop->gunsPrice.push_back(1000 * (k + 1));
            p.shop->gunsNames.push_back("Rifle " + std::to_string(k));
        }
        p.shop->buyButton = p.buy;
        p.shop->playButton = p.play;
        p.shop->amountText = p.price;
        p.shop->gunsNameText = p.name;
        return p;
    }
};

TEST_F(Shop, FreshInstallOpensTwoToTheRightOwnedAndGrantsTheFirstFour) {
    Panel p = make("Guns", 6);
    frames(2);
    EXPECT_EQ(p.shown(), 2);
    EXPECT_EQ(Constants::gunSelected, 2);
    EXPECT_FALSE(p.for_sale());
    EXPECT_TRUE(p.play->active_self());
    EXPECT_EQ(p.name->text(), "Rifle 2");
    for (const char* k :
         {"gun0", "gun1", "gun2", "gun3", "Rifles0", "Rifles1", "Rifles2", "Rifles3"})
        EXPECT_EQ(prefs->get_int(k), 1) << k;
    EXPECT_FALSE(prefs->has_key("gun4"));
    EXPECT_EQ(calls.clicks, 2); // the two browse steps
    EXPECT_EQ(RifleSelectionMode::instance.get(), p.shop);
}

TEST_F(Shop, DeletingGunZeroGrantsAllEightAgain) {
    prefs->set_int("gun1", 0);
    prefs->set_int("Rifles2", 0);
    // The presence of this one key decides the grant, so the zeros stored for the others must
    // survive the start.
    prefs->set_int("gun0", 1);
    Panel p = make("Guns", 4);
    frames(2);
    EXPECT_EQ(prefs->get_int("gun1"), 0); // "gun0" present: no grant
    engine.new_scene("MainMenu", 0);
    // The prefs outlive the scene, so the zeros are still stored and only the missing key can turn
    // them into ones.
    prefs->delete_key("gun0");
    make("Again", 4);
    frames(2);
    EXPECT_EQ(prefs->get_int("gun1"), 1);
    EXPECT_EQ(prefs->get_int("Rifles2"), 1);
}

TEST_F(Shop, BrowsingWrapsBothWays) {
    Panel p = make("Guns", 4);
    frames(2); // on 2
    p.shop->RightPress();
    EXPECT_EQ(p.shown(), 3);
    // With four weapons the indexes run from 0 to 3: right from 3 lands on 0, and left from 0
    // lands on 3.
    p.shop->RightPress();
    EXPECT_EQ(p.shown(), 0);
    EXPECT_EQ(Constants::gunSelected, 0);
    p.shop->LeftPress();
    EXPECT_EQ(p.shown(), 3);
    EXPECT_EQ(Constants::gunSelected, 3);
    frames(1);
    EXPECT_EQ(p.name->text(), "Rifle 3");
}

TEST_F(Shop, BuyingStoresTheModesKeyAndTakesExactlyThePrice) {
    struct Case {
        const char* mode;
        int weapon, coins;
        const char* key;
        bool bought;
    };
    // Mountain and Zombie store under gunN, Desert under RiflesN. Weapon 4 costs 5000, so 5000
    // coins is the exact limit and 4999 falls one short; INT_MAX checks that the largest balance
    // loses just the price.
    const Case cases[] = {
        {"Mountain", 4, 5000, "gun4", true},     {"Mountain", 4, 4999, "gun4", false},
        {"Desert", 5, 9000, "Rifles5", true},    {"Zombie", 5, 6000, "gun5", true},
        {"Desert", 4, INT_MAX, "Rifles4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.weapon) + " " +
                     std::to_string(c.coins));
        engine.new_scene("MainMenu", 0);
        // The first case buys gun4, and without this the next one would find it already owned.
        prefs->delete_key(c.key);
        Constants::modeSelected = c.mode;
        Panel p = make("Guns", 7);
        frames(2);
        prefs->set_int(Constants::totalCoins, c.coins);
        // Start-up leaves the panel on 2, so weapon 4 takes two presses and weapon 5 three. The
        // loop ends only because the wanted index lies within the seven weapons.
        while (p.shown() != c.weapon)
            p.shop->RightPress();
        EXPECT_TRUE(p.for_sale());
        EXPECT_EQ(p.price->text(), std::to_string(1000 * (c.weapon + 1)));
        p.shop->BuyGun();
        const int price = 1000 * (c.weapon + 1);
        EXPECT_EQ(prefs->get_int(c.key), c.bought ? 1 : 0);
        EXPECT_EQ(prefs->get_int(Constants::totalCoins), c.bought ? c.coins - price : c.coins);
        EXPECT_EQ(p.buy->active_self(), !c.bought);
        // The lock check reads the same key the purchase wrote.
        p.shop->checkWeaponLock(c.weapon);
        EXPECT_EQ(p.for_sale(), !c.bought);
    }
}

TEST_F(Shop, ABalanceTheGameNeverWroteReadsAsNoCoins) {
    // A string, a float and a negative balance (a payout that once overflowed) all read as 0:
    // nothing is sold on them, and the message names the whole price.
    const std::function<void(eng::Prefs&)> damaged[] = {
        [](eng::Prefs& p) { p.set_string(Constants::totalCoins, "lots"); },
        [](eng::Prefs& p) { p.set_float(Constants::totalCoins, 1e9f); },
        [](eng::Prefs& p) { p.set_int(Constants::totalCoins, INT_MIN + 499); },
    };
    for (const auto& store : damaged) {
        engine.new_scene("MainMenu", 0);
        prefs->delete_key("gun4");
        Panel p = make("Guns", 7);
        eng::Text* message = text_node("Guns Message", p.root);
        p.shop->messageText = message;
        frames(2);
        store(*prefs);
        while (p.shown() != 4)
            p.shop->RightPress();
        p.shop->BuyGun();
        EXPECT_EQ(prefs->get_int("gun4"), 0);
        // The full price is missing because the balance counts as 0. Subtracting the raw negative
        // one would not even fit an int: 5000 - (INT_MIN + 499) is 2147488149, above INT_MAX.
        EXPECT_EQ(message->text(), "NOT ENOUGH COINS: 5000 MORE NEEDED");
    }
}

TEST_F(Shop, BuyingWeaponThreeLeavesThePlayButtonAsItWas) {
    prefs->set_int("gun0", 1); // no grant, so weapon 3 is for sale
    Panel p = make("Guns", 5);
    frames(2);
    prefs->set_int(Constants::totalCoins, 100000);
    p.shop->RightPress(); // 3
    p.play->set_active(false);
    p.shop->BuyGun();
    EXPECT_EQ(prefs->get_int("gun3"), 1);
    EXPECT_FALSE(p.buy->active_self());
    EXPECT_FALSE(p.play->active_self());
}

TEST_F(Shop, NotOwnedWeaponStillOffersPlay) {
    Panel p = make("Guns", 6);
    frames(2);
    p.shop->RightPress();
    p.shop->RightPress(); // 4, never bought
    EXPECT_TRUE(p.for_sale());
    EXPECT_TRUE(p.play->active_self());
    EXPECT_EQ(Constants::gunSelected, 4);
}

TEST_F(Shop, ReenteringAPanelReassertsItsOwnWeapon) {
    Constants::modeSelected = "Mountain";
    Panel guns = make("Guns", 6);
    Panel rifles = make("Rifles", 6, false);
    frames(2);
    guns.shop->RightPress(); // guns on 3
    guns.root->set_active(false);
    Constants::modeSelected = "Desert";
    rifles.root->set_active(true);
    frames(2);
    // The rifle panel started on 2, so two presses reach 4 and overwrite the selection both panels
    // share.
    rifles.shop->RightPress();
    rifles.shop->RightPress(); // rifles on 4, not owned
    EXPECT_EQ(Constants::gunSelected, 4);
    rifles.root->set_active(false);
    Constants::modeSelected = "Mountain";
    guns.root->set_active(true);
    frames(1);
    // The gun panel shows 3 and must equip and sell 3, not the rifle panel's 4.
    EXPECT_EQ(guns.shown(), 3);
    EXPECT_EQ(Constants::gunSelected, 3);
    EXPECT_FALSE(guns.for_sale());
    EXPECT_EQ(guns.name->text(), "Rifle 3");
    EXPECT_EQ(RifleSelectionMode::instance.get(), guns.shop);
    prefs->set_int(Constants::totalCoins, 100000);
    guns.shop->BuyGun(); // owned already: buying writes the shown weapon's key only
    // Had the purchase used the rifle panel's leftover 4, it would have written gun4 in Mountain
    // mode.
    EXPECT_FALSE(prefs->has_key("gun4"));
}

TEST_F(Shop, BadContentAndStoredValuesStaySane) {
    // Start index outside the list, prices and names shorter than the models.
    eng::LogCapture log;
    Panel p = make("Guns", 6, true, 42);
    p.shop->gunsPrice.resize(3);
    p.shop->gunsNames.resize(3);
    prefs->set_int(Constants::totalCoins, INT_MAX);
    frames(2);
    EXPECT_TRUE(log.contains("start index 42"));
    // The rejected 42 falls back to 0, and the two start-up steps lead to 2.
    EXPECT_EQ(p.shown(), 2);
    p.shop->RightPress();
    p.shop->RightPress(); // 4: no price, no name
    frames(1);
    EXPECT_EQ(p.name->text(), "");
    EXPECT_TRUE(log.contains("no price for weapon 4"));
    // The selection can be written from outside the panel, so it may point past the six weapons;
    // buying and checking must report that instead of using it as an index.
    Constants::gunSelected = 99;
    p.shop->BuyGun();
    p.shop->CheckGun();
    frames(1);
    EXPECT_TRUE(log.contains("no weapon 99"));
    EXPECT_EQ(prefs->get_int(Constants::totalCoins), INT_MAX);

    engine.new_scene("MainMenu", 0);
    Panel empty = make("Empty", 0);
    frames(2);
    // With no weapons there is no index to wrap to, so both presses must come back without
    // touching an entry.
    empty.shop->RightPress();
    empty.shop->LeftPress();
    EXPECT_TRUE(log.contains("has no weapons"));
}

} // namespace

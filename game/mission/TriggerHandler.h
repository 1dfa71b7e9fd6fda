// TriggerHandler: the player's reactions to tagged trigger volumes.
//
// On the player object (beside FPSPlayer). Entering an "Attack" volume costs 10 health, every
// entry. Six hack kinds (fence, enter door, exit door, sub door, computer, mine) each fill the
// shared progress bar `slider` by 0.2 per second of game time while their flag is set; a full
// bar clears the flag, hides the panel and opens what the hack was for (the door's animator is
// enabled; the computer hack wins the mission; the mine is defused by staying in its
// "DeactivateMine" volume with a full bar). Leaving any volume abandons the hack in progress:
// the bar goes back to 0.
//
// Nothing here sets the flags or shows the panels: that is the level's content.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class Node;
class Slider;
class Text;
class TypeRegistry;
} // namespace eng
class WeaponEffects;

class TriggerHandler : public eng::Component {
public:
    eng::Handle<eng::Slider> slider;
    eng::Handle<eng::Node> hackProgressPanel;
    eng::Handle<eng::Node> inGameHintPanel;
    eng::Handle<eng::Text> inGameText;
    eng::Handle<eng::Node> fence, enterDoor, exitDoor, subDoor;
    bool performFenceHack = false;
    bool performEnterDoorHack = false;
    bool performExitDoorHack = false;
    bool performSubDoorHack = false;
    bool performComputerHack = false;
    bool performMineHack = false;
    bool computerHack = false;
    eng::Handle<WeaponEffects> weaponBehaviourEffect;

    static constexpr float kAttackDamage = 10;
    static constexpr float kFillPerSecond = 0.2f;

    eng::Sequence DeactivatePrisoner(eng::Node* obj);

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(eng::Collider& other) override;
    void on_trigger_stay(eng::Collider& other) override;
    void on_trigger_exit(eng::Collider& other) override;

    static void register_type(eng::TypeRegistry& reg);

private:
    float bar() const;
    void set_bar(float v);
};

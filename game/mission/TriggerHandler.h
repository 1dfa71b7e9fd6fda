// TriggerHandler: the player's reactions to tagged trigger volumes.
//
// On the player object (beside FPSPlayer). Entering an "Attack" volume costs 10 health, every
// entry. Six hack kinds (fence, enter door, exit door, sub door, computer, mine) each fill the
// shared progress bar `slider` by 0.2 per second of game time while their flag is set; a full
// bar clears the flag, hides the panel and opens what the hack was for (the door's animator is
// enabled; the computer hack sets `Constants` `computerHack` and wins the mission; the mine is
// defused by staying in its "DeactivateMine" volume with a full bar). Leaving any volume
// abandons the hack in progress: the bar goes back to 0.
//
// Walking into a hack volume ("FenceTrigger", "EnterDoorTrigger", "ExitDoorTrigger",
// "SubDoorTrigger", "ComputerHackTrigger", "DeactivateMine") starts its hack: the flag is set
// and `hackProgressPanel` shows the bar. Walking into an "Escape" volume shows
// `inGameHintPanel`, which leaving it hides.
//
// At start it checks the scene's trigger volumes: a trigger collider whose node carries a tag
// that no part of the game reacts to (a misspelt "FenseTrigger") is one error line naming the
// scene file and the node; such a volume does nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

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

    // Whether a trigger volume may carry `tag`: "Untagged", the level scripts' volume tags
    // and the scene tags that other parts react to ("Player", "Attack", "Water", ...).
    static bool known_volume_tag(const std::string& tag);

    eng::Sequence DeactivatePrisoner(eng::Node* obj);

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(eng::Collider& other) override;
    void on_trigger_stay(eng::Collider& other) override;
    void on_trigger_exit(eng::Collider& other) override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void CheckVolumes();
    float bar() const;
    void set_bar(float v);
};

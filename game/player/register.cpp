/*
 * Publishes the player's control, look, health and trigger components to the type registry under
 * string names, so that they can be created and set up by name. Each chain starts with a type name
 * and attaches member pointers as fields or callable ops. register_player_types is the entry point
 * that runs these functions, so a new component needs both its own registration and a call there.
 * Changing a string breaks whatever data or caller still uses the old name.
 */
#include "game/player/register.h"

#include "engine/core/node.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/player/CommonOnScreenControl.h"
#include "game/player/DesktopControls.h"
#include "game/player/FPSPlayer.h"
#include "game/player/GameOverTrigger.h"
#include "game/player/InputControl.h"
#include "game/player/LeanColliderDamage.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/TouchControlsSwitch.h"
#include "game/player/TouchLayout.h"
#include "game/player/hitDirection.h"
#include "game/player/playerHealth.h"

void InputControl::register_type(eng::TypeRegistry& reg) {
    // An op's string is independent of the method it runs: "Fire" calls op_fire, while "GunChange"
    // calls GunChange directly. A method can be renamed as long as its string stays.
    reg.add<InputControl>("InputControl")
        .field("deadzone", &InputControl::deadzone)
        .op("Fire", &InputControl::op_fire)
        .op("Zoom", &InputControl::op_zoom)
        .op("Reload", &InputControl::op_reload)
        .op("GunChange", &InputControl::GunChange)
        .op("Sprint", &InputControl::op_sprint)
        .op("Crouch", &InputControl::op_crouch)
        .op("AutoShoot", &InputControl::op_auto_shoot);
}

void SmoothMouseLook::register_type(eng::TypeRegistry& reg) {
    reg.add<SmoothMouseLook>("SmoothMouseLook")
        .field("playerObj", &SmoothMouseLook::playerObj)
        .field("sensitivity", &SmoothMouseLook::sensitivity)
        .field("XSensitivity", &SmoothMouseLook::XSensitivity)
        .field("YSensitivity", &SmoothMouseLook::YSensitivity)
        .field("minimumX", &SmoothMouseLook::minimumX)
        .field("maximumX", &SmoothMouseLook::maximumX)
        .field("minimumY", &SmoothMouseLook::minimumY)
        .field("maximumY", &SmoothMouseLook::maximumY)
        .field("dzAiming", &SmoothMouseLook::dzAiming)
        .field("thirdPerson", &SmoothMouseLook::thirdPerson)
        .field("smoothSpeed", &SmoothMouseLook::smoothSpeed)
        .field("clampVerticalRotation", &SmoothMouseLook::clampVerticalRotation)
        .field("smooth", &SmoothMouseLook::smooth)
        .field("smoothTime", &SmoothMouseLook::smoothTime)
        .field("lockCursor", &SmoothMouseLook::lockCursor)
        .field("mouseDegreesPerUnit", &SmoothMouseLook::mouseDegreesPerUnit);
}

void playerHealth::register_type(eng::TypeRegistry& reg) {
    // fail and once are not published, so they begin as false from their initialisers and cannot
    // be preset by name.
    reg.add<playerHealth>("playerHealth")
        .field("player", &playerHealth::player)
        .field("healthSlider", &playerHealth::healthSlider);
}

void hitDirection::register_type(eng::TypeRegistry& reg) {
    reg.add<hitDirection>("hitDirection")
        .field("target", &hitDirection::target)
        .field("direction", &hitDirection::direction);
}

void GameOverTrigger::register_type(eng::TypeRegistry& reg) {
    reg.add<GameOverTrigger>("GameOverTrigger");
}

void LeanColliderDamage::register_type(eng::TypeRegistry& reg) {
    // The op lets a damage sender reach ApplyDamage by name, without depending on this class.
    reg.add<LeanColliderDamage>("LeanColliderDamage")
        .op("ApplyDamage", &LeanColliderDamage::ApplyDamage);
}

void register_player_types(eng::TypeRegistry& reg) {
    InputControl::register_type(reg);
    // Added by its name alone, with no fields or ops, where the neighbours go through their own
    // register_type.
    reg.add<CommonOnScreenControl>("CommonOnScreenControl");
    SmoothMouseLook::register_type(reg);
    playerHealth::register_type(reg);
    hitDirection::register_type(reg);
    GameOverTrigger::register_type(reg);
    LeanColliderDamage::register_type(reg);
    DesktopControls::register_type(reg);
    TouchLayout::register_type(reg);
    TouchControlsSwitch::register_type(reg);
}

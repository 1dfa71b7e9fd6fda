/*
 * Collects buttons, sticks, raw look motion and the d-pad into plain fields once per update, and
 * does nothing until an FPSPlayer exists on the same object. Movement merges keys with a
 * dead-zoned stick, while look adds raw device motion to an accelerated stick value. Fields such
 * as fireHold, zoomHold and mouseWheel come from the setters instead, so sampling leaves them
 * alone, except that a restart clears fireHold.
 */
#include "game/player/InputControl.h"

#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "game/player/FPSPlayer.h"
#include "game/player/ScreenHooks.h"

#include <algorithm>
#include <cmath>

eng::Handle<InputControl> InputControl::instance;

// The request stays in mouseWheel until something writes it again, because on_update does not
// reset it.
void InputControl::GunChange(float g) {
    screen::zoom_slider_active(false);
    mouseWheel = g;
}

// The factors 0.125 and 8 cancel out, leaving the input squared with its sign kept. At a smoothed
// delta of 1/60 second, 0.5 gives 0.25 and -0.5 gives -0.25.
float InputControl::AccelerateInput(float input) const {
    return input * 0.125f * (std::fabs(input) * 8.0f) * time().smooth_delta * 60.0f;
}

// With a zone of 0.15, a length of 0.575 becomes 0.425 / 0.85 = 0.5 in the same direction, so
// motion starts from zero at the edge without a step. The second length test prevents a division
// by zero when the zone is 0. The zone must stay below 1.
eng::Vec2 InputControl::apply_deadzone(eng::Vec2 v, float zone) {
    const float len = glm::length(v);
    if (len < zone || len <= 0) return eng::Vec2(0);
    return v / len * ((len - zone) / (1 - zone));
}

int InputControl::number_key_pressed() const {
    const bool keys[10] = {selectWeap0Press, selectWeap1Press, selectWeap2Press, selectWeap3Press,
                           selectWeap4Press, selectWeap5Press, selectWeap6Press, selectWeap7Press,
                           selectWeap8Press, selectWeap9Press};
    // The lowest index wins when several keys go down in the same frame, so 0 beats 3.
    for (int i = 0; i < 10; ++i)
        if (keys[i]) return i;
    return -1;
}

void InputControl::on_create() {
    instance = this;
    FPSPlayerComponent = get_component<FPSPlayer>();
    sprintHold = true;
}

void InputControl::on_destroy() {
    // A later InputControl may have taken over the handle by now, and its registration must
    // survive this one's destruction.
    if (instance.get() == this) instance.reset();
}

// Turns an axis into two buttons. The state flags remember that a direction was already reported,
// so readings of 0, 1, 1, 0 give a press on the second call only, while hold stays true for both
// non-zero ones.
void InputControl::dpad(float value, bool& negHold, bool& posHold, bool& negPress, bool& posPress,
                        bool& negState, bool& posState) {
    negPress = posPress = false;
    if (value == 0) {
        negHold = posHold = negState = posState = false;
        return;
    }
    bool& hold = value > 0 ? posHold : negHold;
    bool& press = value > 0 ? posPress : negPress;
    bool& state = value > 0 ? posState : negState;
    hold = true;
    if (!state) {
        press = true;
        state = true;
    }
}

void InputControl::on_update() {
    if (!FPSPlayerComponent) FPSPlayerComponent = get_component<FPSPlayer>(); // added after us
    FPSPlayer* player = FPSPlayerComponent.get();
    if (!player || player->restarting) {
        // Nothing below samples fireHold, so a trigger held when the restart begins has to be
        // released here.
        fireHold = false;
        return;
    }
    eng::InputService* in = engine().service<eng::InputService>();
    if (!in) return;

    leftHold = in->button("Left");
    rightHold = in->button("Right");
    forwardHold = in->button("Forward");
    backHold = in->button("Back");
    // Opposite keys held together cancel to zero.
    moveXButton = (leftHold && !rightHold) ? -1.0f : (rightHold && !leftHold) ? 1.0f : 0.0f;
    moveYButton = (forwardHold && !backHold) ? 1.0f : (backHold && !forwardHold) ? -1.0f : 0.0f;

    moveInput =
        apply_deadzone({in->virtual_axis("Horizontal"), in->virtual_axis("Vertical")}, deadzone);
    lookInput =
        apply_deadzone({in->virtual_axis("Mouse X"), in->virtual_axis("Mouse Y")}, deadzone);

    // A key and the stick can add up to 2, so the sum is limited: 1 + 0.5 reads as 1.
    moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);

    lookX = in->device_axis_raw("Mouse X") + AccelerateInput(lookInput.x);
    lookY = in->device_axis_raw("Mouse Y") + AccelerateInput(lookInput.y);

    // The negative direction's flags come first in each pair: left before right, down before up.
    dpad(in->device_axis_raw("Xbox Dpad X"), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress,
         xboxDpadRightPress, xbdpLstate, xbdpRstate);
    dpad(in->device_axis_raw("Xbox Dpad Y"), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress,
         xboxDpadUpPress, xbdpDstate, xbdpUstate);

    fireModePress = in->button_down("Fire Mode");
    jumpHold = in->button("Jump");
    jumpPress = in->button_down("Jump");
    leanLeftHold = in->button("Lean Left");
    leanRightHold = in->button("Lean Right");
    useHold = in->button("Use");
    usePress = in->button_down("Use");
    usePressUp = in->button_up("Use");
    grenadeHold = in->button("Throw Grenade");
    meleePress = in->button_down("Melee Attack");
    flashlightPress = in->button_down("Toggle Flashlight");
    holsterPress = in->button_down("Holster Weapon");
    dropPress = in->button_down("Drop Weapon");
    bulletTimePress = in->button_down("Bullet Time");
    deadzonePress = in->button_down("Toggle Deadzone Aiming");
    helpPress = in->button_down("Help");
    menuPress = in->button_down("Main Menu");
    pausePress = in->button_down("Pause");
    selectNextPress = in->button_down("Select Next Weapon");
    selectPrevPress = in->button_down("Select Previous Weapon");
    selectGrenPress = in->button_down("Select Next Grenade");
    // Entries here pair by position with the names below, with slot 0 last in both. Reordering one
    // list alone would connect keys to the wrong weapons.
    bool* weap[10] = {&selectWeap1Press, &selectWeap2Press, &selectWeap3Press, &selectWeap4Press,
                      &selectWeap5Press, &selectWeap6Press, &selectWeap7Press, &selectWeap8Press,
                      &selectWeap9Press, &selectWeap0Press};
    static const char* const names[10] = {"Select Weapon 1", "Select Weapon 2", "Select Weapon 3",
                                          "Select Weapon 4", "Select Weapon 5", "Select Weapon 6",
                                          "Select Weapon 7", "Select Weapon 8", "Select Weapon 9",
                                          "Select Weapon 0"};
    for (int i = 0; i < 10; ++i)
        *weap[i] = in->button_down(names[i]);
}

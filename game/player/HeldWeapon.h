// HeldWeapon: what the player rig asks of the weapon in hand.
//
// The rig (the scope toggle, the field of view and weapon placement, the block rule of a hit,
// the hit marker, the sprint's end on a reload, the desktop wheel zoom) reads a few values of
// the current weapon's record and asks it to start a reload. The weapon sits in the module
// above the rig, so the rig sees it through this interface; `WeaponBehavior` implements it,
// and the weapon switcher hands the current one to the rig (`FPSPlayer`, `Ironsights` and
// `CameraControl` `WeaponBehaviorComponent`).
//
// What it does not do: fire, aim or move the weapon; those stay with the weapon and the rig.
//
//   if (const HeldWeapon* w = WeaponBehaviorComponent.get(); w && w->can_zoom()) ...
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

class HeldWeapon : public eng::Component {
public:
    // --- scope ---
    virtual bool can_zoom() const = 0;
    // The scope's field of view now (degrees), and its range: strongest (smallest) first.
    virtual float zoom_fov() const = 0;
    virtual void set_zoom_fov(float degrees) = 0;
    virtual float strongest_zoom_fov() const = 0;
    virtual float weakest_zoom_fov() const = 0;

    // --- placement: the weapon holder's offset in camera space (metres), hip or scope ---
    virtual eng::Vec3 view_offset(bool zoomed) const = 0;

    // --- block: the scope raised as a guard ---
    struct Block {
        bool scope_blocks = false; // zoomIsBlock
        float defense = 0;         // blockDefenseAmt: the share of the damage kept off
        bool only_melee = false;   // onlyBlockMelee
        bool hit_cancels = true;   // hitCancelsBlock: a hit lowers the guard (else it holds)
        float ready_at = 0; // game seconds after which the guard holds (last shot + fire rate)
        float coverage = 0; // blockCoverage: cosine of the guarded half-angle
        const std::string* sound = nullptr; // blockSound
    };
    virtual Block block() const = 0;

    // A melee swing or strike is under way (the hit marker stays hidden for it).
    virtual bool swinging() const = 0;

    // Starts a reload when one is possible now; true when it did.
    virtual bool CheckForReload() = 0;
};

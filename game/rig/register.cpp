/*
 * Registers the rig's components together with the range targets, ammunition table, range screen
 * and hit marker that sit beside it.
 */
#include "game/rig/register.h"

#include "engine/core/registry.h"
#include "game/rig/AmmoText.h"
#include "game/rig/CameraControl.h"
#include "game/rig/FPSPlayer.h"
#include "game/rig/FPSRigidBodyWalker.h"
#include "game/rig/HitMarker.h"
#include "game/rig/HorizontalBob.h"
#include "game/rig/Ironsights.h"
#include "game/rig/PlayerWeapons.h"
#include "game/rig/RangeScreen.h"
#include "game/rig/RangeTarget.h"
#include "game/rig/ScreenFade.h"
#include "game/rig/VisibleBody.h"
#include "game/rig/WeaponPivot.h"

void register_rig_types(eng::TypeRegistry& reg) {
    FPSPlayer::register_type(reg);
    FPSRigidBodyWalker::register_type(reg);
    HorizontalBob::register_type(reg);
    Ironsights::register_type(reg);
    PlayerWeapons::register_type(reg);
    CameraControl::register_type(reg);
    WeaponPivot::register_type(reg);
    VisibleBody::register_type(reg);
    AmmoText::register_type(reg);
    ScreenFade::register_type(reg);
    // AmmoTable is implemented next to RangeTarget and shares its header, which is why it has no
    // include of its own, but it still needs its separate registration call.
    RangeTarget::register_type(reg);
    AmmoTable::register_type(reg);
    RangeScreen::register_type(reg);
    HitMarker::register_type(reg);
}

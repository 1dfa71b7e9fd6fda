/*
 * Gathers the registration of the rig's movement, aiming, camera, body and effect components
 * behind one call. It keeps no state and chooses no names itself: each type's register_type
 * supplies those, and a type left off the list is not registered by this route.
 */
#include "game/player/register.h"

#include "engine/core/registry.h"
#include "game/player/AmmoText.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HorizontalBob.h"
#include "game/player/Ironsights.h"
#include "game/player/ScreenFade.h"
#include "game/player/VisibleBody.h"
#include "game/player/WeaponEffects.h"
#include "game/player/WeaponPivot.h"

void register_rig_types(eng::TypeRegistry& reg) {
    FPSPlayer::register_type(reg);
    FPSRigidBodyWalker::register_type(reg);
    HorizontalBob::register_type(reg);
    Ironsights::register_type(reg);
    CameraControl::register_type(reg);
    WeaponPivot::register_type(reg);
    VisibleBody::register_type(reg);
    AmmoText::register_type(reg);
    ScreenFade::register_type(reg);
    WeaponEffects::register_type(reg);
}

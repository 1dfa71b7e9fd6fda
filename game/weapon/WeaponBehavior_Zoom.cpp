// WeaponBehavior: the scope part of the late per-frame step (rifle and arms hidden behind the
// scope, the zoom slider kept up, the crosshair ray with its auto-shoot), then the weapon roll.
#include "game/weapon/WeaponBehavior.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/player/ScreenHooks.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"
#include "game/weapon/internal/physics_bridge.h"

void WeaponBehavior::on_late_update() {
    if (!recordOk_) return;
    scope_late_step();
    weapon_roll();
}

void WeaponBehavior::scope_late_step() {
    const bool zoomed = scope_up();
    if (eng::Node* sniper = node()->find_child("Sniper")) {
        for (const char* part : {"ArmMeshes", "All"})
            if (eng::Node* n = sniper->find_child(part)) n->set_active(!zoomed);
        const eng::Prefs& prefs = saved::game_prefs(engine());
        if (prefs.get_int(Constants::gun2, 0) == 1 && prefs.get_int(Constants::gun3, 0) == 1 &&
            Constants::gunSelected == 2)
            Constants::transparent = zoomed;
    }

    if (Constants::headShotDetect) {
        if (FPSPlayer* player = FPSPlayerComponent.get())
            if (eng::Node* img = player->zoomImage.get()) img->set_active(false);
        screen::zoom_slider_active(false);
    } else if (zoomed) {
        screen::zoom_slider_active(true);
    }

    hitEnemy = {};
    eng::Node* cam = mainCamTransform.get();
    if (!cam) return;
    auto hit =
        weapon_physics::ray(engine(), cam->position(), cam->forward(), 1000, eng::kAllLayers);
    if (!hit) return;
    hitEnemy = *hit;
    eng::Node* target = hit->node.get();
    if (!target || !(target->compare_tag("Flesh") || target->compare_tag("Head"))) return;
    // The crosshair may be spawned after this weapon: look for it again until it exists.
    if (!crossHair) find_crosshair();
    if (eng::Node* ch = crossHair.get())
        if (eng::Image* img = ch->get_component_in_children<eng::Image>(true))
            img->color = {1, 0, 0, img->color.a};
    if (const InputControl* in = InputComponent.get(); in && in->autoShoot) Fire();
}

// The guard the raised scope gives the player against a hit (FPSPlayer ApplyDamage).
HeldWeapon::Block WeaponBehavior::block() const {
    return Block{.scope_blocks = zoomIsBlock,
                 .defense = blockDefenseAmt,
                 .only_melee = onlyBlockMelee,
                 .hit_cancels = hitCancelsBlock,
                 .ready_at = shootStartTime + fireRate,
                 .coverage = blockCoverage,
                 .sound = &blockSound};
}

/*
 * Turns repeated fire requests into spaced rifle shots with sound, muzzle flash, ray hit and
 * reload. Fire is the gate: it reads the shooting and reloading flags and the last shot time, and
 * calls FireOneShot when both flags are clear. FireOneShot spends a round and starts the timed
 * sequences FlashOff and Reload, which finish their work later. Reload holds the gate shut through
 * the reloading flag until the clip is refilled.
 */
#include "game/targets/NPCAttack.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"
#include "game/player/FPSPlayer.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"
#include "game/targets/CharacterDamage.h"

void NPCAttack::on_create() {
    if (!playerObj) playerObj = engine().find("FPS Player");
    if (auto* audio = engine().service<eng::AudioService>()) {
        source_ = audio->create_source();
        audio->set_volume(source_, fireVolume);
        audio->set_spatial_blend(source_, 1);
        audio->set_follow(source_, node());
    }
}

void NPCAttack::on_destroy() {
    // source_ stays unset when there was no audio service at creation, so both are tested.
    if (auto* audio = engine().service<eng::AudioService>(); audio && source_)
        audio->destroy_source(source_);
}

void NPCAttack::Fire() {
    if (Constants::headShotDetect) return;
    const float now = static_cast<float>(time().time);
    if (reloading) {
        shooting = false;
    } else if (shooting) {
        // This call only clears the flag; a later call fires. With fireRate 0.25 and a shot at
        // 10.0 s, a call at 10.26 s clears it and the next one shoots.
        if (now > shootStartTime + fireRate) shooting = false;
    } else {
        FireOneShot();
        shootStartTime = now;
        shooting = true;
        doneShooting = false;
    }
}

void NPCAttack::FireOneShot() {
    ++shotsFired;
    eng::Node* self = node();
    if (auto* audio = engine().service<eng::AudioService>(); audio && source_) {
        const eng::SourceParams* p = audio->params(source_);
        const float volume = p ? p->volume : 0;
        if (volume > 0 && saved::sound_on(saved::game_prefs(engine()))) {
            audio->set_pitch(source_, engine().random().range_float(fireFxRandPitch, 1));
            // Dividing by the source volume cancels it out: at 0.9 the scale is about 0.89, and
            // 0.9 times 0.89 gives 0.8. The test for a volume above zero prevents a division by
            // zero.
            audio->play_one_shot(source_, audio->find_clip(firesnd), 0.8f / volume);
        }
    }
    if (eng::Node* flash = muzzleFlash.get()) {
        flash->set_active(true);
        start_sequence("FlashOff", FlashOff());
    }
    // The shot that empties the clip still goes on to its ray cast below; only later Fire calls
    // are held back.
    if (--bulletsLeft <= 0) start_sequence("Reload", Reload());

    eng::Node* player = playerObj.get();
    auto* physics = engine().service<eng::PhysicsSystem>();
    if (!player || !physics) return;
    const eng::Vec3 from = muzzle ? muzzle->position() : self->position() + eng::Vec3(0, 1.6f, 0);
    eng::Random& rnd = engine().random();
    // Each axis is drawn separately, in metres at the aim point, so the same spread is a wider
    // angle up close: 1.2 m is about 5.7 degrees at 12 m and 0.6 at 120 m.
    const eng::Vec3 spread{rnd.range_float(-inaccuracy, inaccuracy),
                           rnd.range_float(-inaccuracy, inaccuracy),
                           rnd.range_float(-inaccuracy, inaccuracy)};
    const eng::Vec3 aim = player->position() + eng::Vec3(0, 1.2f, 0) + spread;
    auto hit = physics->ray_cast(from, aim - from, range, static_cast<uint32_t>(raymask), false);
    if (!hit || !hit->node) return;
    // The player is tested first, so a hit below the player's node never reaches the
    // CharacterDamage branch.
    if (hit->node->is_descendant_of(player)) {
        if (auto* fps = player->get_component_in_children<FPSPlayer>())
            fps->ApplyDamage(damage, self, false);
    } else if (auto* other = hit->node->get_component_in_parent<CharacterDamage>();
               other && !other->node()->is_descendant_of(self)) {
        other->ApplyDamage(damage, glm::normalize(aim - from), from, self, false, false,
                           hit->rigidbody, 0);
    }
}

eng::Sequence NPCAttack::FlashOff() {
    co_await eng::wait(0.05);
    if (eng::Node* flash = muzzleFlash.get()) flash->set_active(false);
}

eng::Sequence NPCAttack::Reload() {
    reloading = true;
    co_await eng::wait(reloadTime);
    bulletsLeft = bulletsPerClip;
    reloading = false;
}

void NPCAttack::register_type(eng::TypeRegistry& reg) {
    reg.add<NPCAttack>("NPCAttack")
        .field("firesnd", &NPCAttack::firesnd)
        .field("fireFxRandPitch", &NPCAttack::fireFxRandPitch)
        .field("fireVolume", &NPCAttack::fireVolume)
        .field("fireRate", &NPCAttack::fireRate)
        .field("shootStartTime", &NPCAttack::shootStartTime)
        .field("shooting", &NPCAttack::shooting)
        .field("doneShooting", &NPCAttack::doneShooting)
        .field("reloading", &NPCAttack::reloading)
        .field("bulletsPerClip", &NPCAttack::bulletsPerClip)
        .field("bulletsLeft", &NPCAttack::bulletsLeft)
        .field("reloadTime", &NPCAttack::reloadTime)
        .field("damage", &NPCAttack::damage)
        .field("range", &NPCAttack::range)
        .field("inaccuracy", &NPCAttack::inaccuracy)
        .field("muzzle", &NPCAttack::muzzle)
        .field("muzzleFlash", &NPCAttack::muzzleFlash)
        .field("playerObj", &NPCAttack::playerObj)
        .field("raymask", &NPCAttack::raymask)
        .op("Fire", &NPCAttack::Fire)
        .op("FireOneShot", &NPCAttack::FireOneShot);
}

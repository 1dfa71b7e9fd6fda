// NPCAttack: an NPC soldier's rifle.
//
// `Fire` is called by the AI every frame it wants to shoot: nothing while `Constants`
// `headShotDetect` is set; while reloading it clears `shooting`; while `shooting` it waits
// until `fireRate` seconds have passed since `shootStartTime`; otherwise it fires one shot.
// `FireOneShot` casts a ray from the muzzle (or the eyes) toward the player's chest with a
// random spread of up to `inaccuracy` metres at the target, and hands `damage` to the player's
// FPSPlayer (or to another character's CharacterDamage) it hits, flashes the muzzle and plays
// `firesnd` under the sound rule. After `bulletsPerClip` shots it reloads for `reloadTime`.
#pragma once

#include "engine/audio/audio_service.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

namespace eng {
class Node;
class TypeRegistry;
} // namespace eng

class NPCAttack : public eng::Component {
public:
    std::string firesnd = "auto_rifle_shot";
    float fireFxRandPitch = 0.86f; // lowest random pitch of a shot
    float fireVolume = 0.9f;       // the shot source's volume
    float fireRate = 0.25f;        // seconds between shots
    float shootStartTime = -16;
    bool shooting = false;
    bool doneShooting = true;
    bool reloading = false;
    int bulletsPerClip = 20;
    int bulletsLeft = 20;
    float reloadTime = 2.5f;
    float damage = 4;
    float range = 120;                  // metres
    float inaccuracy = 1.2f;            // metres of spread at the target
    eng::Handle<eng::Node> muzzle;      // where shots start; eye height when unset
    eng::Handle<eng::Node> muzzleFlash; // shown for a moment per shot
    eng::Handle<eng::Node> playerObj;   // found by the name "FPS Player" when unset
    int raymask = -1;                   // layers a shot can hit

    int shotsFired = 0; // run-time, for tests and the overlay

    void Fire();
    void FireOneShot();
    eng::Sequence Reload();

    void on_create() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    eng::Sequence FlashOff();
    eng::SourceId source_;
};

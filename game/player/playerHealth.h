// playerHealth: the health bar of the gameplay screen.
//
// At start it sets the per-level starting health (level indices 12 and 13: 350, 14: 400),
// sizes its slider to the health, and then every frame shows the health, reports a lost
// mission once when the bar reaches 0, and grants a one-time +50 top-up when the bar falls
// to 25 or less — but only to a living player: a hit that killed the player is never undone
// by the top-up (alive means hit points >= 1, as everywhere in the rig).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class FPSPlayer;
namespace eng {
class Slider;
class TypeRegistry;
} // namespace eng

class playerHealth : public eng::Component {
public:
    static eng::Handle<playerHealth> instance;

    eng::Handle<FPSPlayer> player;
    eng::Handle<eng::Slider> healthSlider;
    bool fail = false;
    bool once = false;

    void on_start() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);
};

/*
 * Mirrors the player's hit points into a slider each update and reacts to the value read back from
 * it: game over at zero, a single top-up when low.
 */
#include "game/player/playerHealth.h"

#include "engine/core/engine.h"
#include "engine/ui/slider.h"
#include "game/player/FPSPlayer.h"
#include "game/player/ScreenHooks.h"
#include "game/state/constants.h"

eng::Handle<playerHealth> playerHealth::instance;

void playerHealth::on_start() {
    instance = this;
    FPSPlayer* p = player.get();
    if (!p) p = FPSPlayer::instance.get();
    player = p;
    if (p) {
        const int level = Constants::levelSelected;
        if (level == 12 || level == 13)
            p->hitPoints = 350;
        else if (level == 14)
            p->hitPoints = 400;
    }
    if (auto* own = get_component<eng::Slider>()) healthSlider = own;
    // Must follow the level's hit points above, so that the bar's full length matches the starting
    // health.
    if (eng::Slider* s = healthSlider.get(); s && p) s->set_max_value(p->hitPoints);
}

void playerHealth::on_destroy() {
    if (instance.get() == this) instance.reset();
}

void playerHealth::on_update() {
    FPSPlayer* p = player.get();
    eng::Slider* s = healthSlider.get();
    if (!p || !s) return;
    s->set_value(p->hitPoints);
    // fail latches, so game over is raised once although the value stays at zero.
    if (!fail && s->value() <= 0) {
        fail = true;
        screen::game_over();
    }
    // The top-up helps a living player once; a hit that killed is final.
    if (s->value() <= 25 && !once && p->alive()) {
        once = true;
        // At 20 points the player goes to 70; the slider shows it on the next update.
        p->hitPoints += 50;
        engine().set_time_scale(1);
    }
}

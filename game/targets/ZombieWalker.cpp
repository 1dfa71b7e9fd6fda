/*
 * Steers a zombie through a small state machine: wait, walk or run, attack, stagger. Each update
 * first deals with the timed states, then measures the ground distance to goal(), which is a route
 * point until leg_ passes the last one and the player after that. That distance decides between
 * attacking and moving, and the AI component does the actual travel. blow_ times both the stagger
 * and the gap between blows, so entering either state must set it anew.
 */
#include "game/targets/ZombieWalker.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "game/player/FPSPlayer.h"
#include "game/targets/AI.h"
#include "game/targets/CharacterDamage.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kStaggerTime = 0.45f; // seconds a body hit holds a zombie back
constexpr float kPointReached = 0.8f; // metres from a route point that count as there
} // namespace

void ZombieWalker::on_start() {
    if (!agent) agent = get_component<AI>();
    if (AI* a = agent.get()) {
        a->soldierBrain = false;
    } else {
        eng::log_error("ZombieWalker '", node()->path(), "': no AI to walk with; it stands still");
    }
    state_ = State::Waiting;
    clock_ = 0;
    leg_ = 0;
    play("idle");
}

void ZombieWalker::play(const char* clip) {
    eng::Animation* a = anim.get();
    // Requests for the clip already playing are dropped, so on_update can call this each frame
    // without restarting the fade.
    if (!a || playing_ == clip) return;
    playing_ = clip;
    a->cross_fade(clip, 0.2f);
}

eng::Vec3 ZombieWalker::goal() const {
    if (leg_ < route.size()) return route[leg_];
    if (FPSPlayer* p = FPSPlayer::instance.get()) return p->node()->position();
    return node()->position();
}

void ZombieWalker::Stagger() {
    if (state_ == State::Waiting) clock_ = delay; // a shot wakes it
    if (AI* a = agent.get()) a->StopMoving();
    state_ = State::Staggering;
    blow_ = kStaggerTime;
    // Forgetting the current clip lets a second hit during a stagger start "hit" again; play would
    // otherwise ignore it.
    playing_.clear();
    play("hit");
}

void ZombieWalker::on_update() {
    const float dt = time().delta;
    if (dt <= 0) return;
    if (auto* life = node()->get_component<CharacterDamage>(); life && life->is_dead()) return;
    eng::Node* self = node();
    FPSPlayer* player = FPSPlayer::instance.get();

    if (state_ == State::Waiting) {
        clock_ += dt;
        if (clock_ < delay) return;
        state_ = State::Walking;
    }
    if (state_ == State::Staggering) {
        blow_ -= dt;
        if (blow_ > 0) return;
        state_ = State::Walking;
    }

    const eng::Vec3 at = self->position();
    eng::Vec3 to = goal() - at;
    to.y = 0;
    float dist = glm::length(to);
    // Several close points can be passed in one frame; after the last, goal() turns to the player
    // and the loop ends.
    while (leg_ < route.size() && dist < kPointReached) {
        ++leg_;
        to = goal() - at;
        to.y = 0;
        dist = glm::length(to);
    }
    const bool onRoute = leg_ < route.size();
    float toPlayer = dist;
    if (onRoute && player) {
        eng::Vec3 d = player->node()->position() - at;
        d.y = 0;
        toPlayer = glm::length(d);
    }

    AI* legs = agent.get();
    if (!onRoute && dist <= reach) {
        if (state_ != State::Attacking) {
            state_ = State::Attacking;
            // With attackEvery at 1.2 this is 0.6 s. A stagger leaves the Attacking state, so the
            // wind-up starts over afterwards.
            blow_ = attackEvery * 0.5f; // the first blow lands after the arms are up
            if (legs) legs->StopMoving();
        }
        if (dist > 0.001f) self->look_at(at + to);
        play("attack");
        blow_ -= dt;
        if (blow_ <= 0) {
            // Adding rather than assigning keeps the overshoot: from -0.02 the next wait is 1.18
            // s, so the rhythm does not drift.
            blow_ += attackEvery;
            if (player && player->alive()) player->ApplyDamage(damage, self, true);
        }
    } else {
        state_ = toPlayer < runDistance ? State::Running : State::Walking;
        play(state_ == State::Running ? "run" : "shamble");
        // The length test guards the division by dist below. With reach 3.4 and the player 10 m
        // off, the travel point lies 6.94 m ahead, which leaves 3.06 m, inside reach.
        if (legs && dist > 0.001f) {
            // Toward the next route point, or to just within reach of the player.
            const float go = onRoute ? dist : std::max(0.0f, dist - reach * 0.9f);
            legs->SetRunning(state_ == State::Running);
            legs->TravelToPoint(at + to / dist * go);
        }
    }
}

void ZombieWalker::register_type(eng::TypeRegistry& reg) {
    reg.add<ZombieWalker>("ZombieWalker")
        .field("anim", &ZombieWalker::anim)
        .field("agent", &ZombieWalker::agent)
        .field("delay", &ZombieWalker::delay)
        .field("runDistance", &ZombieWalker::runDistance)
        .field("reach", &ZombieWalker::reach)
        .field("damage", &ZombieWalker::damage)
        .field("attackEvery", &ZombieWalker::attackEvery);
}

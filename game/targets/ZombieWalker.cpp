#include "game/targets/ZombieWalker.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "game/player/FPSPlayer.h"
#include "game/targets/CharacterDamage.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kStaggerTime = 0.45f; // seconds a body hit holds a zombie back
constexpr float kTurnRate = 4.0f;     // how fast it turns toward where it goes (per second)
constexpr float kPointReached = 0.8f; // metres from a route point that count as there
} // namespace

void ZombieWalker::on_start() {
    state_ = State::Waiting;
    clock_ = 0;
    leg_ = 0;
    play("idle");
}

void ZombieWalker::play(const char* clip) {
    eng::Animation* a = anim.get();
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
    state_ = State::Staggering;
    blow_ = kStaggerTime;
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

    if (!onRoute && dist <= reach) {
        if (state_ != State::Attacking) {
            state_ = State::Attacking;
            blow_ = attackEvery * 0.5f; // the first blow lands after the arms are up
        }
        play("attack");
        blow_ -= dt;
        if (blow_ <= 0) {
            blow_ += attackEvery;
            if (player && player->alive()) player->ApplyDamage(damage, self, true);
        }
    } else {
        state_ = toPlayer < runDistance ? State::Running : State::Walking;
        play(state_ == State::Running ? "run" : "shamble");
        const float step = (state_ == State::Running ? runSpeed : speed) * dt;
        if (dist > 0.001f) {
            const eng::Vec3 dir = to / dist;
            float move = std::min(step, onRoute ? dist : std::max(0.0f, dist - reach * 0.9f));
            self->set_position(at + dir * move);
        }
    }
    if (dist > 0.001f) {
        const eng::Quat want = eng::look_rotation(glm::normalize(to));
        self->set_rotation(glm::slerp(self->rotation(), want, std::min(1.0f, kTurnRate * dt)));
    }
}

void ZombieWalker::register_type(eng::TypeRegistry& reg) {
    reg.add<ZombieWalker>("ZombieWalker")
        .field("anim", &ZombieWalker::anim)
        .field("delay", &ZombieWalker::delay)
        .field("speed", &ZombieWalker::speed)
        .field("runSpeed", &ZombieWalker::runSpeed)
        .field("runDistance", &ZombieWalker::runDistance)
        .field("reach", &ZombieWalker::reach)
        .field("damage", &ZombieWalker::damage)
        .field("attackEvery", &ZombieWalker::attackEvery);
}

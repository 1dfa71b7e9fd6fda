/*
 * Drives one captive through a one-way chain of states: Held, Rising, Running, Escaped, with Shot
 * reachable from the first three. The frame update watches for the last guard to fall, a delayed
 * call then starts the run, the PathFollower moves him and a trigger volume ends it. `state_` is
 * checked before each change, so a late call or a second hit has no effect. An escape is reported
 * to the level handler or the mission link, a hit by the player to the mission screen.
 */
#include "game/mission/Prisoner.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/sdk/path_follower.h"
#include "game/mission/LevelHandler.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/TriggerHandler.h"
#include "game/targets/mission_link.h"
#include "game/targets/target_state.h"

namespace {

// His body collider's height once he stands (metres, head included; its foot stays on the
// ground). Kneeling, the prefab's shorter one holds.
constexpr float kStandingHeight = 1.85f;

} // namespace

// Unset and destroyed guards count as down, so a prisoner with an empty list gets up on his first
// update.
bool Prisoner::guarded() const {
    for (const eng::Handle<eng::Node>& h : guards) {
        eng::Node* guard = h.get();
        if (guard && !guard->destroying() && !target_state::is_down(guard)) return true;
    }
    return false;
}

// A missing animation or clip leaves the pose as it is. The states run on timers and triggers,
// never on a clip's end, so he still gets up and runs.
void Prisoner::Play(const char* clip) {
    if (eng::Animation* a = anim.get(); a && a->has_clip(clip)) a->cross_fade(clip, 0.2f);
}

void Prisoner::on_start() {
    // The route is run only once he is free.
    if (auto* route = get_component<eng::PathFollower>()) route->set_enabled(false);
    Play("kneel");
}

void Prisoner::on_update() {
    // Guards matter only while he is Held: one who appears later does not send him back to his
    // knees.
    if (state_ != State::Held || guarded()) return;
    state_ = State::Rising;
    eng::log_info("prisoner '", node()->path(), "': his guards are down, he runs for it");
    Play("rise");
    // The call is named so that `OnShot` can cancel it if he is hit while getting up.
    call_later("Run", riseTime, [this] { Run(); });
}

void Prisoner::Run() {
    if (state_ != State::Rising) return;
    state_ = State::Running;
    if (auto* body = get_component<eng::CapsuleCollider>()) {
        body->height = kStandingHeight;
        // The capsule is measured from its centre, so half the height, 0.925 m, makes it span 0 to
        // 1.85 m above his origin.
        body->center = {0, kStandingHeight / 2, 0};
    }
    Play("run");
    auto* route = get_component<eng::PathFollower>();
    if (!route) {
        eng::log_error("prisoner '", node()->path(), "' has no route to run; he stays");
        return;
    }
    route->speed = runSpeed;
    route->set_enabled(true); // starts the move from the route's first point
}

void Prisoner::on_trigger_enter(eng::Collider& other) {
    // The state check keeps a volume that touches him while he kneels or rises from counting as an
    // escape.
    if (state_ == State::Running && other.node()->compare_tag("Escape")) Escape();
}

void Prisoner::Escape() {
    state_ = State::Escaped;
    if (auto* route = get_component<eng::PathFollower>()) route->stop();
    Play("stand");
    eng::log_info("prisoner '", node()->path(), "' escaped");
    if (LevelHandler* level = LevelHandler::instance.get())
        level->PrisonerEscape();
    else
        mission_link::count_kill(); // a scene without a level handler still counts him
    if (auto* player = engine().find_component<TriggerHandler>()) {
        player->start_sequence("DeactivatePrisoner", player->DeactivatePrisoner(node()));
    } else {
        // He may be destroyed within the two seconds, so the delayed step holds a handle and looks
        // him up again.
        eng::Handle<eng::Node> self = node();
        call_later("DeactivatePrisoner", 2.0, [self] {
            if (eng::Node* n = self.get()) n->set_active(false);
        });
    }
}

void Prisoner::OnShot(const ShotHit&) {
    if (state_ == State::Escaped || state_ == State::Shot) return;
    SceneUIManager* screen = SceneUIManager::instance.get();
    if (screen && screen->outcome() != SceneUIManager::Outcome::None) return; // it is over
    state_ = State::Shot;
    // Stops a run still waiting on the rise timer; the route and the body collider are then
    // switched off so that he stays where he fell.
    cancel_delayed("Run");
    if (auto* route = get_component<eng::PathFollower>()) route->stop();
    if (auto* body = get_component<eng::CapsuleCollider>()) body->set_enabled(false);
    Play("down");
    eng::log_info("prisoner '", node()->path(), "' was shot by the player");
    if (screen) screen->MissionFailed(kShotMessage);
}

void Prisoner::register_type(eng::TypeRegistry& reg) {
    reg.add<Prisoner>("Prisoner")
        .field("guards", &Prisoner::guards)
        .field("anim", &Prisoner::anim)
        .field("riseTime", &Prisoner::riseTime)
        .field("runSpeed", &Prisoner::runSpeed);
}

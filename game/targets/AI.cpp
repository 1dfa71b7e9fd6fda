/*
 * Steers an NPC in two stages per frame: Think chooses a destination and a gait, then Move takes
 * one step toward it, so a decision takes effect in the same frame. The two talk through
 * destination_, moving_ and running_; Move clears moving_ on arrival, and Think reads that as
 * "spot reached". Without soldierBrain only Move runs, on whatever destination another component
 * has set. A shared static list holds the registered NPCs from on_create until Unregister.
 */
#include "game/targets/AI.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"
#include "game/state/constants.h"
#include "game/targets/NPCAttack.h"

#include <algorithm>

namespace {
std::vector<eng::Handle<AI>>& npcs() {
    static std::vector<eng::Handle<AI>> list;
    return list;
}
} // namespace

// Drops handles of destroyed NPCs before answering. The result is the live list, not a copy: an
// Unregister during a loop over it erases from the same vector and invalidates the iterators.
const std::vector<eng::Handle<AI>>& AI::registry() {
    auto& list = npcs();
    std::erase_if(list, [](const eng::Handle<AI>& h) { return !h; });
    return list;
}

// The flag makes repeated calls harmless: a death unregisters the NPC early, and on_destroy calls
// this again later.
void AI::Unregister() {
    if (!registered_) return;
    registered_ = false;
    std::erase_if(npcs(), [this](const eng::Handle<AI>& h) { return !h || h.get() == this; });
}

void AI::on_create() {
    eng::log_info("level selected ", Constants::levelSelected);
    if (!playerObj) playerObj = engine().find("FPS Player");
    if (!NPCAttackComponent) NPCAttackComponent = get_component<NPCAttack>();
    npcs().push_back(this);
    registered_ = true;
}

void AI::on_destroy() {
    Unregister();
}

// Called every frame, so a clip that is already playing is left alone; otherwise it would restart
// each time and stay on its first frames.
void AI::Play(const char* clip) {
    if (auto* a = anim.get(); a && a->has_clip(clip) && !a->is_playing(clip)) a->play(clip);
}

void AI::TravelToPoint(eng::Vec3 point) {
    if (Constants::headShotDetect) return;
    destination_ = point;
    moving_ = true;
}

void AI::StopMoving() {
    if (Constants::headShotDetect) return;
    moving_ = false;
}

// Casts from eye height to one metre above the player's position. Without a physics service range
// alone decides; with one, the first thing hit must belong to the player's node tree, or nothing
// may be hit at all.
bool AI::CanSee(eng::Node* player) const {
    const eng::Vec3 eye = node()->position() + eng::Vec3(0, eyeHeight, 0);
    const eng::Vec3 target = player->position() + eng::Vec3(0, 1, 0);
    if (glm::distance(eye, target) > sightRange) return false;
    auto* physics = engine().service<eng::PhysicsSystem>();
    if (!physics) return true;
    auto hit = physics->line_cast(eye, target, static_cast<uint32_t>(sightMask), false);
    return !hit || (hit->node && hit->node->is_descendant_of(player->root()));
}

void AI::on_update() {
    if (soldierBrain) Think();
    Move();
}

void AI::Think() {
    eng::Node* self = node();
    eng::Node* player = playerObj.get();
    sees_player_ = player && CanSee(player);
    if (player && !heard_ && Constants::fired && hearingRange > 0 &&
        glm::distance(self->position(), player->position()) <= hearingRange) {
        // Latched even when the player is in sight, so a shot heard then does not start a chase
        // later. The chase goes to the player's position at this moment and does not follow them.
        heard_ = true;
        if (!sees_player_) {
            chasing_ = true;
            running_ = true;
            TravelToPoint(player->position());
        }
    }
    if (sees_player_) chasing_ = false;
    if (sees_player_) {
        // Uses the soldier's own height, so it turns without tilting toward a player above or
        // below.
        const eng::Vec3 flat{player->position().x, self->position().y, player->position().z};
        self->look_at(flat);
        const float d = glm::distance(self->position(), player->position());
        if (d <= attackRange) {
            StopMoving();
            Play("shoot");
            if (NPCAttack* gun = NPCAttackComponent.get()) gun->Fire();
        } else {
            running_ = true;
            // Renewed each frame while the player is seen. Once sight is lost moving_ stays set,
            // so the soldier still runs to the last seen position before its patrol resumes.
            TravelToPoint(player->position());
        }
    } else if (chasing_) {
        if (!moving_) chasing_ = false; // reached the spot without a sight of the player
    } else if (!moving_ && !waypoints.empty()) {
        running_ = false;
        watch_left_ -= time().delta;
        Play("idle");
        if (watch_left_ <= 0) {
            // Wrapping before use keeps the index valid: with 3 waypoints, 3 becomes 0. An unset
            // waypoint starts no movement, and as the watch time is already spent, the next one is
            // tried on the following frame.
            next_waypoint_ %= waypoints.size();
            if (eng::Node* wp = waypoints[next_waypoint_].get()) TravelToPoint(wp->position());
            ++next_waypoint_;
        }
    }
}

void AI::Move() {
    eng::Node* self = node();
    if (!moving_) return;
    eng::Vec3 to = destination_ - self->position();
    to.y = 0;
    const float left = glm::length(to);
    const float step = (running_ ? runSpeed : walkSpeed) * time().delta;
    // Arrival snaps to the destination, which prevents overshooting and keeps the division by left
    // below away from zero. At 60 frames per second a walk step is 0.025 m, so the 0.05 m floor
    // decides; a run step is about 0.067 m and decides itself.
    if (left <= std::max(step, 0.05f)) {
        self->set_position({destination_.x, self->position().y, destination_.z});
        moving_ = false;
        watch_left_ = watchTime;
        return;
    }
    Play(running_ ? "run" : "walk");
    self->look_at(self->position() + to);
    self->set_position(self->position() + to / left * step);
}

void AI::register_type(eng::TypeRegistry& reg) {
    reg.add<AI>("AI")
        .field("waypoints", &AI::waypoints)
        .field("playerObj", &AI::playerObj)
        .field("NPCAttackComponent", &AI::NPCAttackComponent)
        .field("anim", &AI::anim)
        .field("walkSpeed", &AI::walkSpeed)
        .field("runSpeed", &AI::runSpeed)
        .field("sightRange", &AI::sightRange)
        .field("hearingRange", &AI::hearingRange)
        .field("attackRange", &AI::attackRange)
        .field("watchTime", &AI::watchTime)
        .field("eyeHeight", &AI::eyeHeight)
        .field("sightMask", &AI::sightMask)
        .field("soldierBrain", &AI::soldierBrain)
        .op("StopMoving", &AI::StopMoving);
}

// PhysicsWorld: fixed stepping and trigger pairs.
#include "engine/core/log.h"
#include "engine/physics/internal/world_impl.h"

#include <cmath>

namespace eng {

namespace {

// Collects the solid colliders touching one trigger.
struct TriggerContacts : btCollisionWorld::ContactResultCallback {
    TriggerContacts(const PhysicsWorld::Impl& w, uint32_t trigger)
        : w_(w), trigger_(trigger), object_(w.colliders[trigger].object.get()),
          row_(w.desc.layers.rows[size_t(w.colliders[trigger].layer)]) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Triggers are not paired with each other. An object that passes can still hold several
        // colliders, so colliders_interact settles the exact pair later.
        if (w_.object_is_trigger(o)) return false;
        return (w_.object_layer_bits(o) & row_) != 0;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool first_is_trigger = w0->getCollisionObject() == object_;
        const btCollisionObject* other =
            first_is_trigger ? w1->getCollisionObject() : w0->getCollisionObject();
        int child = first_is_trigger ? index1 : index0;
        uint32_t ci = w_.collider_of(other, child);
        if (ci != kNoIndex && w_.colliders_interact(trigger_, ci)) found.insert(ci);
        return 0;
    }

    std::set<uint32_t> found;

private:
    const PhysicsWorld::Impl& w_;
    uint32_t trigger_;
    const btCollisionObject* object_;
    uint32_t row_;
};

} // namespace

// Rebuilds the full set of touching pairs and compares it with the set from the previous update: a
// pair in the old set alone is an exit, in the new alone an enter, in both a stay.
void PhysicsWorld::Impl::update_triggers() {
    std::map<PairKey, PairInfo> now;
    for (uint32_t ti = 0; ti < colliders.size(); ++ti) {
        const ColliderRec& t = colliders[ti];
        if (!t.alive || !t.enabled || !t.is_trigger || t.placement != Placement::Standalone)
            continue;
        TriggerContacts cb(*this, ti);
        world->contactTest(t.object.get(), cb);
        for (uint32_t oi : cb.found) {
            const ColliderRec& o = colliders[oi];
            // Generations are part of the key, so a reused slot counts as a new pair: index 5
            // going from generation 1 to 2 gives an exit and an enter rather than a stay.
            now[PairKey{ti, t.generation, oi, o.generation}] = PairInfo{t.user, o.user};
        }
    }
    // Exits first (a collider leaving one volume for the next sees exit, then enter), then
    // enters and stays, each in id order so runs repeat exactly.
    auto emit = [&](TriggerPhase phase, const PairKey& k, const PairInfo& info) {
        events.push_back({phase,
                          {k.trigger_index, k.trigger_gen},
                          {k.other_index, k.other_gen},
                          info.trigger_user,
                          info.other_user});
    };
    // Uses the info stored when the pair was last seen, so user values are reported even if the
    // collider has since gone.
    for (const auto& [k, info] : overlaps)
        if (!now.count(k)) emit(TriggerPhase::Exit, k, info);
    for (const auto& [k, info] : now)
        emit(overlaps.count(k) ? TriggerPhase::Stay : TriggerPhase::Enter, k, info);
    // Must come last, since both loops above compare against the old set.
    overlaps = std::move(now);
}

int PhysicsWorld::step(float dt_seconds) {
    Impl& w = *impl_;
    // Cleared before the check, so a refused call or one too short for a step leaves no events
    // behind.
    w.events.clear();
    if (!std::isfinite(dt_seconds) || dt_seconds < 0) {
        log_warn("physics: refused step of ", dt_seconds, " s");
        return 0;
    }
    // With a fixed step of 0.02 s, a 0.05 s frame runs two steps and carries 0.01 s over to the
    // next call.
    w.accumulator += dt_seconds;
    double fixed = w.desc.fixed_delta;
    int n = 0;
    // A hair of tolerance so 0.02 s frames give one step each despite float rounding.
    while (w.accumulator + 1e-9 >= fixed && n < w.desc.max_steps_per_frame) {
        w.accumulator -= fixed;
        // step_fixed clears the event list, so events from earlier steps of this frame are set
        // aside and put back in front.
        std::vector<TriggerEvent> kept = std::move(w.events);
        step_fixed();
        kept.insert(kept.end(), w.events.begin(), w.events.end());
        w.events = std::move(kept);
        ++n;
    }
    // A slow frame does not leave a backlog that would make the next ones slow too.
    if (w.accumulator >= fixed) w.accumulator = std::fmod(w.accumulator, fixed);
    // The tolerance lets a step start up to 1e-9 s early, which can leave the accumulator slightly
    // below zero.
    if (w.accumulator < 0) w.accumulator = 0;
    return n;
}

void PhysicsWorld::step_fixed() {
    Impl& w = *impl_;
    w.events.clear();
    float dt = w.desc.fixed_delta;
    // Zero substeps makes Bullet advance by dt in one go without its own accumulator, as step()
    // already does that job.
    w.world->stepSimulation(dt, 0, dt);
    for (auto& b : w.bodies) {
        if (!b.alive) continue;
        if (!b.kinematic) {
            btVector3 av = b.rb->getAngularVelocity();
            float len = av.length();
            if (len > b.max_angular_velocity && len > 0)
                b.rb->setAngularVelocity(av * (b.max_angular_velocity / len));
        }
        if (b.colliders.size() != b.children.size()) w.sync_attached_standalone(b);
    }
    w.update_triggers();
    ++w.steps;
}

const std::vector<TriggerEvent>& PhysicsWorld::trigger_events() const {
    return impl_->events;
}
uint64_t PhysicsWorld::step_count() const {
    return impl_->steps;
}

// Reads the pairs of the latest update, so even one that entered just then is reported as Stay.
// The id may be on either side.
std::vector<TriggerEvent> PhysicsWorld::trigger_pairs(ColliderId id) const {
    std::vector<TriggerEvent> out;
    for (const auto& [k, info] : impl_->overlaps) {
        ColliderId t{k.trigger_index, k.trigger_gen}, o{k.other_index, k.other_gen};
        if (t == id || o == id)
            out.push_back({TriggerPhase::Stay, t, o, info.trigger_user, info.other_user});
    }
    return out;
}

} // namespace eng

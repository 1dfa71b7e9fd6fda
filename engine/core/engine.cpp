/*
 * Runs the game frame by frame and owns what lives in it: two scenes of nodes, the component hook
 * lists, timed sequences, delayed calls and pending scene loads. A component enters the hook lists
 * when it is created in a live, active hierarchy, starts before its first update, and leaves them
 * when torn down. Destruction and scene changes asked for during a frame are queued and carried
 * out near its end. A counter holds back creation hooks while a subtree is being built, and
 * handles guard most walks in which a hook may destroy what comes next. The hook lists hold raw
 * pointers, so they are compacted before component memory is freed.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <unordered_map>

namespace eng {

// One started sequence. The coroutine's promise points at `state`, so an entry must keep its
// address while the list grows; that is why each has its own allocation. `cancelled` only marks it
// for the next sweep, since a coroutine cannot be freed while it is running.
struct Engine::SeqEntry {
    ObjectId owner;
    std::string name;
    Sequence root;
    SequenceState state;
    bool running = false;
    bool cancelled = false;
};

// Shared between the engine and a worker thread. The worker writes `error`, and the engine reads
// it only after the result is ready, so no lock is needed.
struct AsyncPrepare {
    std::future<std::shared_ptr<const void>> result;
    std::string error;
};

Engine::Engine(EngineDesc desc) : desc_(desc), random_(desc.seed) {
    time_.fixed_delta = desc.fixed_delta;
    // Done before any frame runs, so later wall-time readings grow by exactly the frame deltas.
    if (desc.clock_follows_frames) clock_.stop_at_now();
    persistent_ = std::make_unique<Scene>(*this, "Persistent");
    persistent_->live_ = true;
    scene_ = std::make_unique<Scene>(*this, "Empty");
    scene_->live_ = true;
}

Engine::~Engine() {
    in_teardown_ = true;
    // The workers use the content source and write into these entries through plain pointers, so
    // they must finish before the entries go.
    for (auto& a : async_loads_)
        if (a.prepare && a.prepare->result.valid()) a.prepare->result.wait();
    async_loads_.clear();
    for (Scene* s : {scene_.get(), persistent_.get()}) {
        // The last root is looked up anew each time because on_destroy hooks may add or remove
        // roots. Subsystems and services still exist here, so those hooks can use them.
        while (!s->roots_.empty())
            destroy_now(*s->roots_.back());
    }
    sequences_.clear();
    delayed_.clear();
    scene_.reset();
    persistent_.reset();
    subsystems_.clear();
    // The map lets go of its references first. The order list then drops the engine's remaining
    // ones from the back, so services are released in the reverse of their installation.
    services_.clear();
    while (!service_order_.empty())
        service_order_.pop_back();
}

void Engine::set_time_scale(float scale) {
    // Zero is accepted and freezes scaled time: delta becomes 0, while unscaled time runs on.
    if (!std::isfinite(scale) || scale < 0) {
        log_warn("time scale ", scale, " refused");
        return;
    }
    time_.time_scale = scale;
}

void Engine::install(std::type_index type, void* ptr, std::shared_ptr<void> owner, Subsystem* sub) {
    if (services_.count(type)) log_warn("service installed twice; the later one wins");
    services_[type] = {ptr, owner};
    // A replaced service also keeps its place here, so it lives until the engine shuts down and
    // pointers handed out earlier stay valid.
    service_order_.push_back(std::move(owner));
    if (sub) subsystems_.push_back(sub);
}

// ---------------------------------------------------------------- lifecycle

void Engine::component_attached(Component& c) {
    Node* n = c.node();
    // While something is being built, creation waits: on_create must not run before fields,
    // references and position are set. bring_live makes up for it afterwards.
    if (building_ == 0 && n->scene()->live() && n->active_in_hierarchy()) create_component(c);
}

void Engine::create_component(Component& c) {
    if (c.created_ || c.destroyed_) return;
    // Set before the hook, so a nested bring_live or activation change cannot create the component
    // twice. It joins the lists here, but run_hook passes over it until it is both active and
    // started.
    c.created_ = true;
    updaters_.push_back(&c);
    late_updaters_.push_back(&c);
    physics_steppers_.push_back(&c);
    pending_start_.emplace_back(&c);
    Handle<Component> h(&c);
    c.on_create();
    // on_create may have destroyed the component; the handle tells without touching freed memory.
    if (h) refresh_component_activity(c);
}

void Engine::refresh_component_activity(Component& c) {
    const bool now = c.created_ && c.is_active_and_enabled();
    if (now == c.was_active()) return;
    // The flag changes before the hook runs, so nested changes compare with the new state. If
    // on_activate calls set_enabled(false), the nested call sees active turning to inactive and
    // runs on_deactivate at once.
    c.set_was_active(now);
    if (now)
        c.on_activate();
    else
        c.on_deactivate();
}

// Creates or refreshes components from the given node downwards, a parent's before its children's.
// Nothing happens below an inactive node; its subtree waits for its own activation.
void Engine::bring_live(Node& node) {
    if (!node.active_in_hierarchy() || node.destroying()) return;
    Handle<Node> keep(&node);
    // By index, with the size read each round, because a hook may add components to this node and
    // so move the vector's storage.
    for (size_t i = 0; i < node.components_.size(); ++i) {
        Component& c = *node.components_[i];
        if (!c.created_)
            create_component(c);
        else
            refresh_component_activity(c);
        if (!keep) return;
    }
    // A copy of the child list, since hooks may add, move or destroy children. A child that has
    // since moved to another parent is skipped below.
    std::vector<Handle<Node>> children;
    for (const auto& c : node.children_)
        children.emplace_back(c.get());
    for (Handle<Node>& h : children)
        if (Node* c = h.get(); c && c->parent() == &node) bring_live(*c);
}

void Engine::activation_changed(Node& node) {
    if (!node.scene()->live() || building_ > 0) return;
    // The whole subtree is noted before any hook runs, because hooks may reshape it. Each node's
    // state is read again at its turn, so a change made by an earlier hook counts.
    std::vector<Handle<Node>> nodes;
    node.visit(true, [&](const Node& n) {
        nodes.emplace_back(const_cast<Node*>(&n));
        return true;
    });
    for (Handle<Node>& h : nodes) {
        Node* n = h.get();
        if (!n) continue;
        for (size_t i = 0; i < n->components_.size(); ++i) {
            Component& c = *n->components_[i];
            if (n->active_in_hierarchy() && !c.created_)
                create_component(c);
            else
                refresh_component_activity(c);
            // Sequences end for good when their node goes inactive and do not resume on
            // reactivation. Disabling just the component leaves them running, as
            // component_enabled_changed does not stop them.
            if (!n->active_in_hierarchy()) stop_sequences(c, {}, true);
        }
    }
}

void Engine::component_enabled_changed(Component& c) {
    if (c.created_) refresh_component_activity(c);
}

void Engine::send_quit() {
    if (quit_sent_) return;
    // Set before the hooks, so an on_quit that asks to quit again does not start a second round.
    quit_sent_ = true;
    std::vector<Handle<Component>> all;
    for_each_node(true, [&](const Node& n) {
        for (const auto& c : n.components())
            if (c->created_) all.emplace_back(c.get());
        return true;
    });
    for (auto& h : all)
        if (Component* c = h.get()) c->on_quit();
}

// ---------------------------------------------------------------- sequences

void Engine::start_sequence(Component& owner, std::string name, Sequence seq) {
    if (!seq) return;
    if (!owner.node() || !owner.node()->active_in_hierarchy() || owner.destroyed_) {
        log_warn("sequence '", name, "' not started: its node '",
                 owner.node() ? owner.node()->name() : std::string("?"), "' is inactive");
        return;
    }
    auto entry = std::make_unique<SeqEntry>();
    SeqEntry& e = *entry;
    e.owner = owner.id();
    e.name = std::move(name);
    e.root = std::move(seq);
    // The state reads time through pointers into time_, so waits see the current frame's values
    // without the engine passing them in.
    e.state.scaled_now = &time_.time;
    e.state.real_now = &time_.unscaled_time;
    e.state.frame_now = &time_.frame_count;
    e.state.leaf = e.root.handle();
    e.root.handle().promise().state = &e.state;
    // Listed before its first run, so the sequence can already be found and stopped by name from
    // its own code.
    sequences_.push_back(std::move(entry));
    resume(e);
    sweep_sequences();
}

void Engine::resume(SeqEntry& e) {
    e.running = true;
    // Counts nested runs: a sequence may start another one, whose sweep must not remove entries
    // while the outer coroutine is still on the stack.
    ++sequence_depth_;
    e.state.kind = WakeKind::Now;
    e.state.leaf.resume();
    --sequence_depth_;
    e.running = false;
    // A finished sequence is marked like a stopped one, so a single sweep removes both kinds.
    if (e.state.done) e.cancelled = true;
}

void Engine::sweep_sequences() {
    // Erasing during the pass in run_sequences would shift its indices, so removal waits until
    // that pass and all nested runs are over.
    if (sequence_depth_ > 0 || iterating_sequences_) return;
    std::erase_if(sequences_, [](const auto& e) { return e->cancelled && !e->running; });
}

void Engine::stop_sequences(const Component& owner, std::string_view name, bool all) {
    // Only marks entries. A sequence that stops itself therefore runs on to its next wait and is
    // not resumed after that.
    for (auto& e : sequences_)
        if (e->owner == owner.id() && (all || e->name == name)) e->cancelled = true;
    sweep_sequences();
}

bool Engine::sequence_running(const Component& owner, std::string_view name) const {
    return std::any_of(sequences_.begin(), sequences_.end(), [&](const auto& e) {
        return e->owner == owner.id() && e->name == name && !e->cancelled && !e->state.done;
    });
}

void Engine::run_sequences() {
    iterating_sequences_ = true;
    // Sequences started during this pass have already run up to their first wait in
    // start_sequence, so they are left for the next frame.
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n && i < sequences_.size(); ++i) {
        SeqEntry& e = *sequences_[i];
        if (e.cancelled || e.state.done) continue;
        const SequenceState& s = e.state;
        bool due = false;
        // Timed and conditional waits also need a later frame than the one in the state. With
        // frame 12 recorded, a wake time already reached still waits for frame 13, so a loop of
        // zero-length waits cannot hang the frame.
        const bool later_frame = time_.frame_count > s.frame;
        switch (s.kind) {
        case WakeKind::Now:
            due = true;
            break;
        case WakeKind::NextFrame:
            due = later_frame;
            break;
        case WakeKind::Time:
            due = later_frame && time_.time >= s.wake_at;
            break;
        case WakeKind::RealTime:
            due = later_frame && time_.unscaled_time >= s.wake_at;
            break;
        case WakeKind::Until:
            due = later_frame && s.predicate && s.predicate();
            break;
        }
        // Checked again because the predicate just called may have stopped this very sequence.
        if (due && !e.cancelled) resume(e);
    }
    iterating_sequences_ = false;
    sweep_sequences();
}

// ---------------------------------------------------------------- delayed calls

void Engine::add_delayed(Component& owner, std::string name, double seconds,
                         std::function<void()> fn, bool real_time) {
    // Infinity is refused as well as NaN: such a call would never come due, or would break the
    // sorting by due time.
    if (!std::isfinite(seconds)) {
        log_warn("delayed call '", name, "' refused: delay is not a number");
        return;
    }
    Delayed d;
    d.owner = owner.id();
    d.name = std::move(name);
    d.real_time = real_time;
    // A negative delay counts as zero. A zero-delay call added in on_update runs later in the same
    // frame; one added by another delayed call runs in the next, because run_delayed has already
    // picked its batch.
    d.due = (real_time ? time_.unscaled_time : time_.time) + std::max(0.0, seconds);
    d.order = ++delayed_order_;
    d.fn = std::move(fn);
    delayed_.push_back(std::move(d));
}

void Engine::cancel_delayed(const Component& owner, std::string_view name, bool all) {
    std::erase_if(delayed_, [&](const Delayed& d) {
        return d.owner == owner.id() && (all || d.name == name);
    });
}

bool Engine::has_delayed(const Component& owner, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(),
                       [&](const Delayed& d) { return d.owner == owner.id() && d.name == name; });
}

void Engine::run_delayed() {
    // Due calls are moved out before any of them runs, since a callback may add or cancel calls
    // and so change delayed_.
    std::vector<Delayed> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        const double now = it->real_time ? time_.unscaled_time : time_.time;
        if (now >= it->due) {
            due.push_back(std::move(*it));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        // Equal due times fall back to the order of adding. Entries (due 2.0, order 5), (1.5, 9)
        // and (2.0, 3) run as 9, 3, 5.
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Delayed& d : due) {
        if (d.destroy_node) {
            // Delayed node destruction shares this list. It merely queues the node here, and
            // run_destroys removes it later in the frame. An id that no longer resolves means the
            // node is already gone.
            if (Object* o = detail::resolve_object(d.destroy_node)) destroy(static_cast<Node*>(o));
            continue;
        }
        Object* o = detail::resolve_object(d.owner);
        // An earlier callback in this batch may have destroyed the owner. Its calls were already
        // moved out of delayed_, where tear_down looks for them, so the check is needed here.
        if (!o || static_cast<Component*>(o)->destroyed_) continue;
        d.fn();
    }
}

// ---------------------------------------------------------------- frame

// One frame hook over its list. Components added meanwhile wait for the next pass; those whose
// type turned out to have no such hook leave the list for good.
template <uint8_t kNoHook, void (Component::*Hook)()>
void Engine::run_hook(std::vector<Component*>& list) {
    constexpr uint8_t kReady = Component::kActive | Component::kStarted;
    const size_t n = list.size();
    bool idle = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // One compare tests three things: active, started and not known to lack the hook. For
        // updates the mask is 1 | 2 | 4 = 7 and the wanted value 3, so flags of 1 (not started) or
        // 7 (no hook) are skipped.
        if ((c->flags_ & (kReady | kNoHook)) == kReady) {
            (c->*Hook)();
            idle |= (c->flags_ & kNoHook) != 0;
        }
    }
    // Removed after the loop so that indices hold during it. The base hook sets this bit, so an
    // override that calls the base version also drops its component from the list.
    if (idle) std::erase_if(list, [](Component* c) { return (c->flags_ & kNoHook) != 0; });
}

void Engine::frame(double real_dt) {
    if (!std::isfinite(real_dt) || real_dt < 0) real_dt = 0;
    // A long stall is cut to max_delta, for unscaled time too, so game time falls behind real time
    // instead of jumping.
    time_.unscaled_delta = static_cast<float>(std::min<double>(real_dt, time_.max_delta));
    time_.unscaled_time += time_.unscaled_delta;
    time_.delta = time_.unscaled_delta * time_.time_scale;
    time_.time += time_.delta;
    // A running average with one fifth weight on the new frame: 0.016 followed by a delta of 0.026
    // gives 0.018. The first frame has no average to build on and uses its own delta.
    time_.smooth_delta =
        time_.frame_count == 0 ? time_.delta : time_.smooth_delta * 0.8f + time_.delta * 0.2f;
    ++time_.frame_count;
    if (desc_.clock_follows_frames) clock_.advance(time_.unscaled_delta);

    for (Subsystem* s : subsystems_)
        s->begin_frame(*this);
    poll_async_loads();
    // Physics comes before starts, so a component started in this frame gets its first physics
    // step in a later one.
    run_fixed_steps();
    run_starts();
    run_hook<Component::kNoUpdate, &Component::on_update>(updaters_);
    run_sequences();
    run_delayed();
    // Animation sits between the two update passes, so on_late_update sees the poses of this
    // frame.
    for (Subsystem* s : subsystems_)
        s->animate(*this, time_.delta);
    run_hook<Component::kNoLateUpdate, &Component::on_late_update>(late_updaters_);
    // No per-frame hook loop is running any more, so nodes can be freed and the scene swapped
    // without pulling memory from under one.
    run_destroys();
    run_scene_requests();
    for (Subsystem* s : subsystems_)
        s->end_frame(*this);
}

void Engine::run_fixed_steps() {
    fixed_accumulator_ += time_.delta;
    const double step = time_.fixed_delta;
    // The small addition counts a step that rounding left a hair short of whole. With a step of
    // 0.02, an accumulated 0.05 runs two steps and carries about 0.01 over.
    int steps = static_cast<int>(std::floor(fixed_accumulator_ / step + 1e-9));
    if (steps > desc_.max_fixed_steps) {
        // With a limit of 5 and a step of 0.02, an accumulated 0.3 runs 5 steps instead of 15 and
        // the other 0.2 seconds are lost.
        steps = desc_.max_fixed_steps;
        fixed_accumulator_ = steps * step; // drop the backlog instead of spiralling
    }
    if (steps <= 0) return;
    fixed_accumulator_ -= steps * step;
    const float saved = time_.delta;
    time_.in_fixed_step = true;
    // During the steps, delta reads as the step length, so shared code works in both kinds of
    // hook. The frame's own delta is put back below.
    time_.delta = time_.fixed_delta;
    for (int s = 0; s < steps; ++s) {
        run_hook<Component::kNoPhysicsStep, &Component::on_physics_step>(physics_steppers_);
        for (Subsystem* sub : subsystems_)
            sub->fixed_step(*this, time_.fixed_delta);
    }
    time_.in_fixed_step = false;
    time_.delta = saved;
}

void Engine::run_starts() {
    std::vector<Handle<Component>> list;
    // Components created by an on_start go into the emptied list and start in the next frame.
    list.swap(pending_start_);
    std::vector<Handle<Component>> keep;
    for (Handle<Component>& h : list) {
        Component* c = h.get();
        if (!c || c->started() || c->destroyed_) continue;
        if (c->is_active_and_enabled()) {
            c->flags_ |= Component::kStarted;
            c->on_start();
        } else {
            // Inactive or disabled components stay pending, however many frames it takes, until
            // they first become active.
            keep.push_back(h);
        }
    }
    pending_start_.insert(pending_start_.end(), keep.begin(), keep.end());
}

// ---------------------------------------------------------------- destruction

void Engine::destroy(Node* node, double delay_seconds) {
    if (!node || node->destroying_) return;
    // A delayed node is not marked yet: it stays findable and can still be destroyed sooner. The
    // delay is in scaled time, so it stands still at a time scale of zero.
    if (delay_seconds > 0) {
        Delayed d;
        d.destroy_node = node->id();
        d.due = time_.time + delay_seconds;
        d.order = ++delayed_order_;
        delayed_.push_back(std::move(d));
        return;
    }
    // The mark takes effect at once for tag searches and copies, but the node's components keep
    // getting their hooks until run_destroys.
    node->destroying_ = true;
    destroy_queue_.emplace_back(node);
}

void Engine::destroy(Component* c) {
    if (!c || c->destroyed_) return;
    // Queuing a component twice does no harm: the first entry frees it, and the second handle then
    // resolves to null.
    destroy_components_.emplace_back(c);
}

void Engine::release_node_tree(Node& node) {
    // Runs the ending hooks of a whole subtree while its nodes are still allocated, so an
    // on_destroy can reach relatives. Freeing them is left to the caller.
    std::vector<Handle<Node>> nodes;
    node.visit(true, [&](const Node& n) {
        nodes.emplace_back(const_cast<Node*>(&n));
        return true;
    });
    for (Handle<Node>& h : nodes) {
        Node* n = h.get();
        if (!n) continue;
        n->destroying_ = true;
        for (size_t i = 0; i < n->components_.size(); ++i)
            tear_down(*n->components_[i]);
    }
}

void Engine::tear_down(Component& c) {
    if (c.destroyed_) return;
    // Hooks come in pairs: on_deactivate runs only after a reported on_activate, and on_destroy
    // only for a component that had on_create.
    if (c.was_active()) {
        c.set_was_active(false);
        c.on_deactivate();
    }
    if (c.created_) c.on_destroy();
    // After on_destroy, so that sequences and delayed calls started by that hook are ended too.
    stop_sequences(c, {}, true);
    cancel_delayed(c, {}, true);
    c.destroyed_ = true;
    lists_dirty_ = true;
}

void Engine::destroy_now(Node& node) {
    release_node_tree(node);
    // Must come before the node is freed: the lists hold raw pointers, and compacting reads
    // destroyed_ through them.
    compact_lists();
    Scene* s = node.scene();
    std::unique_ptr<Node> owned = s->take(&node);
    owned.reset();
}

void Engine::destroy_component_now(Component& c) {
    if (c.destroyed_) return;
    tear_down(c);
    compact_lists();
    Node* n = c.node();
    std::erase_if(n->components_, [&](const auto& p) { return p.get() == &c; });
}

void Engine::compact_lists() {
    if (!lists_dirty_) return;
    // Only the three raw-pointer lists need this. pending_start_ holds handles, and run_starts
    // drops the dead ones by itself.
    auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(updaters_, gone);
    std::erase_if(late_updaters_, gone);
    std::erase_if(physics_steppers_, gone);
    lists_dirty_ = false;
}

void Engine::run_destroys() {
    // Hooks may destroy more: loop until both queues are empty.
    while (!destroy_queue_.empty() || !destroy_components_.empty()) {
        std::vector<Handle<Component>> comps;
        // Swapped out so that hooks can queue more without disturbing this walk; the outer loop
        // picks those up.
        comps.swap(destroy_components_);
        for (auto& h : comps)
            if (Component* c = h.get()) destroy_component_now(*c);
        std::vector<Handle<Node>> nodes;
        nodes.swap(destroy_queue_);
        for (auto& h : nodes)
            if (Node* n = h.get()) destroy_now(*n);
    }
}

// ---------------------------------------------------------------- objects

Node* Engine::instantiate(const Node& original, Node* parent) {
    // Copies in two passes: first the nodes, components and fields, with a map from each original
    // to its copy, then the references. One pass would not do, as a field may point to a node that
    // is copied later.
    Scene& target = parent ? *parent->scene() : *scene_;
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    ++building_;
    auto clone = [&](auto& self, const Node& src, Node* into_parent) -> Node* {
        Node* n = target.create_node(src.name(), into_parent);
        n->tag_ = src.tag_;
        n->layer_ = src.layer_;
        n->active_self_ = src.active_self_;
        n->local_position_ = src.local_position_;
        n->local_rotation_ = src.local_rotation_;
        n->local_scale_ = src.local_scale_;
        n->mark_dirty();
        map[&src] = n;
        for (const auto& c : src.components_) {
            // Parts being destroyed are left out. They get no map entry, so a copied reference to
            // one keeps pointing at the original.
            if (c->destroyed_) continue;
            if (!c->type_) {
                log_warn("instantiate: component of '", src.name(),
                         "' is not registered; not copied");
                continue;
            }
            Component* copy = n->add_component(*c->type_);
            for (const FieldInfo& f : c->type_->fields)
                f.copy(c.get(), copy);
            copy->enabled_ = c->enabled_;
            map[c.get()] = copy;
            pairs.emplace_back(c.get(), copy);
        }
        for (const auto& ch : src.children_)
            if (!ch->destroying_) self(self, *ch, n);
        return n;
    };
    Node* root = clone(clone, original, parent);
    root->name_ = original.name() + "(Clone)";
    // References into the copied subtree point at the copies.
    for (auto& [src, dst] : pairs) {
        for (const FieldInfo& f : dst->type_->fields) {
            if (!f.get_ref) continue;
            void* addr = f.address(dst);
            auto remap = [&](void* field) {
                Object* o = f.get_ref(field);
                auto it = o ? map.find(o) : map.end();
                // Say a turret refers to its own barrel and to a player elsewhere: the copy gets
                // the copied barrel, and the player reference stays as it was.
                if (it != map.end()) f.set_ref(field, it->second);
            };
            if (f.type == FieldType::List) {
                for (size_t i = 0, n = f.list_size(addr); i < n; ++i)
                    remap(f.list_at(addr, i));
            } else {
                remap(addr);
            }
        }
    }
    root->refresh_active(parent ? parent->active_in_hierarchy() : true);
    --building_;
    // Only the outermost build brings nodes alive. In a scene that is not live yet, activate_scene
    // does it later.
    if (target.live() && building_ == 0) bring_live(*root);
    return root;
}

Node* Engine::instantiate(const Node& original, Vec3 position, Quat rotation, Node* parent) {
    // The extra level keeps the inner call from bringing the copy alive: it drops the count from 2
    // to 1, not 0. on_create thus sees the final position and rotation.
    ++building_;
    Node* n = instantiate(original, parent);
    n->set_position(position);
    n->set_rotation(rotation);
    --building_;
    if (n->scene()->live() && building_ == 0) bring_live(*n);
    return n;
}

Node* Engine::instantiate(const PrefabRef& prefab, Vec3 position, Quat rotation, Node* parent) {
    if (!content_) {
        log_error("instantiate: no content source for prefab '", prefab.name, "'");
        return nullptr;
    }
    Scene& target = parent ? *parent->scene() : *scene_;
    std::string error;
    ++building_;
    Node* n = content_->build_prefab(prefab.name, target, parent, error);
    if (n) {
        n->set_name(prefab.name + "(Clone)");
        n->set_position(position);
        n->set_rotation(rotation);
        n->refresh_active(parent ? parent->active_in_hierarchy() : true);
    }
    // Lowered before the failure return too; a count stuck above zero would hold back all later
    // component creation.
    --building_;
    if (!n) {
        log_error("instantiate: prefab '", prefab.name, "': ", error);
        return nullptr;
    }
    if (target.live() && building_ == 0) bring_live(*n);
    return n;
}

void Engine::make_persistent(Node* node) {
    if (!node) return;
    // The whole tree moves, so passing a child takes its root and siblings along.
    Node* root = node->root();
    if (root->scene() == persistent_.get()) return;
    std::unique_ptr<Node> owned = root->scene()->take(root);
    persistent_->adopt(std::move(owned), nullptr);
}

// ---------------------------------------------------------------- finding

Node* Engine::find(std::string_view name, bool include_inactive) const {
    // The current scene wins over the persistent one when both hold the name.
    if (Node* n = scene_->find(name, include_inactive)) return n;
    return persistent_->find(name, include_inactive);
}

Node* Engine::find_with_tag(std::string_view tag) const {
    const Node* found = nullptr;
    for_each_node(false, [&](const Node& n) {
        if (n.tag() == tag && !n.destroying()) found = &n;
        // Returning false ends the walk at the first match.
        return found == nullptr;
    });
    return const_cast<Node*>(found);
}

std::vector<Node*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<Node*> out;
    for_each_node(false, [&](const Node& n) {
        if (n.tag() == tag && !n.destroying()) out.push_back(const_cast<Node*>(&n));
        return true;
    });
    return out;
}

// ---------------------------------------------------------------- scenes

Scene& Engine::new_scene(std::string name, int build_index) {
    auto s = std::make_unique<Scene>(*this, std::move(name), build_index);
    // The swap happens inside this call, unlike load_scene, which waits for the end of the frame.
    // Pointers into the old scene are dead on return.
    activate_scene(std::move(s));
    return *scene_;
}

void Engine::activate_scene(std::unique_ptr<Scene> next) {
    std::unique_ptr<Scene> old = std::move(scene_);
    if (old) {
        // All roots are torn down before any is freed, so an on_destroy can still read nodes under
        // other roots.
        for (const auto& r : old->roots_)
            release_node_tree(*r);
        compact_lists();
        old.reset();
    }
    for (Subsystem* s : subsystems_)
        s->scene_unloaded(*this);
    scene_ = std::move(next);
    time_.scene_load_time = time_.time;
    // Live before its roots are, so that nodes an on_create adds to this scene are created at once
    // instead of being passed over.
    scene_->live_ = true;
    // A snapshot: a root may move to the persistent scene (or new roots appear) while the
    // others come alive.
    std::vector<Handle<Node>> roots;
    for (const auto& r : scene_->roots_)
        roots.emplace_back(r.get());
    for (Handle<Node>& h : roots) {
        if (Node* r = h.get()) {
            r->refresh_active(true);
            bring_live(*r);
        }
    }
}

bool Engine::build_named_scene(std::string_view name, std::unique_ptr<Scene>& out,
                               std::string& error) {
    if (!content_) {
        error = "no content source";
        return false;
    }
    std::shared_ptr<const void> prepared = content_->prepare_scene(name, error);
    if (!prepared) return false;
    auto s = std::make_unique<Scene>(*this, std::string(name), content_->scene_index(name));
    if (!content_->build_scene(prepared, *s, error)) return false;
    // Handed over only on full success, so a failed load leaves the current scene untouched.
    out = std::move(s);
    return true;
}

bool Engine::load_scene_now(std::string_view name, std::string* error) {
    std::unique_ptr<Scene> s;
    std::string err;
    if (!build_named_scene(name, s, err)) {
        log_error("scene '", name, "' not loaded: ", err);
        if (error) *error = err;
        return false;
    }
    // Replaces the scene before returning, so a caller that belongs to the old scene is destroyed
    // by then.
    activate_scene(std::move(s));
    return true;
}

bool Engine::load_scene(std::string_view name) {
    if (!content_ || content_->scene_index(name) < 0) {
        log_error("load scene: unknown scene '", name, "'");
        return false;
    }
    // Only a note for run_scene_requests; a second request before then replaces the first.
    requested_scene_ = std::string(name);
    return true;
}

bool Engine::load_scene(int build_index) {
    const std::string name = content_ ? content_->scene_name(build_index) : std::string();
    if (name.empty()) {
        log_error("load scene: no scene with build index ", build_index);
        return false;
    }
    return load_scene(name);
}

void Engine::reload_scene() {
    load_scene(scene_->name());
}

bool Engine::scene_load_pending() const {
    return requested_scene_.has_value() || !async_loads_.empty();
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(std::string_view name) {
    auto op = std::make_shared<SceneLoad>();
    op->name_ = std::string(name);
    // An unknown name still yields an object, already done and failed, so callers can poll it
    // without a null check.
    if (!content_ || content_->scene_index(name) < 0) {
        op->failed_ = true;
        op->done_ = true;
        op->error_ = "unknown scene '" + std::string(name) + "'";
        log_error("load scene: ", op->error_);
        return op;
    }
    auto prep = std::make_shared<AsyncPrepare>();
    ContentSource* content = content_;
    std::string scene_name(name);
    AsyncPrepare* raw = prep.get();
    // The worker only prepares; nodes are built in poll_async_loads on the engine's own thread.
    // Its pointer stays good because the entry is kept until the result has been taken.
    prep->result = std::async(std::launch::async, [content, scene_name, raw] {
        return content->prepare_scene(scene_name, raw->error);
    });
    op->progress_ = 0.1f;
    async_loads_.push_back({op, prep, nullptr});
    return op;
}

void Engine::poll_async_loads() {
    for (PendingAsync& a : async_loads_) {
        // The result can be taken from the future only once, so entries already handled must not
        // get that far again.
        if (a.built || a.op->done_) continue;
        if (desc_.deterministic_loads)
            a.prepare->result.wait();
        else if (a.prepare->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            continue;
        std::shared_ptr<const void> prepared = a.prepare->result.get();
        std::string error = a.prepare->error;
        if (prepared) {
            auto s =
                std::make_unique<Scene>(*this, a.op->name_, content_->scene_index(a.op->name_));
            if (content_->build_scene(prepared, *s, error)) a.built = std::move(s);
        }
        if (!a.built) {
            a.op->failed_ = true;
            a.op->done_ = true;
            a.op->error_ = error;
            log_error("scene '", a.op->name_, "' not loaded: ", error);
        } else {
            // Stays at 0.9 until the caller allows activation; only the swap itself brings it to
            // 1.
            a.op->progress_ = 0.9f;
        }
    }
}

void Engine::run_scene_requests() {
    // While activation is held, requests and built scenes are kept, not dropped.
    if (scene_activation_held()) return;
    // A background load that is built and allowed replaces the scene first; an immediate
    // request made in the same frame follows it.
    for (auto it = async_loads_.begin(); it != async_loads_.end();) {
        if (it->op->done_) {
            it = async_loads_.erase(it);
            continue;
        }
        if (it->built && it->op->allow_activation) {
            // Copied out because erasing the entry would otherwise release the engine's hold on
            // it.
            std::shared_ptr<SceneLoad> op = it->op;
            std::unique_ptr<Scene> s = std::move(it->built);
            async_loads_.erase(it);
            activate_scene(std::move(s));
            op->progress_ = 1.0f;
            op->done_ = true;
            // At most one background scene goes in per frame. Its hooks may also have started new
            // loads, which makes the iterator unusable.
            break;
        }
        ++it;
    }
    if (requested_scene_) {
        const std::string name = *requested_scene_;
        // Cleared before loading, so a request made by a hook of the new scene survives for the
        // next frame.
        requested_scene_.reset();
        load_scene_now(name);
    }
}

} // namespace eng

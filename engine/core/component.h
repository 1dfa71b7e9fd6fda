// Component: behaviour attached to a node.
//
// Public fields hold what scene content sets; operations are public parameterless methods
// (registered by name for buttons and messages). Hooks are all optional:
//
//   on_create        as soon as the component exists in an active hierarchy, before any start
//                    of the scene (for an inactive node: at its first activation)
//   on_start         before the component's first frame
//   on_update        every frame;  on_late_update: after every component's update
//   on_physics_step  every fixed physics step (Time::fixed_delta)
//   on_trigger_enter/stay/exit   physics trigger contacts, with the other collider
//   on_activate / on_deactivate  whenever the component becomes active-and-enabled or stops
//                    being so (node activation, `set_enabled`)
//   on_quit          when the app quits;  on_destroy: just before the component goes away
//
// Inactive nodes and disabled components get no per-frame hooks. Timed sequences and
// delayed calls (below) belong to the component and end with it.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/sequence.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Node;
class Engine;
class Scene;
class Collider; // defined by engine/physics
struct Time;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node* node() const { return node_; }
    Engine& engine() const { return *engine_; }
    const Time& time() const { return *time_; }

    // Components come from a size-class pool so the frame loop walks memory that lies close
    // together, whatever else was allocated between them.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled, on a node that is active in the hierarchy.
    bool is_active_and_enabled() const;
    bool started() const { return flags_ & kStarted; }
    // The registered type, or null for a type that was never registered.
    const TypeInfo* type_info() const { return type_; }

    virtual void on_create() {}
    virtual void on_start() {}
    // The base versions mark the type as having no such hook, and the engine drops the
    // component from that loop.
    virtual void on_update() { flags_ |= kNoUpdate; }
    virtual void on_late_update() { flags_ |= kNoLateUpdate; }
    virtual void on_physics_step() { flags_ |= kNoPhysicsStep; }
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_activate() {}
    virtual void on_deactivate() {}
    virtual void on_quit() {}
    virtual void on_destroy() {}

    // --- timed sequences (see sequence.h) ---
    // Runs `seq` up to its first wait now; the rest follows on later frames. Several sequences
    // may share a name.
    void start_sequence(std::string name, Sequence seq);
    void stop_sequence(std::string_view name); // every running one of that name
    void stop_all_sequences();
    bool is_running(std::string_view name) const;

    // --- delayed calls, on scaled time unless `real_time` ---
    void call_later(std::string name, double seconds, std::function<void()> fn,
                    bool real_time = false);
    void cancel_delayed();                      // all of this component's pending calls
    void cancel_delayed(std::string_view name); // those of one name
    bool is_delayed(std::string_view name) const;

    // --- component lookups on the own node (see Node) ---
    template <class T> T* get_component() const;

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    Engine* engine_ = nullptr;
    const Time* time_ = nullptr; // the engine's, cached: read by nearly every update
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool destroyed_ = false;
    // One byte the frame loops test with a single compare.
    enum : uint8_t {
        kActive = 1, // active-and-enabled as last reported by on_activate/on_deactivate
        kStarted = 2,
        kNoUpdate = 4,
        kNoLateUpdate = 8,
        kNoPhysicsStep = 16,
    };
    uint8_t flags_ = 0;
    bool was_active() const { return flags_ & kActive; }
    void set_was_active(bool on) { flags_ = on ? (flags_ | kActive) : (flags_ & ~kActive); }
};

} // namespace eng

// Component::get_component is defined with Node; whoever includes this header gets both.
#include "engine/core/node.h"

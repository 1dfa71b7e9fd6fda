// Engine: the context every component reaches, and the frame loop.
//
// Owns time, the seeded random source, the clock, the component type registry, the services
// (physics, audio, input, ... installed by their modules), the current scene and the
// persistent scene. `frame(dt)` runs one frame in this order:
//   1 subsystems' begin_frame (input edges)
//   2 fixed physics steps as many as due (capped): on_physics_step, then fixed_step
//   3 on_start for components not yet started, then on_update
//   4 timed sequences and delayed calls that are due
//   5 subsystems' animate (animation players pose their nodes)
//   6 on_late_update
//   7 destroy queue, then a requested scene load
//   8 subsystems' end_frame (render, audio commands)
//
// Headless runs call frame(1/60.0) in a loop; the desktop runtime passes the measured time.
//
//   eng::Engine engine({.seed = 7});
//   Scene& s = engine.new_scene("Test");
//   s.create_node("Crate")->add_component<Spin>();
//   for (int i = 0; i < 60; ++i) engine.frame(1 / 60.0);
#pragma once

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/subsystem.h"
#include "engine/core/time.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

// Where scenes and prefabs come from (the content module implements it).
class ContentSource {
public:
    virtual ~ContentSource() = default;
    virtual int scene_count() const = 0;
    virtual std::string scene_name(int build_index) const = 0; // "" when there is none
    virtual int scene_index(std::string_view name) const = 0;  // -1 when there is none
    // Reads and checks a scene file. Safe to call on a worker thread; null with `error` set
    // when the file is bad.
    virtual std::shared_ptr<const void> prepare_scene(std::string_view name,
                                                      std::string& error) = 0;
    // Builds a prepared scene's nodes into `scene` (not yet live). Main thread.
    virtual bool build_scene(const std::shared_ptr<const void>& prepared, Scene& scene,
                             std::string& error) = 0;
    // Builds a prefab's nodes under `parent` (or as a root of `scene`). Main thread.
    virtual Node* build_prefab(std::string_view name, Scene& scene, Node* parent,
                               std::string& error) = 0;
};

// A scene loading in the background. Progress stops at 0.9 until activation is allowed.
class SceneLoad {
public:
    float progress() const { return progress_; }
    bool done() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    const std::string& scene_name() const { return name_; }
    bool allow_activation = true;

private:
    friend class Engine;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
};

struct EngineDesc {
    uint64_t seed = 1;
    float fixed_delta = 0.02f; // seconds of scaled time per physics step
    int max_fixed_steps = 8;   // per frame, so a slow frame cannot spiral
    // Headless runs wait for a background load's file work in the next frame, so the frame
    // a scene arrives in depends only on the inputs, never on thread timing. Services with
    // background work of their own follow it (the game services' remote configuration waits
    // for its fetch).
    bool deterministic_loads = false;
    // Headless runs: the clock stops at the wall time the engine is made and each frame moves
    // it by that frame's real seconds, so what the game times by the wall clock (how often an
    // advertisement may show, time away) lasts as many frames on any machine.
    bool clock_follows_frames = false;
};

struct AsyncPrepare;

class Engine {
public:
    explicit Engine(EngineDesc desc = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- context ---
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void set_time_scale(float scale);
    Random& random() { return random_; }
    Clock& clock() { return clock_; }
    // True in headless runs: background work is waited for rather than raced (see EngineDesc).
    bool deterministic_loads() const { return desc_.deterministic_loads; }
    TypeRegistry& types() { return types_; }
    const TypeRegistry& types() const { return types_; }

    // --- services ---
    template <class T> T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.ptr);
    }
    // Installs a service the engine does not own (the caller keeps it alive longer than the
    // engine, e.g. the window platform of the app).
    template <class T> T& add_service_ref(T& s) {
        Subsystem* sub = nullptr;
        if constexpr (std::is_base_of_v<Subsystem, T>) sub = &s;
        install(typeid(T), &s, nullptr, sub);
        return s;
    }
    // Installs a service; one that derives from Subsystem joins the frame phases.
    template <class T> T& add_service(std::unique_ptr<T> s) {
        T* raw = s.get();
        Subsystem* sub = nullptr;
        if constexpr (std::is_base_of_v<Subsystem, T>) sub = raw;
        install(typeid(T), raw, std::shared_ptr<void>(std::move(s)), sub);
        return *raw;
    }

    // --- scenes ---
    Scene& scene() { return *scene_; }
    Scene& persistent_scene() { return *persistent_; }
    void set_content(ContentSource* content) { content_ = content; }
    ContentSource* content() const { return content_; }
    // Replaces the current scene at once with an empty live one (start-up and tests).
    Scene& new_scene(std::string name, int build_index = -1);
    // Loads a scene at once, replacing the current one; on failure the current one stays
    // and `error` says why. For start-up and tests: game code uses load_scene.
    bool load_scene_now(std::string_view name, std::string* error = nullptr);
    // Requests a load at the end of this frame. False (and logged) for an unknown scene.
    bool load_scene(std::string_view name);
    bool load_scene(int build_index);
    void reload_scene();
    // Loads in the background: the file is read on a worker thread, the nodes are built on
    // the main thread, and the scene replaces the current one once `allow_activation`.
    std::shared_ptr<SceneLoad> load_scene_async(std::string_view name);
    bool scene_load_pending() const;
    // While `hold` answers true, a built background load waits before it replaces the scene
    // and an immediate request stays queued; both go ahead in the first frame it answers
    // false. The game holds scenes while a full-screen advertisement covers the loading
    // picture, so that picture is seen once the ad is gone. Empty: nothing is held.
    void set_scene_activation_hold(std::function<bool()> hold) {
        activation_hold_ = std::move(hold);
    }
    bool scene_activation_held() const { return activation_hold_ && activation_hold_(); }

    // --- objects ---
    // A copy of `original` and its subtree, named "<name>(Clone)"; registered fields are
    // copied and references into the copied subtree point at the copies.
    Node* instantiate(const Node& original, Node* parent = nullptr);
    Node* instantiate(const Node& original, Vec3 position, Quat rotation, Node* parent = nullptr);
    // A prefab from content, named "<prefab>(Clone)"; null (logged) when it does not build.
    Node* instantiate(const PrefabRef& prefab, Vec3 position, Quat rotation = identity_quat(),
                      Node* parent = nullptr);
    // Destroys at the end of this frame, or after `delay_seconds` of scaled time.
    void destroy(Node* node, double delay_seconds = 0);
    void destroy(Component* component);
    // Moves the node's root into the persistent scene, which survives loads.
    void make_persistent(Node* node);

    // --- finding (current and persistent scene) ---
    Node* find(std::string_view name, bool include_inactive = false) const;
    Node* find_with_tag(std::string_view tag) const;
    std::vector<Node*> find_all_with_tag(std::string_view tag) const;
    template <class T> T* find_component(bool include_inactive = false) const {
        T* found = nullptr;
        for_each_node(include_inactive, [&](const Node& n) {
            found = n.get_component<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> find_components(bool include_inactive = false) const {
        std::vector<T*> out;
        for_each_node(include_inactive, [&](const Node& n) {
            for (T* t : n.get_components<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    template <class F> void for_each_node(bool include_inactive, F&& fn) const {
        for (const Scene* s : {persistent_.get(), scene_.get()})
            for (const auto& r : s->roots())
                if (!r->visit(include_inactive, fn)) return;
    }

    // --- frame ---
    void frame(double real_dt_seconds);
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    // Calls on_quit on every live component, once.
    void send_quit();

    // --- plumbing for Node and Component ---
    void node_created_in(Node& node);
    void component_attached(Component& c);
    void activation_changed(Node& node);
    void component_enabled_changed(Component& c);
    void start_sequence(Component& owner, std::string name, Sequence seq);
    void stop_sequences(const Component& owner, std::string_view name, bool all);
    bool sequence_running(const Component& owner, std::string_view name) const;
    void add_delayed(Component& owner, std::string name, double seconds, std::function<void()> fn,
                     bool real_time);
    void cancel_delayed(const Component& owner, std::string_view name, bool all);
    bool has_delayed(const Component& owner, std::string_view name) const;

private:
    struct ServiceSlot {
        void* ptr = nullptr;
        std::shared_ptr<void> owner;
    };
    struct SeqEntry;
    struct Delayed {
        ObjectId owner;
        std::string name;
        double due = 0;
        bool real_time = false;
        uint64_t order = 0;
        std::function<void()> fn;
        ObjectId destroy_node; // set for delayed destroys instead of fn
    };
    struct PendingAsync {
        std::shared_ptr<SceneLoad> op;
        std::shared_ptr<AsyncPrepare> prepare;
        std::unique_ptr<Scene> built;
    };

    void install(std::type_index type, void* ptr, std::shared_ptr<void> owner, Subsystem* sub);
    void bring_live(Node& node);
    void create_component(Component& c);
    void refresh_component_activity(Component& c);
    template <uint8_t kNoHook, void (Component::*Hook)()>
    void run_hook(std::vector<Component*>& list);
    void run_fixed_steps();
    void run_starts();
    void run_sequences();
    void run_delayed();
    void run_destroys();
    void run_scene_requests();
    void poll_async_loads();
    void destroy_now(Node& node);
    void destroy_component_now(Component& c);
    // The end of a component: deactivated (if it was active), destroyed (if it was created),
    // its sequences and delayed calls dropped. Once; a second call does nothing.
    void tear_down(Component& c);
    void release_node_tree(Node& node);
    void compact_lists();
    void activate_scene(std::unique_ptr<Scene> next);
    void resume(SeqEntry& e);
    void sweep_sequences();
    bool build_named_scene(std::string_view name, std::unique_ptr<Scene>& out, std::string& error);

    Time time_;
    EngineDesc desc_;
    Random random_;
    Clock clock_;
    TypeRegistry types_;
    std::unordered_map<std::type_index, ServiceSlot> services_;
    std::vector<std::shared_ptr<void>> service_order_; // destroyed in reverse
    std::vector<Subsystem*> subsystems_;
    ContentSource* content_ = nullptr;

    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> scene_;

    std::vector<Component*> updaters_;
    std::vector<Component*> late_updaters_;
    std::vector<Component*> physics_steppers_;
    std::vector<Handle<Component>> pending_start_;
    bool lists_dirty_ = false;

    std::vector<std::unique_ptr<SeqEntry>> sequences_;
    std::vector<Delayed> delayed_;
    uint64_t delayed_order_ = 0;

    std::vector<Handle<Node>> destroy_queue_;
    std::vector<Handle<Component>> destroy_components_;

    std::optional<std::string> requested_scene_;
    std::function<bool()> activation_hold_;
    std::vector<PendingAsync> async_loads_;

    double fixed_accumulator_ = 0;
    double smooth_accum_ = 0;
    bool quit_requested_ = false;
    bool quit_sent_ = false;
    bool in_teardown_ = false;
    int building_ = 0;       // > 0 while nodes are built off-line (no hooks run)
    int sequence_depth_ = 0; // sequences being resumed right now
    bool iterating_sequences_ = false;
};

} // namespace eng

// ObjectPool: reusable copies of a few templates, spawned by index.
//
// What it does: keeps, per template (a prefab by name), a set of copies made ahead of time
// under its own node; `Spawn(index, position, rotation)` activates a free copy there (making
// a new one when all are in use, up to `maxPerTemplate`), `Return` deactivates it again.
// Shells, projectiles and other short-lived objects of the weapons come from here, so a long
// burst of fire allocates nothing.
//
// What it does not do: run the spawned objects' behaviour (their own components do) or return
// them on its own (ShellEjection returns its shell after `shellDuration`).
//
//   ObjectPool* pool = ObjectPool::Find(engine());
//   eng::Node* shell = pool->Spawn(weapon.shellRBPoolIndex, pos, rot);
//   ...; pool->Return(shell);
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

#include <vector>

namespace eng {
class Engine;
}

class ObjectPool : public eng::Component {
public:
    std::vector<eng::PrefabRef> templates; // index = pool index: a prefab by name
    // Or a template node of the scene (kept inactive), used where the prefab slot is empty.
    std::vector<eng::Handle<eng::Node>> templateNodes;
    int prewarm = 4;         // copies made per template at creation, 0..kMaxCopies
    int maxPerTemplate = 64; // the oldest copy in use is reused beyond this; 1..kMaxCopies
    static constexpr int kMaxCopies = 4096; // content limit of both counts

    // The spawned copy, active at the pose; null (logged) for an index without a template.
    eng::Node* Spawn(int index, eng::Vec3 position, eng::Quat rotation);
    // Puts a copy back (deactivated, under the pool). Objects that are not ours are ignored.
    void Return(eng::Node* node);
    int InUse(int index) const;
    int Count(int index) const;

    // The scene's pool (the first one found), or null.
    static ObjectPool* Find(eng::Engine& engine);

    void on_create() override;
    static void register_type(eng::TypeRegistry& reg);

private:
    struct Slot {
        eng::Handle<eng::Node> node;
        bool inUse = false;
        uint64_t order = 0;
    };
    eng::Node* MakeCopy(int index);
    std::vector<std::vector<Slot>> slots_;
    uint64_t order_ = 0;
};

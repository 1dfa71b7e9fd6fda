/*
 * Keeps a process-wide table of live objects so that an id of slot and generation can be turned
 * back into a pointer, or into null once the object is gone. Freed slots are reused under a new
 * generation, so stale ids stop matching: the first object gets {1, 1}, and after its removal the
 * next one gets {1, 2}.
 */
#include "engine/core/handle.h"

#include <cassert>
#include <vector>

namespace eng::detail {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}}; // slot 0 stays empty
    std::vector<uint32_t> free;
};

SlotTable& table() {
    // Built on first use, at the latest inside an Object's constructor, so it outlives static
    // Objects.
    static SlotTable t;
    return t;
}

} // namespace

ObjectId register_object(Object* object) {
    SlotTable& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = object;
    return {index, t.slots[index].generation};
}

void unregister_object(ObjectId id) {
    SlotTable& t = table();
    assert(id.slot < t.slots.size() && t.slots[id.slot].generation == id.generation);
    Slot& s = t.slots[id.slot];
    s.object = nullptr;
    ++s.generation;
    t.free.push_back(id.slot);
}

Object* resolve_object(ObjectId id) {
    if (id.slot == 0) return nullptr;
    SlotTable& t = table();
    if (id.slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.slot];
    return s.generation == id.generation ? s.object : nullptr;
}

} // namespace eng::detail

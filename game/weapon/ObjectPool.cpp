/*
 * Lends out node copies and takes them back through slots_, which holds one list per template
 * index. Creation fills the lists with inactive copies, Spawn picks or makes one and marks it
 * used, and Return marks it free again. The order_ counter rises with each successful spawn and
 * ranks the copies by age.
 */
#include "game/weapon/ObjectPool.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

ObjectPool* ObjectPool::Find(eng::Engine& engine) {
    return engine.find_component<ObjectPool>();
}

// The index must already lie inside slots_, which both callers ensure. A prefab wins over a
// template node at the same index, and a failed build adds no slot.
eng::Node* ObjectPool::MakeCopy(int index) {
    const size_t i = static_cast<size_t>(index);
    eng::Node* copy = nullptr;
    if (i < templates.size() && templates[i])
        copy = engine().instantiate(templates[i], node()->position(), node()->rotation(), node());
    else if (i < templateNodes.size() && templateNodes[i])
        copy = engine().instantiate(*templateNodes[i], node());
    if (!copy) return nullptr;
    copy->set_active(false);
    slots_[i].push_back({copy, false, 0});
    return copy;
}

void ObjectPool::on_create() {
    slots_.assign(std::max(templates.size(), templateNodes.size()), {});
    // A failed build ends only the inner loop, so later templates still get their copies.
    for (size_t i = 0; i < slots_.size(); ++i)
        for (int k = 0; k < prewarm; ++k)
            if (!MakeCopy(static_cast<int>(i))) break;
}

eng::Node* ObjectPool::Spawn(int index, eng::Vec3 position, eng::Quat rotation) {
    if (slots_.size() < std::max(templates.size(), templateNodes.size()))
        slots_.resize(std::max(templates.size(), templateNodes.size()));
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) {
        eng::log_warn("object pool ", node()->path(), ": no template at index ", index);
        return nullptr;
    }
    std::vector<Slot>& list = slots_[static_cast<size_t>(index)];
    // Slots whose node was destroyed go first, or they would count against maxPerTemplate.
    std::erase_if(list, [](const Slot& s) { return !s.node; });
    Slot* pick = nullptr;
    for (Slot& s : list)
        if (!s.inUse) {
            pick = &s;
            break;
        }
    if (!pick && static_cast<int>(list.size()) < maxPerTemplate && MakeCopy(index))
        pick = &list.back();
    // With orders 7, 3 and 9 the slot holding 3 is taken.
    if (!pick) {
        // All copies are busy: the one spawned longest ago comes back first.
        for (Slot& s : list)
            if (!pick || s.order < pick->order) pick = &s;
    }
    if (!pick) {
        eng::log_warn("object pool ", node()->path(), ": template ", index, " does not build");
        return nullptr;
    }
    eng::Node* n = pick->node.get();
    // A reused copy may still be active. Turning it off first ends its old use, and turning it on
    // last lets it wake at the new pose.
    n->set_active(false);
    n->set_parent(node(), false);
    n->set_position(position);
    n->set_rotation(rotation);
    pick->inUse = true;
    pick->order = ++order_;
    n->set_active(true);
    return n;
}

void ObjectPool::Return(eng::Node* n) {
    if (!n) return;
    for (auto& list : slots_)
        for (Slot& s : list)
            if (s.node == n) {
                s.inUse = false;
                n->set_active(false);
                n->set_parent(node(), false);
                return;
            }
}

int ObjectPool::InUse(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return 0;
    int n = 0;
    for (const Slot& s : slots_[static_cast<size_t>(index)])
        n += s.inUse && s.node ? 1 : 0;
    return n;
}

int ObjectPool::Count(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return 0;
    int n = 0;
    for (const Slot& s : slots_[static_cast<size_t>(index)])
        n += s.node ? 1 : 0;
    return n;
}

void ObjectPool::register_type(eng::TypeRegistry& reg) {
    reg.add<ObjectPool>("ObjectPool")
        .field("templates", &ObjectPool::templates)
        .field("templateNodes", &ObjectPool::templateNodes)
        .field("prewarm", &ObjectPool::prewarm)
        .range(0, ObjectPool::kMaxCopies)
        .field("maxPerTemplate", &ObjectPool::maxPerTemplate)
        .range(1, ObjectPool::kMaxCopies);
}

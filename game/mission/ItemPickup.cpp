/*
 * A null parent detaches the node; the true flag keeps its world placement.
 */
#include "game/mission/ItemPickup.h"

#include "engine/core/node.h"
#include "engine/core/registry.h"

void ItemPickup::on_start() {
    node()->set_parent(nullptr, true);
}

void ItemPickup::register_type(eng::TypeRegistry& reg) {
    reg.add<ItemPickup>("ItemPickup");
}

// Registers the component types of the targets module (animals, path soldiers and their
// controller, damage and kill accounting, explosives, the NPC core) with their content fields
// and operations.
#pragma once

namespace eng {
class TypeRegistry;
}

void register_targets_types(eng::TypeRegistry& reg);

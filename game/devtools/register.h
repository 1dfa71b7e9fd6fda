// Registers the developer utilities (RotatObject, TakeScreenshot).
#pragma once

namespace eng {
class TypeRegistry;
}

void register_devtools_types(eng::TypeRegistry& reg);

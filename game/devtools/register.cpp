/*
 * Hands the registry to each developer component's own register_type in turn.
 */
#include "game/devtools/register.h"

#include "game/devtools/RotatObject.h"
#include "game/devtools/TakeScreenshot.h"

void register_devtools_types(eng::TypeRegistry& reg) {
    RotatObject::register_type(reg);
    TakeScreenshot::register_type(reg);
}

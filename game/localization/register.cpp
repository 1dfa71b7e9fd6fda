/*
 * Registers the localization components with the registry it is given, one call for each type.
 */
#include "game/localization/register.h"

#include "game/localization/ChangeLanguage.h"
#include "game/localization/LocalizationGeneric.h"

void register_localization_types(eng::TypeRegistry& reg) {
    LocalizationGeneric::register_type(reg);
    ChangeLanguage::register_type(reg);
}

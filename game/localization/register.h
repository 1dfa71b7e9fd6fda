// Registers the component types of the localization module (LocalizationGeneric,
// ChangeLanguage).
#pragma once

namespace eng {
class TypeRegistry;
}

void register_localization_types(eng::TypeRegistry& reg);

// SeparatorAttribute: a field annotation for content tools, a separator in a component's field
// list with an optional title.
//
// It becomes the registry's field metadata: every field registered after it carries the
// title as its group (FieldInfo::group), which tools show as a heading. The running game never
// reads it.
//
//   auto b = reg.add<RifleSelectionMode>("RifleSelectionMode");
//   b.field("guns", &RifleSelectionMode::guns);
//   with_separator(b, SeparatorAttribute("Prices"))      // SeparatorAttribute() for no title
//       .field("gunsPrice", &RifleSelectionMode::gunsPrice);
#pragma once

#include "engine/core/registry.h"

#include <string>

struct SeparatorAttribute {
    std::string title; // empty: a separator without a heading

    SeparatorAttribute() = default;
    explicit SeparatorAttribute(std::string t) : title(std::move(t)) {}
};

// Starts a separated group in `builder`; the fields registered next carry `sep.title`.
template <class T>
eng::TypeBuilder<T>& with_separator(eng::TypeBuilder<T>& builder, const SeparatorAttribute& sep) {
    return builder.separator(sep.title);
}

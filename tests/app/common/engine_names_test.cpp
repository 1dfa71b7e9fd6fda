// Engine components name their content fields and operations in snake_case, as the engine's
// C++ does, so a content object never mixes two styles. (The game's own components keep the
// names the game gives them; they are not registered here.)
#include "engine/anim/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_system.h"
#include "engine/render/components.h"
#include "engine/sdk/sdk_types.h"
#include "engine/ui/ui_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

bool snake_case(std::string_view s) {
    return !s.empty() && s[0] >= 'a' && s[0] <= 'z' && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

TEST(EngineContentNames, FieldsAndOperationsAreSnakeCase) {
    eng::TypeRegistry reg;
    eng::register_input_types(reg);
    eng::register_anim_types(reg);
    eng::register_sdk_types(reg);
    eng::register_physics_types(reg);
    eng::register_audio_types(reg);
    eng::register_ui_types(reg);
    eng::register_render_types(reg);
    std::string other;
    for (const eng::TypeInfo* t : reg.all()) {
        for (const eng::FieldInfo& f : t->fields)
            if (!snake_case(f.name)) other += " " + t->name + "." + f.name;
        for (const eng::OpInfo& op : t->ops)
            if (!snake_case(op.name)) other += " " + t->name + "." + op.name + "()";
    }
    EXPECT_EQ(other, "");
}

} // namespace

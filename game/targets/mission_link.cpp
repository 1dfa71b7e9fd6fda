#include "game/targets/mission_link.h"

#include "engine/core/engine.h"
#include "game/player/ScreenHooks.h"
#include "game/state/constants.h"

namespace mission_link {

eng::Component* component_named(const eng::Node* node, std::string_view type_name) {
    if (!node) return nullptr;
    for (const auto& c : node->components()) {
        const eng::TypeInfo* t = c->type_info();
        if (t && t->name == type_name && !node->destroying()) return c.get();
    }
    return nullptr;
}

eng::Component* find_controller(eng::Engine& engine, std::string_view type_name) {
    eng::Component* found = nullptr;
    engine.for_each_node(false, [&](const eng::Node& n) {
        eng::Component* c = component_named(&n, type_name);
        if (c && c->enabled()) found = c;
        return found == nullptr;
    });
    return found;
}

namespace {

bool call(eng::Component* c, std::string_view op, const eng::OpArg& arg = {}) {
    if (!c || !c->type_info()) return false;
    const eng::OpInfo* info = c->type_info()->op(op);
    if (!info) return false;
    info->call(c, arg);
    return true;
}


} // namespace

bool call_op(eng::Node* node, std::string_view type_name, std::string_view op) {
    return call(component_named(node, type_name), op);
}

bool call_op(eng::Node* node, std::string_view type_name, std::string_view op, float arg) {
    return call(component_named(node, type_name), op, arg);
}

void game_complete() { screen::game_complete(); }
void head_shot() { screen::head_shot(); }
void set_player_ui_active(bool active) { screen::player_ui_active(active); }
void reset_player() { screen::reset_player(); }
void active_next_cover() { screen::active_next_cover(); }

void count_kill() {
    Constants::killCounter += 1;
    // Only equality completes: kills beyond the total never end the mission again.
    if (Constants::killCounter == Constants::totalEnemies) game_complete();
}

} // namespace mission_link

#include "game/targets/mission_link.h"

#include "engine/core/engine.h"
#include "game/mission/SceneUIManager.h"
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

void call_controller(eng::Engine& engine, std::string_view type, std::string_view op) {
    call(find_controller(engine, type), op);
}

} // namespace

bool call_op(eng::Node* node, std::string_view type_name, std::string_view op) {
    return call(component_named(node, type_name), op);
}

bool call_op(eng::Node* node, std::string_view type_name, std::string_view op, float arg) {
    return call(component_named(node, type_name), op, arg);
}

// The gameplay screen is SceneUIManager::instance. A scene without one may still carry a
// component registered under that name (a stand-in in tests and tools); it is called by name.
void game_complete(eng::Engine& engine) {
    if (SceneUIManager* screen = SceneUIManager::instance.get())
        screen->GameComplete();
    else
        call_controller(engine, "SceneUIManager", "GameComplete");
}

void head_shot(eng::Engine& engine) {
    if (SceneUIManager* screen = SceneUIManager::instance.get())
        screen->HeadShot();
    else
        call_controller(engine, "SceneUIManager", "HeadShot");
}

void set_player_ui_active(eng::Engine& engine, bool active) {
    if (SceneUIManager* real = SceneUIManager::instance.get()) {
        if (eng::Node* ui = real->playerUi.get()) ui->set_active(active);
        return;
    }
    eng::Component* screen = find_controller(engine, "SceneUIManager");
    if (!screen) return;
    const eng::FieldInfo* f = screen->type_info()->field("playerUi");
    if (!f || f->type != eng::FieldType::NodeRef || !f->get_ref) return;
    if (auto* ui = dynamic_cast<eng::Node*>(f->get_ref(f->address(screen)))) ui->set_active(active);
}

void reset_player(eng::Engine& engine) {
    call_controller(engine, "LevelHandler", "ResetPlayer");
}

void active_next_cover(eng::Engine& engine) {
    call_controller(engine, "ZombiesHandler", "ActiveNextCover");
}

void count_kill(eng::Engine& engine) {
    Constants::killCounter += 1;
    // Only equality completes: kills beyond the total never end the mission again.
    if (Constants::killCounter == Constants::totalEnemies) game_complete(engine);
}

} // namespace mission_link

/*
 * Shows and hides a pause dialog and stops or restarts game time with it. Whether the game is
 * paused is not stored separately but read from the panel node's own active flag, so on_update,
 * pause, resume and on_destroy all depend on that flag.
 */
#include "engine/ui/pause_panel.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input_service.h"

namespace eng {

// A panel saved as active in the scene would otherwise count as paused from the first frame.
void PausePanel::on_start() {
    if (Node* p = panel.get()) p->set_active(false);
}

void PausePanel::on_update() {
    const InputService* in = engine().service<InputService>();
    if (!in || !in->key_down("escape") || leaving_) return;
    if (paused())
        resume();
    else
        pause();
}

void PausePanel::on_destroy() {
    // A scene left while paused must not leave the next one standing still.
    if (paused()) engine().set_time_scale(1);
}

bool PausePanel::paused() const {
    const Node* p = panel.get();
    return p && p->active_self();
}

void PausePanel::pause() {
    if (leaving_ || paused()) return;
    if (Node* p = panel.get()) p->set_active(true);
    engine().set_time_scale(0);
}

void PausePanel::resume() {
    // Without a pause to end, the time scale is left alone, whatever other code set it to.
    if (!paused()) return;
    if (Node* p = panel.get()) p->set_active(false);
    engine().set_time_scale(1);
}

void PausePanel::exit() {
    if (leaving_) return;
    // The scene is looked up before anything changes, so a wrong name leaves the dialog open and
    // time stopped.
    const ContentSource* content = engine().content();
    if (!content || content->scene_index(scene) < 0) {
        log_warn("PausePanel: no scene '", scene, "' to go back to");
        return;
    }
    // From here on the key, pause and a second exit do nothing, so time cannot be stopped again
    // while leaving.
    leaving_ = true;
    engine().set_time_scale(1);
    engine().load_scene(scene);
}

void PausePanel::register_type(TypeRegistry& reg) {
    reg.add<PausePanel>("PausePanel")
        .field("panel", &PausePanel::panel)
        .field("scene", &PausePanel::scene)
        .op("pause", &PausePanel::pause)
        .op("resume", &PausePanel::resume)
        .op("exit", &PausePanel::exit);
}

} // namespace eng

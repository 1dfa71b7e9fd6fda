// PausePanel: a pause dialog for a scene that has no game screen of its own to pause it.
//
// What it does: the back key (Escape; a phone's back button arrives as the same key) shows
// `panel` and stops game time (time scale 0); the back key again, or `resume`, hides it and
// lets time run at 1. `exit` lets time run and loads `scene` (the menu). While paused,
// everything driven by game time stands still, and a game that captures the mouse for looking
// lets it go (it looks only while time runs).
// What it does not do: pause a mission (the gameplay screen has its own dialog), save
// anything, or draw (the panel is ordinary UI content).
//
//   { "type": "PausePanel", "panel": "Dialog", "scene": "MainMenu" }
//   buttons: UiCall "Click" -> PausePanel "resume" / "exit"
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

namespace eng {

class TypeRegistry;

class PausePanel : public Component {
public:
    Handle<Node> panel;             // hidden at start
    std::string scene = "MainMenu"; // where exit() leads

    void pause();
    void resume();
    void exit();
    bool paused() const;

    void on_start() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(TypeRegistry& reg);

private:
    bool leaving_ = false;
};

} // namespace eng

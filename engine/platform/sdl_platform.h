// SDL2 platform: a real window with an OpenGL ES 3.0 context (desktop OpenGL 3.3 core when ES
// is not offered), keyboard, mouse, touch and game controllers, and the audio device.
//
// Works under X11/Wayland, and with no display server at all through SDL's offscreen video
// driver (SDL_VIDEODRIVER=offscreen, EGL) - tests and screenshots use that.
//
// Mouse and touch positions are reported in drawable pixels, the same space the renderer and
// the UI work in (on a high-DPI screen that is more than the window's point size).
#pragma once

#include "engine/platform/platform.h"

#include <string>
#include <string_view>

namespace eng {

// Our key name for SDL's key name: lowercase ("Left Shift" -> "left shift", "A" -> "a").
std::string key_name_from_sdl(std::string_view sdl_name);

} // namespace eng

// Start-up clock: wall time of the start-up phases, one debug log line per phase.
//
// The executables mark the end of each phase of their start (window, types, content, sounds,
// renderer, scene, first frame, ...). Each mark logs at debug level how long the phase took
// and when it ended, counted from the first mark:
//   startup: renderer 31.2 ms (at 215.0 ms)
// `SNIPER_LOG=debug sniper ...` shows them; at the default level they cost a clock read.
//
// What it does not do: time anything after the first frame, or keep a history.
//
//   eng::startup_mark("main");     // the first mark starts the clock
//   ...
//   eng::startup_mark("renderer"); // the time since the previous mark
#pragma once

#include <string_view>

namespace eng {

// Logs the phase that ended now; the first call only starts the clock (and logs 0 ms).
// Main thread only.
void startup_mark(std::string_view phase);

} // namespace eng

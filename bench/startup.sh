#!/usr/bin/env bash
# Start-up timings of the game, measured from outside with farm-bench (whole processes):
#   title    `sniper` to its first drawn menu frame (MainMenu, build index 0; one frame, then a
#            1x screenshot of it and exit) beside an empty SDL window with an OpenGL ES 3.0
#            context opened the same way (same size, one cleared frame swapped, exit).
#            Goal: title <= 3x the empty window.
#   mission  `sniper --mode Mountain --level 0` to its first drawn mission frame, beside the
#            title run. The difference is what loading and drawing the mission adds over the
#            menu: the cost of Play once the menu's authored 2 s loading pause is over (the
#            background load overlaps that pause in the game). Goal: <= 0.5 s.
# Runs under xvfb-run when there is no display. Figures go to stdout; bench/RESULTS.md keeps
# the last ones with this command.
# SNIPER_STARTUP_BUILD names another configured Release build folder to measure (a helper's
# own); by default the release preset is configured and built.
# `SNIPER_LOG=debug sniper ...` logs how long each start-up phase took.
#   bash bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-7}
build=${SNIPER_STARTUP_BUILD:-build/release}
if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target sniper >/dev/null
else
    cmake --build "$build" --target sniper >/dev/null
fi
tmp=$(mktemp -d /tmp/sniper-startup-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# The yardstick: the same window and context, nothing else.
cat >"$tmp/empty.c" <<'C'
#include <SDL.h>
#include <SDL_opengles2.h>
int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("Sniper", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!w) return 3;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return 3;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {}
    glClearColor(0.2f, 0.45f, 0.85f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    glFinish();
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
C
cc -O2 "$tmp/empty.c" -o "$tmp/empty-window" $(pkg-config --cflags --libs sdl2 glesv2)

wrap=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then wrap=(xvfb-run -a -s "-screen 0 1280x720x24"); fi
sniper="$PWD/$build/bin/sniper"
title=("$sniper" --data-dir "$tmp/data" --size 1280x720 --frames 1 --screenshot "$tmp/title.png")
mission=("$sniper" --data-dir "$tmp/data" --size 1280x720 --mode Mountain --level 0 --frames 1 --screenshot "$tmp/mission.png")

run() { "${wrap[@]}" farm-bench -n "$runs" --timeout 600 "$@"; }
echo "== title: first menu frame vs an empty window with a GL context"
run --vs "$tmp/empty-window" -- "${title[@]}"
echo "== mission: first mission frame vs the first menu frame"
run --vs "${title[*]}" -- "${mission[@]}"

#!/usr/bin/env bash
# The game in a browser: installs what is missing (needs root or sudo), fetches the library
# sources the web build compiles (once), builds the web preset and serves build/web/ on this
# machine, printing the address to open.
#
#   scripts/web.sh [--port N] [--build-only]    # default port 8080
#
# Open the printed address in Chromium, Chrome, Firefox or Edge (WebGL 2 needed). The server
# sends the cross-origin isolation headers the game's threads need; Ctrl+C stops it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
port=8080
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --build-only) build_only=1; shift ;;
    *) echo "usage: scripts/web.sh [--port N] [--build-only]" >&2; exit 2 ;;
  esac
done
bash scripts/setup.sh --web
bash scripts/web_sources.sh
cmake --preset web >/dev/null
cmake --build --preset web -j 3
[ "$build_only" -eq 1 ] && exit 0
echo "web: serving build/web/ (Ctrl+C stops); open:"
exec python3 web/serve.py --dir build/web --port "$port"

#!/usr/bin/env bash
# Installs what is missing (needs root or sudo), builds the release preset and starts the game.
# Extra arguments go to the game, e.g. ./play.sh --scene Showroom
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/bin/sniper ]; then
  exec build/release/bin/sniper "$@"
fi
echo "play: the window runtime is not built yet; running the headless game on the test scene instead."
exec build/release/bin/sniper-sim --scene Test --frames 600 "$@"

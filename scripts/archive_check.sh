#!/usr/bin/env bash
# Builds the release preset from `git archive HEAD` (no .git in the tree, as a source tarball
# is) in a temporary folder and plays one mission with it: the build must never depend on
# version control. Run from anywhere inside the repository; needs what scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git archive HEAD | tar -x -C "$tmp"
cd "$tmp"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
build/release/bin/sniper-sim --mode Mountain --level 0 --autoplay --seed 1 --data-dir "$tmp/data"
echo "archive_check: a build without .git plays a mission"

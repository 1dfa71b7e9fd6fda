#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: bugprone and performance checks) over the engine's sources with
# the dev preset's compile commands; any finding fails. Needs what scripts/setup.sh installs.
#   scripts/tidy.sh [files...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ -f build/dev/compile_commands.json ] || cmake --preset dev >/dev/null
if [ $# -eq 0 ]; then
  mapfile -t files < <(find engine -name '*.cpp' | sort)
else
  files=("$@")
fi
# GCC-only warning flags in the compile commands are not clang-tidy's business.
printf '%s\n' "${files[@]}" |
  xargs -P "${SNIPER_JOBS:-$(nproc)}" -n 4 clang-tidy -p build/dev --quiet \
    --extra-arg=-Wno-unknown-warning-option 2>/dev/null | tee build/dev/tidy.log
if grep -q 'error:' build/dev/tidy.log; then
  echo "tidy: findings above (build/dev/tidy.log)" >&2
  exit 1
fi
echo "tidy: engine clean (${#files[@]} files)"

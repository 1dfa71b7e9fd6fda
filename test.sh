#!/usr/bin/env bash
# Installs what is missing (needs root or sudo), builds the dev preset
# (debug, AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
bash scripts/setup.sh --web
jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
log=build/dev/Testing/ctest-output.log
if ctest --preset dev -j "$jobs" --output-log "$log"; then
  exit 0
fi
# A long run prints a failure's output far above its end: print it again here, whole.
echo
echo "==== output of the failed tests ===="
awk '/Test +#[0-9]+: .*(\*\*\*|Subprocess|Exception|Failed|Timeout)/ { keep = 1 }
     /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ || /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed/ { keep = 0 }
     keep' "$log"
# The suites on a real GL context (label "gl") aborted twice in CI and never here (see
# tests/CMakeLists.txt). Those alone get one more run, told plainly; a failure of any other
# test, or a second failure of a GL one, fails the run.
failed=$(cut -d: -f2 build/dev/Testing/Temporary/LastTestsFailed.log)
gl=$(ctest --preset dev -N -L gl | sed -n 's/^ *Test *#[0-9]*: //p')
others=$(comm -23 <(sort <<<"$failed") <(sort <<<"$gl"))
if [ -n "$others" ]; then
  exit 1
fi
echo "==== only GL tests failed; running them once more ===="
ctest --preset dev --rerun-failed

#!/usr/bin/env bash
# Checks that every C++ file of the project is as .clang-format lays it out (CI runs this);
# with --fix, rewrites the files that are not. Needs clang-format (scripts/setup.sh).
#   scripts/format.sh [--fix]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find app bench engine fuzz game tests -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  echo "format: ${#files[@]} files laid out"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/format.$$; then
  grep -oE '^[^ :]+\.(cpp|h):[0-9]+:[0-9]+: error' /tmp/format.$$ | cut -d: -f1 | sort -u >&2
  rm -f /tmp/format.$$
  echo "format: the files above are not laid out as .clang-format says (scripts/format.sh --fix)" >&2
  exit 1
fi
rm -f /tmp/format.$$
echo "format: ${#files[@]} files as .clang-format lays them out"

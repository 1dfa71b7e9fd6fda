#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing. With --web,
# also those of scripts/packages-web.txt, then fetches the library sources the web build
# compiles (scripts/web_sources.sh; once, then only when a desktop library's version changes).
#   scripts/setup.sh [--web]
# Installing needs root: run as root, or as a user with sudo.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
web=0
[ "${1:-}" = "--web" ] && web=1
lists=("$here/packages.txt")
[ $web -eq 1 ] && lists+=("$here/packages-web.txt")
mapfile -t wanted < <(cat "${lists[@]}" | grep -v -E '^\s*(#|$)')
web_sources() { if [ $web -eq 1 ]; then bash "$here/web_sources.sh"; fi; }
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  web_sources
  exit 0
fi
echo "setup: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "setup: installing packages needs root. Run as root, or install them yourself:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
web_sources

#!/usr/bin/env bash
# Fetches the sources the web build compiles SDL2, Bullet, SQLite and zlib from: Debian's own
# source packages, at the versions of the -dev packages the desktop build links against, so
# both builds run the same library code. Nothing is fetched at build time; this runs once
# (scripts/setup.sh calls it) and again only when a desktop version changes.
#
#   scripts/web_sources.sh [DIR]   # default $SNIPER_WEB_SOURCES, else ~/.cache/sniper-web/src
#
# Each library lands unpacked (Debian's patches applied) in DIR/<name>, with DIR/<name>.version
# holding the Debian version it came from. SQLite's single-file build (sqlite3.c) is made here
# with the host compiler and tclsh, since its generators cannot run under the web toolchain.
# Adding Debian's deb-src lines (once) needs root or sudo; fetching does not.
set -euo pipefail
dir=${1:-${SNIPER_WEB_SOURCES:-${XDG_CACHE_HOME:-$HOME/.cache}/sniper-web/src}}
mkdir -p "$dir"

# name  desktop -dev package whose source version is pinned
libs=("sdl2 libsdl2-dev" "bullet libbullet-dev" "sqlite3 libsqlite3-dev" "zlib zlib1g-dev")

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

src_list=/etc/apt/sources.list.d/sniper-deb-src.sources
ensure_deb_src() {
  if apt-get source --print-uris -qq zlib >/dev/null 2>&1; then return 0; fi
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "web_sources: apt has no deb-src lines; adding them needs root or sudo" >&2
    exit 1
  fi
  echo "web_sources: adding Debian's deb-src lines ($src_list)"
  # The same archive and suites as the binary lines of this machine.
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  "${sudo_cmd[@]}" apt-get update -qq
}

checked_deb_src=0
for entry in "${libs[@]}"; do
  read -r name dev <<<"$entry"
  read -r src ver < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$dev")
  if [ -f "$dir/$name.version" ] && [ "$(cat "$dir/$name.version")" = "$src $ver" ] && [ -d "$dir/$name" ]; then
    continue
  fi
  if [ $checked_deb_src -eq 0 ]; then ensure_deb_src; checked_deb_src=1; fi
  echo "web_sources: $src $ver -> $dir/$name"
  work=$(mktemp -d "$dir/.fetch.XXXXXX")
  (cd "$work" && apt-get source -qq --download-only "$src=$ver" >/dev/null 2>&1 ||
     apt-get source -qq --download-only "$src=$ver")
  dsc=$(ls "$work"/*.dsc)
  dpkg-source --no-check -x "$dsc" "$work/tree" >/dev/null
  if [ "$name" = sqlite3 ]; then
    # The amalgamation, made out of tree so the unpacked sources stay as shipped.
    mkdir -p "$work/amalgamation"
    (cd "$work/amalgamation" && "$work/tree/configure" --quiet >/dev/null && make -s sqlite3.c >/dev/null)
    cp "$work/amalgamation/sqlite3.c" "$work/amalgamation/sqlite3.h" "$work/tree/"
  fi
  rm -rf "${dir:?}/$name"
  mv "$work/tree" "$dir/$name"
  echo "$src $ver" >"$dir/$name.version"
  rm -rf "$work"
done

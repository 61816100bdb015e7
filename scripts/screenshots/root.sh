#!/usr/bin/env bash
# root.sh [build-dir]
# Screenshots of the root view under Xvfb into screenshots/out/, running the real root
# view over the loopback fake service: the sign-in page it starts on without a stored
# session, the home location after sign-in (light and dark), and the personal-drive page
# while the drive loads, the workspaces overview reached from the sidebar, and the search
# page Ctrl+K shows after "Favoris", its entry the one highlighted, Ctrl+K on the narrow
# layout, and Ctrl+N from "Corbeille".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/root_preview/korvane_root_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_root_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 6 "$preview" "${@:2}"; }
shot root-login --step login
shot root-home-light --step home
shot root-home-dark --step home --theme dark
shot root-personal --step personal
shot root-workspaces-light --step workspaces
shot root-workspaces-dark --step workspaces --theme dark
shot root-shortcut --step shortcut
shot root-search-700 --step search --width 700
shot root-new-folder --step new-folder
ls -l "$out"/root-*.png

#!/usr/bin/env bash
# workspaces.sh [build-dir]
# Screenshots of the drive screens under Xvfb into screenshots/out/: the workspaces
# overview with a personal drive and three organization drives (one without a root
# folder, one with more than six items, one empty) in the light and dark theme, the
# same overview narrower than 900 pixels, its previews still loading, the empty and failed lists, and the
# personal-drive page while it loads.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/drives_preview/korvane_drives_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built (it needs the tests' fake service): cmake --build $build --target korvane_drives_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 6 "$preview" "${@:2}"; }
shot workspaces-light --theme light
shot workspaces-dark --theme dark
shot workspaces-narrow --theme light --width 760
shot workspaces-previews-loading --theme light --scene previews-loading
shot workspaces-empty --theme light --scene empty
shot workspaces-error --theme dark --scene error
shot workspaces-personal-loading --theme light --scene personal
ls -l "$out"/workspaces-*.png

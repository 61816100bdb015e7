#!/usr/bin/env bash
# browser.sh [build-dir]
# Screenshots of the file browser page under Xvfb into screenshots/out/, over the
# loopback fake service's sample tree: the root at 599, 760 and 1400 px, a sub-folder,
# an empty folder, a selection, the loading screens of the list and of the grid and the
# failure screen, light and dark; a rename in the list, the details of a file and
# Ctrl+U's picker at 1440x900 and 1000x700.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/browser_preview/korvane_browser_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_browser_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
shot() { "$root/scripts/screenshot" "$out/$1.png" 7 "$preview" "${@:2}"; }
for theme in light dark; do
  for width in 599 760 1400; do
    shot "browser-root-$width-$theme" --step root --width "$width" --theme "$theme"
  done
  shot "browser-folder-$theme" --step folder --width 1000 --theme "$theme"
  shot "browser-empty-$theme" --step empty --width 1000 --theme "$theme"
  shot "browser-selection-$theme" --step selection --width 1000 --theme "$theme"
  shot "browser-loading-$theme" --step loading --width 1000 --theme "$theme"
  shot "browser-loading-grid-$theme" --step loading-grid --width 1000 --theme "$theme"
  shot "browser-error-$theme" --step error --width 1000 --theme "$theme"
done
for size in 1440x900 1000x700; do
  for step in rename details picker; do
    shot "browser-$step-$size" --step "$step" --width "${size%x*}" --height "${size#*x}"
  done
done
ls -l "$out"/browser-*.png

#!/usr/bin/env bash
# grid.sh [build-dir]
# Screenshots of the file browser's grid with thumbnails under Xvfb into
# screenshots/out/: the root's tiles, a folder of pictures as cards, the summary panel of
# a selected picture, the details docked beside it and the details dialog, at 1400 px,
# light and dark.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/grid_preview/korvane_grid_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_grid_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
shot() { "$root/scripts/screenshot" "$out/$1.png" 7 "$preview" "${@:2}"; }
for theme in light dark; do
  for step in root folder side-panel details dialog; do
    shot "grid-$step-1400-$theme" --step "$step" --width 1400 --theme "$theme"
  done
done
ls -l "$out"/grid-*.png

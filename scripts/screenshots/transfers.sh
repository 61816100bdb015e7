#!/usr/bin/env bash
# transfers.sh [build-dir]
# Screenshots under Xvfb into screenshots/out/: the transfers card with running, failed
# and done upload rows above the browser's status bar, the duplicate-name dialog, the
# status bar in its other states, the card while the service cannot be reached (an
# upload failed for want of the network), and the card docked at 1440 × 900 with 100
# rows, light and dark.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/transfers_preview/korvane_transfers_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_transfers_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 5 "$preview" "${@:2}"; }
for theme in light dark; do
  for scene in panel duplicate status offline; do
    shot "transfers-$scene-$theme" --scene "$scene" --width 1280 --theme "$theme"
  done
  shot "transfers-many-$theme" --scene many --width 1440 --theme "$theme"
done
# The card with running rows in a wide and a narrower window.
for width in 1440 1000; do
  shot "transfers-panel-$width" --scene panel --width "$width" --theme light
  shot "transfers-offline-$width" --scene offline --width "$width" --theme light
done
ls -l "$out"/transfers-{panel,duplicate,status,offline,many}-*.png

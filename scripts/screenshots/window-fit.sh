#!/usr/bin/env bash
# window-fit.sh [build-dir]
# Screenshots under Xvfb into screenshots/out/ of the signed-in window at the smallest
# supported size and a common one, running the real root view over the loopback fake
# service (Bob, his personal drive and Acme's): the files at 1000x700 and 1440x900, rail
# open and closed (the window keeps its size, the sidebar's footer in view); the share
# page of a public folder link opened while signed in (the top bar names Bob); and the
# organization page, where Carol's avatar shows her picture and Dan's, from a host no
# picture is fetched from, his initials.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/newcomer_preview/korvane_newcomer_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_newcomer_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
for size in 1000x700 1440x900; do
  width=${size%x*}
  height=${size#*x}
  for rail in open closed; do
    shot "window-fit-home-$size-$rail" --scene home --width "$width" --height "$height" --rail "$rail"
  done
  shot "window-fit-public-folder-$size" --scene public --width "$width" --height "$height"
done
shot window-fit-avatar --scene organization --width 1440 --height 900
ls -l "$out"/window-fit-*.png

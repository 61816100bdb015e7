#!/usr/bin/env bash
# popup.sh [build-dir]
# Screenshots under Xvfb into screenshots/out/ of the compact pop-up window an Explorer
# action opens: the waiting page, and the remove-shares question over it, light and dark.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/popup_preview/korvane_popup_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_popup_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 6 "$preview" "${@:2}"; }
shot popup-waiting-light --theme light --scene waiting
shot popup-waiting-dark --theme dark --scene waiting
shot popup-remove-light --theme light --scene remove
shot popup-remove-dark --theme dark --scene remove
ls -l "$out"/popup-*.png

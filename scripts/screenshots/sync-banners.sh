#!/usr/bin/env bash
# sync-banners.sh [build-dir]
# Screenshots of the sync banners and the status bar under them under Xvfb into
# screenshots/out/: the three stacked in the light and dark theme, each alone, changes
# given up, the sync folder behind the service, files waiting for disk space and the
# folder held by another instance (in a column as narrow as the window makes it), and none.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/sync_banners_preview/korvane_sync_banners_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_sync_banners_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 4 "$preview" "${@:2}"; }
shot sync-banners-light --theme light
shot sync-banners-dark --theme dark
shot sync-banners-offline --theme light --scene offline
shot sync-banners-unmaterializable --theme light --scene unmaterializable
shot sync-banners-refused --theme light --scene refused
shot sync-banners-push-blocked --theme light --scene push-blocked
shot sync-banners-given-up --theme light --scene given-up
shot sync-banners-given-up-dark --theme dark --scene given-up
shot sync-banners-mirror-error --theme light --scene mirror-error
shot sync-banners-none --theme light --scene none
# The longest messages of the bar, beside the sidebar and the rail as in the window.
shot sync-banners-disk-full-1200 --theme light --scene disk-full --width 1200 --beside 496
shot sync-banners-disk-full-1440 --theme light --scene disk-full --width 1440 --beside 496
shot sync-banners-folder-held --theme light --scene folder-held --width 1200 --beside 496
ls -l "$out"/sync-banners-*.png

#!/usr/bin/env bash
# browser-actions.sh [build-dir]
# Screenshots of the file browser's item actions under Xvfb into screenshots/out/: the
# menu of a file kept on this device (with "Afficher dans le dossier" and its unpin
# entry), the same menu opened from the row's "Plus d'actions" button, the menu of a selection, a name edited in place (the row's own name hidden
# under the field) and the destination picker with its title icon, light and dark, over
# the loopback fake service's sample tree.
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
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
for theme in light dark; do
  for step in item-menu more-menu selection-menu rename move; do
    shot "browser-$step-$theme" --step "$step" --width 1200 --theme "$theme"
  done
done
ls -l "$out"/browser-{item-menu,more-menu,selection-menu,rename,move}-*.png

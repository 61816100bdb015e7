#!/usr/bin/env bash
# shell.sh [build-dir]
# Screenshots of the signed-in frame under Xvfb into screenshots/out/, over the loopback
# fake service's sample tree: the root listing at 700, 1000 and 1400 px, the drawer, the
# narrow layout's rail open, the folded rail, the conflicts badge, the update notice and
# Ctrl+N from a page the drawer opened on the narrowest layout, light and dark.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/shell_preview/korvane_shell_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_shell_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
shot() { "$root/scripts/screenshot" "$out/$1.png" 7 "$preview" "${@:2}"; }
for theme in light dark; do
  for width in 700 1000 1400; do
    shot "shell-root-$width-$theme" --scene root --width "$width" --theme "$theme"
  done
  shot "shell-drawer-$theme" --scene drawer --width 1000 --theme "$theme"
  shot "shell-overlay-$theme" --scene overlay --width 1000 --theme "$theme"
  shot "shell-collapsed-$theme" --scene collapsed --width 1400 --theme "$theme"
  shot "shell-conflicts-$theme" --scene conflicts --width 1400 --theme "$theme"
  shot "shell-update-$theme" --scene update --width 1400 --theme "$theme"
  shot "shell-new-folder-700-$theme" --scene new-folder --width 700 --theme "$theme"
done
ls -l "$out"/shell-*.png

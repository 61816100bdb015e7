#!/usr/bin/env bash
# gallery.sh [build-dir]
# Takes screenshots of the design-system gallery in the light and the dark theme
# (controls page; feedback page with toasts; a dialog under toasts) under Xvfb, into
# screenshots/out/. The gallery starts slowly in a sanitizer build, hence the wait.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
gallery="$build/tools/gallery/korvane_gallery"
if [[ ! -x $gallery ]]; then
  echo "gallery not built: cmake --build $build --target korvane_gallery" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
for theme in light dark; do
  "$root/scripts/screenshot" "$out/gallery-$theme.png" 8 "$gallery" --theme "$theme"
  "$root/scripts/screenshot" "$out/gallery-$theme-feedback.png" 8 "$gallery" --theme "$theme" --page feedback --toasts
  "$root/scripts/screenshot" "$out/gallery-$theme-dialog.png" 8 "$gallery" --theme "$theme" --dialog --toasts
done
ls -l "$out"/gallery-*.png

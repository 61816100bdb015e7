#!/usr/bin/env bash
# pinned.sh [build-dir]
# Screenshots of the screen of items kept on this device under Xvfb into
# screenshots/out/: several pins (folders, files, a long name, one absent from the
# cached tree) in the light and dark theme, the same narrower, the empty screen, the spinner and the error.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/pinned_preview/korvane_pinned_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_pinned_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 10 "$preview" "${@:2}"; }
shot pinned-light --theme light
shot pinned-dark --theme dark
shot pinned-narrow --theme light --width 560
shot pinned-empty --theme dark --scene empty
shot pinned-empty-light --theme light --scene empty
shot pinned-loading --theme light --scene loading
shot pinned-error --theme dark --scene error
ls -l "$out"/pinned-*.png

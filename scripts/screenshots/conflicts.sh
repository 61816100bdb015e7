#!/usr/bin/env bash
# conflicts.sh [build-dir]
# Screenshots of the conflicts screen under Xvfb into screenshots/out/: three conflicts
# (one per kind, one item no longer cached) in the light and dark theme, the empty screen
# and the error.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/conflicts_preview/korvane_conflicts_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_conflicts_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
shot conflicts-light --theme light
shot conflicts-dark --theme dark
shot conflicts-empty --theme light --scene empty
shot conflicts-error --theme dark --scene error
ls -l "$out"/conflicts-*.png

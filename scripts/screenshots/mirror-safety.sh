#!/usr/bin/env bash
# mirror-safety.sh [build-dir]
# Screenshots under Xvfb into screenshots/out/ of the local mirror's questions, over the
# loopback fake service and a real sync folder watched by the engine: 25 files deleted
# at once (held for the user's answer), the sync folder deleted, the sync folder emptied
# and the user's pause, in French and English, at 1440x900 and 1000x700.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/mirror_safety_preview/korvane_mirror_safety_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_mirror_safety_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} QT_LOGGING_RULES=${QT_LOGGING_RULES:-korvane.*=false}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
for locale in fr en; do
  for size in 1440x900 1000x700; do
    for scene in held missing emptied; do
      shot "mirror-safety-$scene-$locale-$size" --scene "$scene" --locale "$locale" \
        --width "${size%x*}" --height "${size#*x}"
    done
  done
done
shot mirror-safety-paused-fr-1000x700 --scene paused --width 1000 --height 700
shot mirror-safety-held-dark-fr-1000x700 --scene held --theme dark --width 1000 --height 700
ls -l "$out"/mirror-safety-*.png

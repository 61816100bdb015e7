#!/usr/bin/env bash
# item-collaboration.sh [build-dir]
# Screenshots of a file's comments, tags and versions tabs (with data and in error), the
# lock section of its information in its three states, and the version history drawer
# with a pinned version, under Xvfb into screenshots/out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/item_collaboration_preview/korvane_item_collaboration_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_item_collaboration_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
shot item-comments --tab comments
shot item-comments-error --tab comments --fail
shot item-tags --tab tags
shot item-tags-error --tab tags --fail
shot item-versions --tab versions
shot item-versions-error --tab versions --fail
shot item-lock-none --tab info --lock none
shot item-lock-mine --tab info --lock mine
shot item-lock-other --tab info --lock other
shot item-lock-error --tab info --fail
shot item-version-drawer --drawer
shot item-version-drawer-dark --drawer --theme dark
ls -l "$out"/item-*

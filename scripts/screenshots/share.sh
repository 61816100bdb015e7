#!/usr/bin/env bash
# share.sh [build-dir]
# Screenshots of the share dialog under Xvfb into screenshots/out/: no access yet, the
# accesses with a group and an external address (light and dark), suggestions for a
# typed name, three recipients staged with the external callout, the settings of an
# access, the external invitation in windows 719 and 720 px wide, the general access
# with no link, an open link (light and dark), a protected link, the advanced options
# and a refused change, the ownership transfer before and after a pick, and an item and
# an access named as a hostile service may name them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/share_preview/korvane_share_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built (it needs the tests' fake service): cmake --build $build --target korvane_share_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 5 "$preview" "${@:2}"; }
shot share-empty-light --theme light --scene empty
shot share-access-light --theme light --scene access
shot share-access-dark --theme dark --scene access
shot share-suggestions-light --theme light --scene suggestions
shot share-staged-light --theme light --scene staged
shot share-edit-light --theme light --scene edit
shot share-invite-719-light --theme light --scene invite --width 719
shot share-invite-720-light --theme light --scene invite --width 720
shot share-link-restricted-light --theme light --scene link-restricted
shot share-link-public-light --theme light --scene link-public
shot share-link-public-dark --theme dark --scene link-public
shot share-link-protected-light --theme light --scene link-protected
shot share-link-advanced-light --theme light --scene link-advanced
shot share-link-error-light --theme light --scene link-error
shot share-ownership-light --theme light --scene ownership
shot share-ownership-picked-light --theme light --scene ownership-picked
shot share-hostile-light --theme light --scene hostile
ls -l "$out"/share-*.png

#!/usr/bin/env bash
# newcomer.sh [build-dir]
# Screenshots under Xvfb into screenshots/out/ of what a new member of an organization
# meets, running the real root view over the loopback fake service (Bob, his personal
# drive and Acme's): the settings (each section), the details dialog (each tab), the
# organization page and the drawer, at 1000x700 and 1440x900, rail open and closed,
# light and dark; and the invitation link pasted in the settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/newcomer_preview/korvane_newcomer_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_newcomer_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
for theme in light dark; do
  for size in 1000x700 1440x900; do
    width=${size%x*}
    height=${size#*x}
    for rail in open closed; do
      common=(--width "$width" --height "$height" --rail "$rail" --theme "$theme")
      tag="$size-$rail-$theme"
      for section in account preferences security advanced; do
        shot "newcomer-settings-$section-$tag" --scene settings --section "$section" "${common[@]}"
      done
      shot "newcomer-organization-$tag" --scene organization "${common[@]}"
      shot "newcomer-drawer-$tag" --scene drawer "${common[@]}"
      shot "newcomer-acme-$tag" --scene acme "${common[@]}"
    done
    for tab in 0 1 2 3 4 5 6; do
      shot "newcomer-details-$tab-$size-$theme" --scene details --tab "$tab" --width "$width" --height "$height" \
        --theme "$theme"
    done
  done
done
shot newcomer-invitation-link --scene invitation --section account --width 1000 --height 700
ls -l "$out"/newcomer-*.png

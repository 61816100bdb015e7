#!/usr/bin/env bash
# security-page.sh [build-dir]
# Screenshots of the account security page under Xvfb into screenshots/out/, over the
# loopback fake service: the page with the second factor off (light and dark, top and
# scrolled to the password and profile), the enrolment panel after a refused code (light
# and dark), the recovery codes just issued, the second factor on with few codes left,
# and every section failing to load.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/account_preview/korvane_account_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built (it needs the tests' fake service): cmake --build $build --target korvane_account_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" "${WAIT_SECONDS:-6}" "$preview" "${@:2}"; }
shot security-page-light --theme light
shot security-page-dark --theme dark
shot security-page-lower-light --theme light --scroll 900
shot security-page-lower-dark --theme dark --scroll 900
shot security-enrollment-light --theme light --scene enrollment
shot security-enrollment-dark --theme dark --scene enrollment
shot security-codes-light --theme light --scene codes
shot security-enabled-dark --theme dark --scene enabled
shot security-error-light --theme light --scene error
shot security-page-narrow --theme light --width 760
ls -l "$out"/security-*.png

#!/usr/bin/env bash
# e2ee.sh [build-dir]
# Screenshots of the encryption keys page under Xvfb into screenshots/out/: the list of
# keys (active, without label, revoked) in the light and dark theme, a narrow window, no
# key, a key being created, the creation and revocation dialogs, a failed list, and the
# screen of a tier without the feature.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/e2ee_preview/korvane_e2ee_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built (it needs the tests' fake service): cmake --build $build --target korvane_e2ee_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 6 "$preview" "${@:2}"; }
shot e2ee-keys-light --theme light
shot e2ee-keys-dark --theme dark
shot e2ee-keys-narrow --theme light --width 640
shot e2ee-empty-light --theme light --scene empty
shot e2ee-busy-light --theme light --scene busy
shot e2ee-busy-dark --theme dark --scene busy
shot e2ee-new-key-dialog-light --theme light --scene new-key-dialog
shot e2ee-new-key-dialog-dark --theme dark --scene new-key-dialog
shot e2ee-revoke-dialog-light --theme light --scene revoke-dialog
shot e2ee-error-dark --theme dark --scene error
shot e2ee-reserved-light --theme light --scene reserved
shot e2ee-reserved-dark --theme dark --scene reserved
ls -l "$out"/e2ee-*.png

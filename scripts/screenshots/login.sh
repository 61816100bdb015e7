#!/usr/bin/env bash
# login.sh [build-dir]
# Screenshots of the sign-in screens under Xvfb into screenshots/out/: the sign-in
# screen in the light and dark theme, its second-factor step, its error box, the narrow
# card layout, the long message of a locked credential store in both layouts, the
# forgot-password dialog and the splash screen; the field checks and a wrong
# second-factor code at 1440x900 and 1000x700.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/auth_preview/korvane_auth_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_auth_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 6 "$preview" "${@:2}"; }
shot login-light --theme light
shot login-dark --theme dark
shot login-mfa-light --theme light --step mfa
shot login-mfa-dark-en --theme dark --step mfa --locale en
shot login-error-narrow --theme light --step error --width 760
shot login-keyring --theme light --step keyring
shot login-keyring-narrow --theme dark --step keyring --width 760
shot login-forgot --theme light --step forgot
shot login-splash --theme light --step splash
for size in 1440x900 1000x700; do
  shot "login-checks-$size" --theme light --step checks --width "${size%x*}" --height "${size#*x}"
  shot "login-mfa-invalid-$size" --theme light --step mfa-invalid --width "${size%x*}" --height "${size#*x}"
done
ls -l "$out"/login-*.png

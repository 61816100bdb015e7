#!/usr/bin/env bash
# admin-console.sh [build-dir] [display]
# Screenshots of the administration console as bob (owner of Acme, tenant administrator)
# uses it, at 1440x900 and 1000x700, into screenshots/out/: signed in and back in Acme,
# the antivirus page with its counts, the infected file's details, the DLP findings,
# the 500 Mo group quota's dialog (in whole Go, it opens with 0), a refused webhook in
# the error snackbar (the kind's title, the service's reason below it; the dialog
# closed), Acme's members (the own row in line with the others), the one-time code of an
# invitation just sent, the new webhook dialog, and carol (a viewer) without the console.
# Runs its own Xvfb on the given display (default :73).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
display=${2:-:73}
preview="$build/tools/admin_console_preview/korvane_admin_console_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_admin_console_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
# shot <name> <width> <height> <seconds> [preview args...]
shot() {
  local name=$1 width=$2 height=$3 wait_s=$4
  shift 4
  "$preview" --width "$width" --height "$height" "$@" 2>/dev/null &
  local pid=$!
  sleep "$wait_s"
  import -window root -crop "${width}x${height}+0+0" +repage "$out/$name-${width}x${height}.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
for size in "1440 900" "1000 700"; do
  read -r w h <<<"$size"
  shot admin-console-home "$w" "$h" 6 --scene home
  shot admin-console-antivirus "$w" "$h" 8 --scene antivirus
  shot admin-console-inspect "$w" "$h" 10 --scene inspect
  shot admin-console-findings "$w" "$h" 8 --scene findings
  shot admin-console-quota-edit "$w" "$h" 9 --scene quota-edit
  shot admin-console-webhook-refused "$w" "$h" 8 --scene webhook-refused
  shot admin-console-groups "$w" "$h" 8 --scene groups
  shot admin-console-organization "$w" "$h" 9 --scene organization
  shot admin-console-invite-link "$w" "$h" 11 --scene invite-link
  shot admin-console-webhook-form "$w" "$h" 10 --scene webhook-form
  shot admin-console-carol "$w" "$h" 8 --scene console --user carol
done
ls -l "$out"/admin-console-*

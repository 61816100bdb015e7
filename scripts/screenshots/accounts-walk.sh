#!/usr/bin/env bash
# accounts-walk.sh [build-dir]
# Two accounts of one machine by turns, walked through the window with xdotool in a fresh
# Xvfb display, 1440x900 unless KORVANE_WALK_SIZE gives another (e.g. 1000x700), over the
# loopback fake service; a picture at each step and the focus after each key into
# screenshots/out/ (accounts-walk-<width>-*):
# - Bob on his files keeps "Rapport.docx" on the device (its right-click menu) and sends a
#   folder of two files (the top bar's button): "Fichiers hors-ligne" lists the file, the
#   transfers card the two uploads;
# - the rail's "Se déconnecter", then Alice signs in on the same drive: her "Fichiers
#   hors-ligne" is empty, her transfers card too;
# - Alice signs out and Bob signs in again: his kept file and his uploads are back.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/newcomer_preview/korvane_newcomer_preview"
if [[ ! -x $preview ]]; then
  echo "not built: $preview (cmake --build $build --target korvane_newcomer_preview)" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
display=(-a)
[[ -n ${KORVANE_XVFB_DISPLAY:-} ]] && display=(-n "$KORVANE_XVFB_DISPLAY")
size=${KORVANE_WALK_SIZE:-1440x900}
width=${size%x*} height=${size#*x}
helpers=$(<"$root/scripts/screenshots/walk-helpers.bash")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Dossier de Bob"
for name in "Contrat Bob.txt" "Bilan Bob.txt"; do
  echo "contenu de $name" > "$work/Dossier de Bob/$name"
done
xvfb-run "${display[@]}" -s "-screen 0 ${width}x${height}x24" bash -c "$helpers"'
  set -euo pipefail
  preview=$1 width=$2 height=$3 work=$4 out=$5
  map="$work/map.txt"
  tag="accounts-walk-$width"
  rm -f "$out/$tag-focus.txt"
  shown() { grep -q "^$1 " "$map"; }
  # A rail entry: on the rail when the window is wide, else through its handle; the rail
  # opened over the page is folded again after an entry that did not change the page.
  rail() {
    local over=0
    if ! shown "$1"; then click context-rail-handle-narrow; sleep 1.2; over=1; fi
    for _ in $(seq 1 6); do
      shown "$1" && break
      xdotool mousemove $((width - 120)) $((height / 2)) click 5 click 5 click 5; sleep 0.6
    done
    click "$1"
    if [[ $over == 1 ]]; then
      sleep 1
      if shown railCollapse; then click railCollapse; sleep 1; fi
    fi
  }
  sign_in() { # e-mail
    xdotool key ctrl+a; xdotool type --delay 10 "$1"; xdotool key Tab
    xdotool type --delay 10 "motdepasse"; xdotool key Return
  }
  sign_out() {
    shown closeTransfersButton && { click closeTransfersButton; sleep 0.8; }
    rail railSignOut
  }
  HOME=$work "$preview" --scene home --width "$width" --height "$height" --map "$map" >"$work/log" 2>&1 &
  pid=$!
  sleep 8
  shot 01-bob-files 0

  # "Rapport.docx", the third row, kept on the device from its right-click menu.
  set -- $(place sortByName); x=$1
  set -- $(place filesTableHeader); y=$(($2 + 48 + 64 * 2))
  xdotool mousemove "$x" "$y" click 3; sleep 1.2
  shot 02-bob-file-menu 0.3; focus "the file menu"
  click text:Toujours_garder_sur_cet_appareil; shot 03-bob-kept 2.5
  click importFolderButton; sleep 1.5
  xdotool type --delay 5 "$work/Dossier de Bob"; xdotool key Return
  shot 04-bob-folder-sent 4
  shown closeTransfersButton && { click closeTransfersButton; sleep 0.8; }
  rail rail.offline; shot 05-bob-offline 1.5

  sign_out; shot 06-signed-out 2.5; focus "signed out"
  sign_in alice@acme.example; shot 07-alice-files 6; focus "alice signed in"
  rail rail.offline; shot 08-alice-offline 1.5
  rail rail.transfers; shot 09-alice-transfers 1.5

  sign_out; shot 10-signed-out-again 2.5
  sign_in bob@acme.example; shot 11-bob-again 6; focus "bob signed in again"
  rail rail.offline; shot 12-bob-offline-again 1.5
  rail rail.transfers; shot 13-bob-transfers-again 1.5
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' bash "$preview" "$width" "$height" "$work" "$out"

#!/usr/bin/env bash
# screen-faults-walk.sh [build-dir]
# Walks through the window with xdotool in a fresh Xvfb display, 1440x900 unless
# KORVANE_WALK_SIZE gives another (e.g. 1000x700) (signed in as
# Bob on Acme's files, over the loopback fake service), a picture at each step and the
# focus after each key into screenshots/out/ (screen-faults-<width>-*):
# - "Nouveau dossier", a name typed, Escape: "Abandonner la saisie ?" (its focus on
#   "Annuler"); Escape keeps the name; Escape then "Annuler" keeps it; Escape then
#   "Abandonner" closes; "Nouveau dossier" again and Escape with nothing typed closes at once;
# - a file selected, "Partager", an address typed and staged, the close button: the same
#   question; "Annuler" keeps the recipient, Escape then "Abandonner" closes;
# - "Groupes", a group opened with a click: no ring on its back arrow; Shift+Tab onto an
#   icon button shows one; Escape back to the groups;
# - "Recherche", then back twice with Alt+Left (the groups, then the files).
# The gallery's one way back is walked by public-links-walk.sh and first-use-walk.sh,
# the refused pictures of the preview by document-preview.sh.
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
xvfb-run "${display[@]}" -s "-screen 0 ${width}x${height}x24" bash -c "$helpers"'
  set -euo pipefail
  preview=$1 width=$2 height=$3 work=$4 out=$5
  map="$work/map.txt"
  tag="screen-faults-$width"
  rm -f "$out/$tag-focus.txt"
  # The rail holds "Nouveau dossier" when the window is wide; narrower, its shortcut.
  newfolder() {
    if grep -q "^text:Nouveau_dossier " "$map"; then click text:Nouveau_dossier
    else xdotool mousemove 600 600 click 1; sleep 0.5; xdotool key ctrl+n; fi
  }
  HOME=$work "$preview" --scene acme --width "$width" --height "$height" --map "$map" >"$work/log" 2>&1 &
  pid=$!
  sleep 8
  shot 01-acme-files 0

  # A name typed into a dialog survives a stray Escape.
  newfolder; sleep 1.5
  xdotool type --delay 20 "Rapports 2026"; shot 02-name-typed 0.5
  xdotool key Escape; shot 03-escape-asks; focus "Escape with a name typed"
  xdotool key Escape; shot 04-escape-again-keeps; focus "Escape on the question"
  xdotool key Escape; sleep 1; click text:Annuler; shot 05-annuler-keeps; focus "Annuler on the question"
  xdotool key Escape; sleep 1; click text:Abandonner; shot 06-abandonner-closes; focus "Abandonner"
  newfolder; sleep 1.5
  xdotool key Escape; shot 07-empty-escape-closes; focus "Escape with nothing typed"

  # Recipients staged in the share dialog survive its close button.
  # "Compte rendu.pdf", the fourth row of the list.
  xdotool mousemove 400 450 click 1; sleep 1
  grep -q "^shareSelectionButton " "$map" || { xdotool mousemove 400 452 click 1; sleep 1; }
  click shareSelectionButton; sleep 2
  click recipientSearchField; xdotool type --delay 20 "claire@exemple.fr"; sleep 1; xdotool key Return
  shot 08-recipient-staged 1.5
  click shareHubClose; shot 09-close-asks; focus "the share dialog close button with a recipient staged"
  click text:Annuler; shot 10-annuler-keeps-recipient; focus "Annuler"
  xdotool key Escape; sleep 1; click text:Abandonner; shot 11-abandonner-closes-share; focus "Abandonner"

  # Icon buttons ring only for the keyboard: none on the back arrow of a group page
  # opened with a click, one once the keys reach an icon button.
  click text:Groupes; sleep 2; click groupCard; shot 12-group-no-ring 2; focus "a group opened with a click"
  for _ in $(seq 1 12); do
    grep -q "^#focus korvane::AppIconButton" "$map" && break
    xdotool key shift+Tab; sleep 0.6
  done
  shot 13-keys-ring 0.3; focus "Shift+Tab onto an icon button"
  xdotool key Escape; shot 14-escape-back-to-groups 1.5; focus "Escape"

  # The way back over the pages.
  click text:Recherche; shot 15-search 1.5
  xdotool key alt+Left; shot 16-back-to-groups 1.5; focus "Alt+Left from the search"
  xdotool key alt+Left; shot 17-back-to-files 1.5; focus "Alt+Left from the groups"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' bash "$preview" "$width" "$height" "$work" "$out"
ls -l "$out"/screen-faults-"$width"-*

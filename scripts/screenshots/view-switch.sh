#!/usr/bin/env bash
# view-switch.sh [build-dir]
# Walks the file browser's list and grid through the window with xdotool, in a fresh
# Xvfb display at 1440x900, over the real application and the loopback fake service (a
# root of 133 items), and takes a picture at each step into screenshots/out/: the list
# scrolled down, two rows selected by Ctrl+click (a plain click opens a row), the grid
# from its "Vue grille" button (same selection, the current item's card in sight), a
# card clicked (with a selection, the click toggles it into the selection) and the
# current card moved with the arrow keys, the list again from its button (the current
# row in sight), then the grid and the list from the keyboard (Shift+Tab, which walks
# the current row or card to the first, out to "Vue grille" or "Vue liste", Space).
# What the browser showed at each step (view, cards laid out, current item) goes to
# screenshots/out/view-switch-states.txt.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/files_walk_preview/korvane_files_walk_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_files_walk_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
display=(-a)
[[ -n ${KORVANE_XVFB_DISPLAY:-} ]] && display=(-n "$KORVANE_XVFB_DISPLAY")
xvfb-run "${display[@]}" -s "-screen 0 1440x900x24" bash -c '
  set -euo pipefail
  preview=$1 work=$2 out=$3
  map="$work/map.txt"
  states="$out/view-switch-states.txt"
  : >"$states"
  shot() { sleep "${2:-1}"; import -window root "$out/view-switch-$1.png"; sleep 0.6; echo "$1 $(grep "^#state" "$map")" >>"$states"; }
  place() { # the first line of the map matching a pattern: "x y"
    local line=""
    for _ in $(seq 1 30); do line=$(grep -m1 -E "$1" "$map" 2>/dev/null || true); [[ -n $line ]] && break; sleep 0.3; done
    [[ -n $line ]] || { echo "nothing like $1 on screen" >&2; return 1; }
    set -- $line; echo "$2 $3"
  }
  click() { local at; at=$(place "$1"); xdotool mousemove ${at% *} ${at#* } click 1; }
  focus_on() { # name [key]: Tab (or the key) until the named widget has the keyboard
    for _ in $(seq 1 80); do
      sleep 0.6
      grep -q "^#focus $1\$" "$map" && return 0
      xdotool key "${2:-Tab}"
    done
    echo "could not Tab to $1" >&2; return 1
  }
  HOME=$work "$preview" --step home --many 120 --width 1400 --map "$map" >"$work/log" 2>&1 &
  pid=$!
  sleep 7
  # The list, scrolled down with the wheel.
  at=$(place "^row:")
  xdotool mousemove ${at% *} ${at#* }
  for _ in $(seq 1 12); do xdotool click 5; sleep 0.05; done
  shot 01-list-scrolled
  # Two rows selected, each by a Ctrl+click: a plain click would open the first.
  rows=""
  for _ in $(seq 1 30); do
    rows=$(grep "^row:Note_" "$map" 2>/dev/null | sed -n "3p;4p" || true)
    [[ $(echo "$rows" | grep -c .) -eq 2 ]] && break
    sleep 0.5
  done
  first=$(echo "$rows" | sed -n 1p); second=$(echo "$rows" | sed -n 2p)
  set -- $first; xdotool keydown ctrl mousemove "$2" "$3" click 1 keyup ctrl
  set -- $second; sleep 0.3; xdotool keydown ctrl mousemove "$2" "$3" click 1 keyup ctrl
  shot 02-list-selected
  # The grid from its button.
  click "^gridViewButton "
  shot 03-grid-from-button 1.5
  # A card clicked: with rows selected the click toggles it (into the selection); then
  # the current card moved right and down with the arrows.
  at=$(place "^card:Note_")
  xdotool mousemove ${at% *} ${at#* } click 1
  xdotool key Right Right Down
  shot 04-grid-current-moved
  # The list again from its button: the row of the current item in sight.
  click "^listViewButton "
  shot 05-list-from-button 1.5
  # The grid from the keyboard: Shift+Tab up the rows and out to "Vue grille", Space.
  focus_on gridViewButton shift+Tab
  xdotool key space
  shot 06-grid-from-keyboard 1.5
  # And the list from the keyboard: Shift+Tab to "Vue liste", Space.
  focus_on listViewButton shift+Tab
  xdotool key space
  shot 07-list-from-keyboard 1.5
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' bash "$preview" "$work" "$out"
cat "$out/view-switch-states.txt"
ls -l "$out"/view-switch-*.png

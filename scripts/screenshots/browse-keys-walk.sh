#!/usr/bin/env bash
# browse-keys-walk.sh [build-dir]
# Walks the file browser by keys and mouse with xdotool, as a user would, at 1440x900
# and 1000x700 (browse-keys-<width>-*), a picture at each step and the focus after each
# key into browse-keys-<width>-focus.txt:
# - a Ctrl-click on a row (a plain click opens it), Shift+Down twice (three selected),
#   Shift+End (on to the last row), Escape;
# - into "Documents" with a click, then the mouse's back button over a row (back at the
#   root, no row chosen);
# - F2 on a row and Escape (the name as it was, nothing renamed);
# - the selected row's menu by the menu key, "Deplacer vers..." : Tab onto the folders,
#   Down, Right (a level opened), Space (chosen), then "Annuler" with the mouse; the move
#   dialog opened from the selection bar's button and closed with Escape (the keyboard
#   back on the rows each time);
# - "Nouveau dossier" by Ctrl+N, a name, Return; the grid by its button, Right (the
#   keyboard goes on in the grid), the list again.
# KORVANE_XVFB_DISPLAY=<n> picks the walk's display number (any free one otherwise).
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
display=(-a)
[[ -n ${KORVANE_XVFB_DISPLAY:-} ]] && display=(-n "$KORVANE_XVFB_DISPLAY")
helpers=$(<"$root/scripts/screenshots/walk-helpers.bash")
for size in 1440x900 1000x700; do
  width=${size%x*} height=${size#*x}
  work=$(mktemp -d)
  rm -f "$out/browse-keys-$width-focus.txt"
  xvfb-run "${display[@]}" -s "-screen 0 ${width}x${height}x24" bash -c "$helpers"'
    set -euo pipefail
    preview=$1 width=$2 height=$3 work=$4 out=$5
    map="$work/map.txt"
    tag=browse-keys-$width
    key() { xdotool key "$@"; }
    state() { echo "$1: $(grep -m1 "^#state" "$map" || echo "#state none")" >> "$out/$tag-focus.txt"; }
    HOME=$work "$preview" --step home --width "$width" --height "$height" --map "$map" >"$work/log" 2>&1 &
    pid=$!
    sleep 12
    # A Ctrl-click selects its row alone after Escape has emptied the selection; with a
    # selection in progress a plain click would toggle, and without one it opens.
    pick() { key Escape; sleep 0.4; xdotool keydown ctrl; click "$1"; xdotool keyup ctrl; }
    pick row:Documents; key shift+Down shift+Down; shot 01-shift-down-widens 0.8; focus "Shift+Down twice"
    key shift+End; shot 02-shift-end-to-the-last-row 0.8; key Escape; key Home; sleep 0.8
    click row:Documents; sleep 2
    xdotool mousemove $(place row:Contrats) click 8; shot 03-mouse-back-button 2; focus "the mouse back button over a row"; state "after the back button"
    pick row:Budget_prévisionnel_2026.xlsx; key F2; sleep 0.6; key Escape; shot 04-escape-cancels-the-rename 0.8; focus "Escape in the rename field"
    pick row:Budget_prévisionnel_2026.xlsx; key Menu; sleep 1.2; click text:Deplacer_vers...; sleep 1.5
    key Tab; sleep 0.4; until_focus moveFolderRow Tab 4; key Down; sleep 0.3; key Right; sleep 1.2; key space
    shot 05-move-dialog-by-keys 0.8; focus "a folder chosen by keys"
    click moveCancel; sleep 1; focus "after Annuler"
    pick row:Budget_prévisionnel_2026.xlsx; click moveSelectionButton; sleep 1.5; key Escape; shot 06-escape-from-the-bar-s-dialog 1; focus "Escape on the dialog opened by the bar"
    key Escape; sleep 0.5; key ctrl+n; sleep 1; xdotool type --delay 30 "Dossier au clavier"; key Return; shot 07-new-folder 2; focus "Ctrl+N, a name, Return"
    click gridViewButton; sleep 2; key Right; shot 08-grid-takes-the-keys 1; focus "the grid by its button, then Right"; state "after Right in the grid"
    click listViewButton; shot 09-list-again 1.5; focus "the list by its button"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' bash "$preview" "$width" "$height" "$work" "$out"
  rm -rf "$work"
done
ls -l "$out"/browse-keys-*

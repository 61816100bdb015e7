#!/usr/bin/env bash
# files-walk.sh [build-dir]
# Screenshots under Xvfb into screenshots/out/ of the real application over the loopback
# fake service (two drives, search, previews, uploads, blank documents): the files as
# they come, one file selected (the selection bar's "Partager"), the grid, a narrow
# window's compact rows with their thumbnails, the search page with a hit's menu, a PDF
# hit opened in the reader, the organization drive the user only reads (the create
# actions offered all the same), and "Document texte" created and opened in the editor page.
# Then a walk through the window with xdotool, as a new user would, at 1440x900 and
# 1000x700 (files-walk-keys-<width>-*): a Ctrl-click selects (a plain click opens), Ctrl+A,
# a right click's menu and the menu key's, F2's field and Delete's question left with
# Escape, a click into a folder, Backspace up, Alt+Left and Alt+Right, Enter on a folder
# row, Alt+Up, a sort by name, the grid and back, a folder row dragged onto another
# (a file's row starts no drag in the list),
# Ctrl+K's search, a hit opened with a double click and its viewer left with Escape, a
# hit's menu key, and Alt+Left, which leaves the search on screen (a sidebar page has no
# page before it); the focus after each key goes to files-walk-keys-<width>-focus.txt.
# KORVANE_XVFB_DISPLAY=<n> picks the walk's display number (any free one otherwise).
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview files_walk_preview
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
shot files-walk-home --step home
shot files-walk-selection --step selection
shot files-walk-selection-dark --step selection --theme dark
shot files-walk-grid --step grid
shot files-walk-compact --step compact --width 560
shot files-walk-search-menu --step search-menu
shot files-walk-reader --step reader
shot files-walk-team --step team
shot files-walk-new-document --step new-document

for size in 1440x900 1000x700; do
  width=${size%x*} height=${size#*x}
  work=$(mktemp -d)
  rm -f "$out/files-walk-keys-$width-focus.txt"
  in_xvfb "$width" "$height" "$work" "$preview" '
    map="$work/map.txt"
    tag=files-walk-keys-$width
    key() { xdotool key "$@"; }
    app_start --step home
    sleep 9
    shot 01-files 0
    # A Ctrl-click selects its row alone after Escape has emptied the selection; with a
    # selection in progress a plain click would toggle, and without one it opens.
    pick() { key Escape; sleep 0.4; xdotool keydown ctrl; click "$1"; xdotool keyup ctrl; }
    pick row:Budget_prévisionnel_2026.xlsx; shot 02-ctrl-click-selects; focus "Ctrl-click on a row"
    key ctrl+a; shot 03-ctrl-a
    key Escape; sleep 0.6
    rclick row:Budget_prévisionnel_2026.xlsx; shot 04-right-click-menu 1.5; key Escape; sleep 0.6; focus "Escape on the menu"
    pick row:Budget_prévisionnel_2026.xlsx; key Menu; shot 05-menu-key 1.5; key Escape; sleep 0.6
    pick row:Budget_prévisionnel_2026.xlsx; key F2; shot 06-f2-renames-in-place; focus "F2"; key Escape; sleep 0.6
    pick row:Budget_prévisionnel_2026.xlsx; key Delete; shot 07-delete-asks 1.5; focus "Delete"; key Escape; shot 08-escape-keeps-it; focus "Escape on the question"
    key Escape; sleep 0.6
    click row:Documents; shot 09-click-opens 2; focus "click on a folder"
    key BackSpace; shot 10-backspace-goes-up 2; focus "Backspace"
    key alt+Left; shot 11-alt-left-back 2
    key alt+Right; shot 12-alt-right-forward 2
    pick row:Projets_2026; key Escape; key Up; key Return; shot 13-enter-opens-the-row-above 2; focus "Enter on a folder row"
    key alt+Up; shot 14-alt-up 2
    click sortByName; shot 15-sorted-by-name-descending 1.5
    click sortByName; sleep 1
    click gridViewButton; shot 16-grid 2
    click listViewButton; shot 17-list-again 2
    from=$(place row:Archives_vides); to=$(place row:Projets_2026)
    xdotool mousemove $from mousedown 1; sleep 0.3
    xdotool mousemove_relative 0 8; sleep 0.3; xdotool mousemove $to; sleep 0.6; xdotool mousemove_relative 2 2; sleep 0.4
    shot 18-dragging-onto-a-folder 0.2
    xdotool mouseup 1; shot 19-dropped-moved 2.5
    key ctrl+k; sleep 1.5; xdotool type --delay 40 "contrat"; shot 20-search 2.5; focus "typing in the search"
    double hit:Contrat_cadre_signé.pdf; shot 21-double-click-opens-the-hit 3; focus "double click on a hit"
    key Escape; shot 22-escape-leaves-the-viewer 2; focus "Escape in the viewer"
    key ctrl+k; sleep 1.5; xdotool type --delay 40 "contrat"; sleep 2.5
    click searchField; until_focus searchHitRows Tab 6; key Down; key Menu; shot 23-hit-menu-key 2; focus "the menu key on a hit"
    key Escape; sleep 0.6; key alt+Left; shot 24-alt-left-stays-on-the-search 2; focus "Alt+Left on the search page"
    app_stop
  '
  rm -rf "$work"
done
ls -l "$out"/files-walk-*.png

#!/usr/bin/env bash
# public-folder-row-menu-walk.sh [build-dir]
# The row menu of a shared folder, walked through the window with xdotool in a fresh Xvfb
# display at 1440x900 and 1000x700, signed out on "/p", a picture at each step into
# screenshots/out/ (public-folder-row-menu-<width>-*):
# - a file dropped ("Déposer un fichier", the service answering 4 s later) and, while the
#   upload runs, the menu of "notes.md" opened; the upload ends under the open menu, its
#   new row moves "notes.md" down, and "Supprimer" asks about "notes.md" still; Escape;
# - the menu's other items on "notes.md": "Renommer" and its Escape, "Déplacer" and the
#   picker's Escape; Escape on the menu itself closes it without acting.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise);
# KORVANE_WALK_SIZE=WxH walks one size only.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need links public_links_walk

walk_one() { # width height
  local work
  work=$(mktemp -d)
  printf 'déposé pendant que le menu est ouvert\n' > "$work/a-depot.txt"
  in_xvfb "$1" "$2" "$work" "$links" '
    map="$work/map.txt"
    tag="public-folder-row-menu-$width"
    app_start --signed-out --upload-delay 4000
    sleep 7
    # Nothing holds the keys before a first press in a window without a manager.
    click landing-link
    xdotool type --delay 5 "FolderLinkToken01"; xdotool key Return; shot 01-folder 2.5
    click share-folder-upload; sleep 1.5
    xdotool type --delay 5 "$work/a-depot.txt"; xdotool key Return; sleep 0.5
    # notes.md, the last of the four rows.
    click share-entry-actions 4; shot 02-menu-during-the-upload 0.5
    shot 03-upload-ended-under-the-menu 5
    # The last item, "Supprimer".
    xdotool key Up Return; shot 04-delete-asks-for-notes 1
    xdotool key Escape; shot 05-nothing-deleted 1
    # notes.md is the fifth row now.
    click share-entry-actions 5; sleep 0.8; xdotool key Down Return; shot 06-rename-notes 1
    xdotool key Escape; sleep 0.8
    click share-entry-actions 5; sleep 0.8; xdotool key Down Down Return; shot 07-move-notes 1.5
    xdotool key Escape; sleep 0.8
    click share-entry-actions 5; sleep 0.8; xdotool key Escape; shot 08-menu-closed 0.8
  '
  rm -rf "$work"
}

if [[ -n ${KORVANE_WALK_SIZE:-} ]]; then
  walk_size
  walk_one "$width" "$height"
else
  walk_one 1440 900
  walk_one 1000 700
fi
ls -l "$out"/public-folder-row-menu-*

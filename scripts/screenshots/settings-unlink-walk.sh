#!/usr/bin/env bash
# settings-unlink-walk.sh [build-dir]
# Walks through the settings' "Dissocier ce PC" with xdotool in a fresh Xvfb display,
# 1440x900 unless KORVANE_WALK_SIZE gives another (e.g. 1000x700), over the settings
# preview whose unlinking fails to delete the sync folder; a picture at each step and the
# focus after each key into screenshots/out/ (settings-unlink-walk-<width>-*):
# - the "Avancé" section; "Dissocier ce PC" by a click: the question, left with Escape
#   (the focus back on the entry);
# - the entry again by the keyboard (Tab to it, Enter): the question, left with "Annuler";
# - the entry again, "Dissocier": the failure's message (what failed, that the device
#   stays linked and the sync goes on), its close button, then Escape.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview settings_preview
walk_size
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in_xvfb "$width" "$height" "$work" "$preview" '
  map="$work/map.txt"
  tag="settings-unlink-walk-$width"
  rm -f "$out/$tag-focus.txt"
  entry() {
    scroll_to "$1" $((width / 2)) $((height / 2)) 12 3 || true
    click "$1"
  }
  app_start --scene settings --section advanced --unlink-fails
  sleep 3
  shot 01-advanced 0

  entry unlinkEntry
  shot 02-question 1
  focus question-by-click
  xdotool key Escape
  shot 03-question-left 1
  focus after-escape

  until_focus "korvane::AppListTile unlinkEntry" Tab 30
  focus entry-by-tab
  xdotool key Return
  shot 04-question-by-key 1
  focus question-by-key
  click text:Annuler
  shot 05-cancelled 1
  focus after-cancel

  entry unlinkEntry
  sleep 1
  click text:Dissocier
  shot 06-failure-message 1.5
  focus after-failure
  click toastClose
  shot 07-message-closed 1
  xdotool key Escape
  shot 08-escape 1
  focus after-last-escape
  app_stop
'
ls -l "$out"/settings-unlink-walk-"$width"-*.png

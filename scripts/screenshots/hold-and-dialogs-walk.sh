#!/usr/bin/env bash
# hold-and-dialogs-walk.sh [build-dir]
# Dialogs and long presses walked through the window under a window manager (openbox)
# with xdotool, in fresh Xvfb displays at 1440x900 and 1000x700 (KORVANE_WALK_SIZE=WxH
# walks one size only), a picture at each step and the focus after each key into
# screenshots/out/ (hold-dialogs-<width>-*):
# - "Nouveau dossier" with a name typed, closed by Escape, by "Annuler" and by a click
#   beside its card: it closes at once each time and makes nothing;
# - a trash row, a group card and a member row held still: each opens its menu at the
#   window's top-left corner, Escape closes it; the group opened with a click and left
#   with the mouse's back button.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise).
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview newcomer_preview
sizes=(1440x900 1000x700)
[[ -n ${KORVANE_WALK_SIZE:-} ]] && sizes=("$KORVANE_WALK_SIZE")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for size in "${sizes[@]}"; do
  rm -rf "$work/home" && mkdir -p "$work/home"
  in_xvfb "${size%x*}" "${size#*x}" "$work/home" "$preview" '
    map="$work/map.txt"
    tag="hold-dialogs-$width"
    rm -f "$out/$tag"-*
    openbox >/dev/null 2>&1 &
    sleep 1
    # The window under the window manager: its frame takes a little of the display.
    width=$((width - 40)) height=$((height - 60))
    newfolder() {
      if grep -q "^text:Nouveau_dossier " "$map"; then click text:Nouveau_dossier
      # Below the rows: the list takes the keys, no row is opened.
      else xdotool mousemove $((width / 2)) $((height - 80)) click 1; sleep 0.5; xdotool key ctrl+n; fi
      sleep 1.5
    }
    hold() { local at; at=$(place "$@"); xdotool mousemove $at mousedown 1; sleep 1.5; xdotool mouseup 1; }
    app_start --scene acme
    sleep 8; shot 01-files 0

    newfolder; xdotool type --delay 20 "Rapports 2026"; shot 02-name-typed 0.3
    xdotool key Escape; shot 03-escape-closes; focus "Escape with a name typed"
    newfolder; xdotool type --delay 20 "Rapports 2026"
    click text:Annuler; shot 04-annuler-closes; focus "Annuler with a name typed"
    newfolder; xdotool type --delay 20 "Rapports 2026"
    xdotool mousemove 30 $((height - 30)) click 1; shot 05-click-beside-closes; focus "a click beside the card"

    # The sidebar scrolls its lower rows into view.
    scroll_to sidebar.trash 120 $((height / 2)) 6 3 || true
    click sidebar.trash; sleep 2; shot 06-trash 0
    if shown trashRow || place trashRow >/dev/null 2>&1; then
      hold trashRow; shot 07-trash-row-held 0.8; focus "a trash row held"
      xdotool key Escape; shot 08-trash-menu-closed 0.8; focus "Escape on its menu"
    fi

    scroll_to sidebar.groups 120 $((height / 2)) 6 3 4 || true
    click sidebar.groups; sleep 2
    hold groupCard; shot 09-group-card-held 0.8; focus "a group card held"
    xdotool key Escape; shot 10-group-menu-closed 0.8
    click groupCard; sleep 2; shot 11-group-opened 0
    xdotool mousemove $((width / 2)) $((height / 2)) click 8; shot 12-mouse-back 1.5; focus "the mouse back button on the group"

    click sidebar.organization; sleep 2.5
    hold organizationMemberIdentity 2; shot 13-member-row-held 0.8; focus "a member row held"
    xdotool key Escape; shot 14-member-menu-closed 0.8; focus "Escape on its menu"
    app_stop
  '
done

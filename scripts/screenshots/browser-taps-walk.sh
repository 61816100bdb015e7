#!/usr/bin/env bash
# browser-taps-walk.sh [build-dir]
# The file list's clicks and the toasts, walked through the window under a window manager
# (openbox) with xdotool, in fresh Xvfb displays at 1440x900 and 1000x700
# (KORVANE_WALK_SIZE=WxH walks one size only), a picture at each step into
# screenshots/out/ (browser-taps-<width>-*):
# - a plain click on a picture opens it over the window, Escape closes it;
# - a Ctrl-click selects a file, a Shift-click adds the range from it, a plain click on a
#   selected row takes it out of the selection;
# - Ctrl+C three times: three toasts in the window's top right corner, 80 px apart;
# - a folder opened, a picture in it opened and closed, then a row's "Plus d'actions":
#   its menu (not a selection); the same at the root on the window maximised by a double
#   click on its title bar.
# KORVANE_XVFB_DISPLAY=<n> picks the display number; the set-up is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need files files_walk_preview
sizes=(1440x900 1000x700)
[[ -n ${KORVANE_WALK_SIZE:-} ]] && sizes=("$KORVANE_WALK_SIZE")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for size in "${sizes[@]}"; do
  rm -rf "$work/home" && mkdir -p "$work/home"
  in_xvfb "${size%x*}" "${size#*x}" "$work/home" "$files" '
    map="$work/map.txt"
    tag="browser-taps-$width"
    rm -f "$out/$tag"-*
    openbox >/dev/null 2>&1 &
    sleep 1
    # The window under the window manager: its frame takes a little of the display.
    width=$((width - 40)) height=$((height - 60))
    app_start --step home
    # Rows below the window are scrolled to with the wheel first.
    reach() { scroll_to "$1" $((width / 2)) $((height / 2)) 8 3 || true; }
    place row:Documents >/dev/null
    shot home
    reach row:Plage.jpg
    click row:Plage.jpg
    shot opened-picture 2
    xdotool key Escape
    shot closed-picture
    reach row:Budget_prévisionnel_2026.xlsx
    xdotool keydown ctrl; click row:Budget_prévisionnel_2026.xlsx; xdotool keyup ctrl
    shot ctrl-click
    reach row:Plage.jpg
    xdotool keydown shift; click row:Plage.jpg; xdotool keyup shift
    shot shift-click
    reach row:Contrat_cadre_signé.pdf
    click row:Contrat_cadre_signé.pdf
    shot click-in-selection
    xdotool key ctrl+c; sleep 0.3; xdotool key ctrl+c; sleep 0.3; xdotool key ctrl+c
    shot three-toasts 0.8
    xdotool key Escape
    sleep 7
    reach row:Photos_de_vacances
    click row:Photos_de_vacances
    shot folder 2
    first=$(grep "^row:" "$map" | grep -v "^row:Photos_de_vacances " | head -1 | cut -d" " -f1)
    if [[ -n $first ]]; then
      click "$first"
      shot folder-opened-file 2
      xdotool key Escape
      sleep 1
      click "more:${first#row:}"
      shot folder-more-menu
      xdotool key Escape
    fi
    xdotool key alt+Left
    sleep 1.5
    # Maximised by a double click on the title bar, then the root list'"'"'s "Plus d'"'"'actions".
    xdotool mousemove 300 8 click --repeat 2 --delay 100 1
    sleep 2
    reach more:Budget_prévisionnel_2026.xlsx
    click more:Budget_prévisionnel_2026.xlsx
    shot maximised-more-menu
    xdotool key Escape
  '
done
echo "pictures in $out (browser-taps-*)"

#!/usr/bin/env bash
# desktop-habits-walk.sh [build-dir]
# Walks the window's desktop habits with xdotool in fresh Xvfb displays at 1440x900, a
# picture at each step and the focus after each key into screenshots/out/ (habits-*):
# - signed in as Bob on Acme's files (over the loopback fake service):
#   - "Nouveau dossier", a name typed, Return: the folder is made; "Nouveau dossier"
#     again, Tab onto "Annuler", Return: closed, nothing made;
#   - "Groupes" then "Recherche" from the sidebar, Shift+Tab onto the sidebar's last
#     row: Down stays there, Up steps to the row above, Alt+Left leaves the search on
#     screen (a sidebar page has no page before it); "Recherche" again, the Back key on
#     a sidebar row leaves it on screen too;
#   - a file selected by a Ctrl-click (a plain click opens it) and shared: an address
#     staged, "Terminé" closes the dialog at once, the recipient unsent;
# - a credential store that never answers: the splash, then the sign-in page and its
#   error box after the store's 10 s wait, at 1440 and at 760 wide;
# - a public folder link: a picture opened with a click, the mouse's back button at once
#   (back in the folder); a picture opened with a double click (the gallery stays, not
#   zoomed), then the back button.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview newcomer_preview
walk_need walk public_links_walk
width=1440 height=900
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$out/habits-focus.txt"

in_xvfb "$width" "$height" "$work" "$preview" '
  map="$work/map.txt"
  tag=habits
  app_start --scene acme
  sleep 8
  shot 01-acme-files 0

  # Enter in the name field makes the folder; Enter on a focused button presses it.
  click text:Nouveau_dossier; sleep 1.5
  xdotool type --delay 20 "Rapports 2026"; shot 02-name-typed 0.5
  xdotool key Return; shot 03-return-makes-the-folder 2; focus "Return in the name field"
  click text:Nouveau_dossier; sleep 1.5
  for _ in $(seq 1 6); do
    grep -q "^#focus korvane::AppButton" "$map" && break
    xdotool key Tab; sleep 0.6
  done
  shot 04-tab-onto-a-button 0.3; focus "Tab onto a dialog button"
  xdotool key Return; shot 05-return-presses-it; focus "Return on the focused button"

  # The sidebar: arrows step between rows; Alt+Left and the Back key find no page before.
  # The search page takes the focus: Shift+Tab brings it back onto the sidebar.
  to_sidebar() {
    for _ in $(seq 1 40); do
      grep -q "^#focus korvane::ShellNavRow sidebar" "$map" && return 0
      xdotool key shift+Tab; sleep 0.6
    done
  }
  click text:Groupes; sleep 2
  click text:Recherche; sleep 1.5; to_sidebar
  shot 06-focus-on-a-sidebar-row 0.3; focus "Shift+Tab onto a sidebar row, on the search page"
  xdotool key Down; sleep 0.5; focus "Down on the last sidebar row (stays)"
  xdotool key Up; shot 07-up-steps 0.5; focus "Up on the last sidebar row"
  xdotool key alt+Left; shot 08-alt-left-stays 1.5; focus "Alt+Left on a sidebar row"
  click text:Recherche; sleep 1.5; to_sidebar
  xdotool key XF86Back; shot 09-back-key-stays 1.5; focus "the Back key on a sidebar row"

  # "Terminé" with a recipient staged closes at once, as the close button does.
  click text:Accueil 2>/dev/null || true; sleep 1
  click text:Acme 2>/dev/null || true; sleep 2
  xdotool mousemove 400 450 keydown ctrl click 1 keyup ctrl; sleep 1
  grep -q "^shareSelectionButton " "$map" || { xdotool mousemove 400 452 keydown ctrl click 1 keyup ctrl; sleep 1; }
  click shareSelectionButton; sleep 2
  click recipientSearchField; xdotool type --delay 20 "claire@exemple.fr"; sleep 1; xdotool key Return
  shot 10-recipient-staged 1.5
  click shareHubDone; shot 11-termine-closes; focus "Terminé with a recipient staged"
  app_stop
'

# A credential store that never answers: the sign-in page after its wait, wide and narrow.
for w in 1440 760; do
  in_xvfb "$w" "$height" "$work" "$preview" '
    map="$work/map-keyring.txt"
    tag=habits
    app_start --scene keyring-hang
    shot "14-keyring-splash-$width" 3
    shot "15-keyring-sign-in-$width" 12
    focus "the sign-in page after the store gave up ($width)"
    click submitButton; shot "16-keyring-checks-$width" 1
    app_stop
  '
done

# A public folder: after a click opens a picture, only the rest of a double click stays
# behind; the mouse's back button works at once.
in_xvfb "$width" "$height" "$work" "$walk" '
  map="$work/map-public.txt"
  tag=habits
  app_start
  sleep 6
  click headerUserAvatar; sleep 1; click railEntry-advanced 2>/dev/null || true; sleep 1
  click publicLinkEntry; sleep 1.2
  xdotool type --delay 5 "https://partage.korvane.app/p/VacancesPhotos001"; xdotool key Return; sleep 1.2
  xdotool type --delay 5 "soleil"; xdotool key Return; sleep 2
  shot 17-public-folder 0
  at=$(place row:Plage.jpg)
  xdotool mousemove $at click 1 sleep 0.1 click 8
  shot 18-click-then-back-button-at-once 1.5; focus "the back button right after the opening click"
  xdotool mousemove $at click --repeat 2 --delay 120 1
  shot 19-double-click-opens-not-zoomed 2; focus "a double click on the picture row"
  xdotool click 8; shot 20-back-button-to-the-folder 1.5; focus "the back button in the gallery"
  app_stop
'
ls -l "$out"/habits-*

#!/usr/bin/env bash
# ux-trips-walk.sh [build-dir]
# What a new user and an organization's owner tripped on, walked through the window with
# xdotool in fresh Xvfb displays at 1440x900 and 1000x700 (KORVANE_WALK_SIZE=WxH walks one
# size only), a picture at each step and the focus after each key into screenshots/out/
# (ux-trips-<part>-<width>-*):
# - search: "contrat" searched across all drives with "PDF" chosen, the PDF hit opened in
#   the reader and left by its arrow, Escape, Alt+Left and the mouse's back button, each
#   time the search page closed with the reader; then the header's panel, its hit
#   opened (the panel closes) and left with Escape; Ctrl+K in a folder, a folder hit:
#   the search closes on the folder as it was;
# - drive: the settings' "Drive actif" › "Changer": the settings stay, without a drive;
#   "Accueil": the files offer the drives, one is chosen and listed, the settings name it;
# - forms: "Modifier le profil" then "Modifier le mot de passe": the security page at its
#   top each time, no field taking the keys (the focus notes);
# - window: the application itself, a fresh profile, its first window's place and size
#   on the display (ux-trips-window-<width>-geometry.txt, no window manager);
# - antivirus: the infected file inspected by its id, released: the dialog closes, the counts reload;
# - recent: "Récents" and the drive root's "Récemment ouverts" with a file changed 40 s
#   before, then again a minute later: cards and rows tell the same time;
# - delete: one selected file, the selection bar's "Supprimer": the question's title
#   names the file, its text speaks of the items in the plural;
# - toasts: a toast over "Organisation", over the files (and with the item's details
#   opened from its menu, then closed by Escape) and over the search's chips, the search
#   across drives chosen by keys from its scope button, which the toast covers: where it
#   stands;
# - details: "Details" on a wide window opens the details docked beside the files, shown
#   once the page itself is 1200 px wide (marked open until then), and closes them again;
#   on a narrow one the item menu's "Détails", framed over the dimmed window.
# KORVANE_WALK_PARTS="search forms" walks those parts only. KORVANE_XVFB_DISPLAY=<n>
# picks the display number (any free one otherwise); the set-up is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need files files_walk_preview
walk_need newcomer newcomer_preview
walk_need console admin_console_preview
program="$build/src/app/korvane_app"
if [[ ! -x $program ]]; then
  echo "not built: $program (cmake --build $build --target korvane_app)" >&2
  exit 1
fi
sizes=(1440x900 1000x700)
[[ -n ${KORVANE_WALK_SIZE:-} ]] && sizes=("$KORVANE_WALK_SIZE")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# part <name> <tool> <width> <height> <steps>: one part's steps in a display of its own,
# with a fresh home, its pictures and notes named ux-trips-<name>-<width>-*.
part() {
  [[ -z ${KORVANE_WALK_PARTS:-} || " $KORVANE_WALK_PARTS " == *" $1 "* ]] || return 0
  rm -rf "$work/home" && mkdir -p "$work/home"
  in_xvfb "$3" "$4" "$work/home" "$2" '
    map="$work/map.txt"
    tag="ux-trips-'"$1"'-$width"
    rm -f "$out/$tag"-*
    '"$5"
}

for size in "${sizes[@]}"; do
  w=${size%x*} h=${size#*x}

  part search "$files" "$w" "$h" '
    app_start --step home
    sleep 10; shot 01-files 0
    for way in arrow Escape alt+Left mouse; do
      click text:Recherche; sleep 1.5
      xdotool type --delay 30 "contrat"; shot "02-typed-$way" 2; focus "the query typed"
      click searchScope; sleep 0.8; xdotool key Down Down Return
      shot "03-all-drives-$way" 2
      click text:PDF; shot "04-pdf-only-$way" 2
      click "hit:Contrat_cadre_signé.pdf"; shot "05-reader-$way" 3; focus "the PDF hit opened"
      case $way in
        arrow) click viewerBack ;;
        mouse) xdotool mousemove $((width / 2)) $((height / 2)) click 8 ;;
        *) xdotool key "$way" ;;
      esac
      shot "06-back-by-$way" 2; focus "back from the reader by $way: the search closed with it"
    done
    click headerSearchField; xdotool type --delay 30 "contrat cadre"; shot 07-panel 2
    xdotool key Down Return; shot 08-panel-reader 3; focus "the panel hit opened: the panel closed"
    xdotool key Escape; shot 09-panel-back 2; focus "Escape on the reader: the files, the panel stays closed"
    click row:Documents; sleep 2
    xdotool key ctrl+k; sleep 1.5; xdotool type --delay 30 "contrat"; sleep 2
    shot 10-ctrl-k-in-a-folder 0; focus "Ctrl+K in a folder"
    click "hit:Contrats"; shot 11-folder-hit 2; focus "the folder hit: the search closed, the folder as it was"
    app_stop
  '

  part drive "$newcomer" "$w" "$h" '
    app_start --scene settings --section account
    sleep 9; shot 01-settings 0
    click changeDrive; shot 02-no-drive 2; focus "Changer"
    click sidebar.home; shot 03-drives-offered 3
    click driveCard1; shot 04-drive-chosen 4
    click text:Réglages; sleep 2
    shot 05-drive-named 1
    app_stop
  '

  part forms "$newcomer" "$w" "$h" '
    app_start --scene settings --section account
    sleep 9
    click editProfile; shot 01-profile-opens-the-page 3; focus "Modifier le profil"
    xdotool key Escape; sleep 0.6; xdotool key Escape; sleep 1.5
    click editPassword; shot 02-password-opens-the-page 2; focus "Modifier le mot de passe"
    app_stop
  '

  part window "$program" "$w" "$h" '
    mkdir -p "$work/config" "$work/data" "$work/cache"
    HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
      QT_QPA_PLATFORM=xcb "$tool" >"$work/app.log" 2>&1 &
    pid=$!
    trap app_stop EXIT
    window=$(xdotool search --sync --onlyvisible --name "^Korvane$" | head -1)
    sleep 3
    xdotool getwindowgeometry "$window" > "$out/$tag-geometry.txt"
    echo "display ${width}x${height}" >> "$out/$tag-geometry.txt"
    shot 01-first-window 0
    app_stop
  '

  part antivirus "$console" "$w" "$h" '
    app_start --scene inspect
    sleep 12; shot 01-details 0
    click quarantineRelease; shot 02-released 3
    app_stop
  '

  part recent "$newcomer" "$w" "$h" '
    app_start --scene home --recent
    sleep 9; shot 01-home-gallery 0
    click text:Récents; shot 02-recent 2
    sleep 45
    click text:Accueil; shot 03-home-a-minute-later 2
    click text:Récents; shot 04-recent-a-minute-later 2
    app_stop
  '

  part delete "$files" "$w" "$h" '
    app_start --step selection
    sleep 11; shot 01-selected 0
    click deleteSelectionButton; shot 02-question 1.5; focus "Supprimer on the selection bar"
    xdotool key Escape; shot 03-kept 1
    app_stop
  '

  part toasts "$newcomer" "$w" "$h" '
    app_start --scene organization --toast
    sleep 12; shot 01-toast-over-the-members 0
    app_stop
    app_start --scene acme --toast
    sleep 11; shot 02-toast-over-the-files 0
    # A right click opens the menu of the row; a plain click would open the row itself.
    rclick filesRows; sleep 0.8
    click text:Afficher_les_détails; shot 02b-toast-with-the-details 2
    xdotool key Escape; shot 02c-toast-after-the-details 2
    click text:Recherche; xdotool type --delay 30 "rapport"; sleep 1.5
    # The toast stands over the top right corner, where the search bar ends with its scope
    # button: the scope is reached by Tab (past the clear button of the field) and opened by Space.
    until_focus "QToolButton searchScope" Tab 4; focus "Tab onto the scope under the toast"
    xdotool key space; sleep 0.8; xdotool key Down Down Return
    shot 03-toast-over-the-search-chips 2.5
    app_stop
  '

  if (( w >= 1200 )); then
    part details "$newcomer" "$w" "$h" '
      app_start --scene home
      sleep 9
      click detailsToggleButton; shot 01-details 2; focus "Details"
      click detailsToggleButton; shot 02-closed 1
      app_stop
    '
  else
    part details "$newcomer" "$w" "$h" '
      app_start --scene details --tab 0
      sleep 11; shot 01-details 0
      xdotool key Escape; shot 02-closed 1
      app_stop
    '
  fi
done
ls -l "$out"/ux-trips-*

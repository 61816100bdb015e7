#!/usr/bin/env bash
# first-use-walk.sh [build-dir]
# What a new user meets in the first minutes, walked through the window with xdotool in
# a fresh Xvfb display at 1440x900 and 1000x700, a picture at each step and the focus at
# each key into screenshots/out/ (first-use-*):
# - signed in as Bob on Acme's files (the sidebar's highlight); a click beside the rows
#   (on the section's title: the keyboard goes to the rows; a click on a row would open
#   it) then Tab and Shift+Tab (the focus notes say which widget has it);
# - "Groupes" from the sidebar, a group opened with a click (its page: no scroll bar
#   over a short column, no ring on its back arrow), Alt+Left back to the list;
#   "Recherche" from the sidebar (its texts), Escape, which leaves it on screen (a
#   sidebar page has no page before it); "Accueil" back to the files, Ctrl+K from them
#   (the search), then "Organisation", where Alt+Left and the mouse's back button leave
#   it on screen;
# - a public folder link: a double click on a picture (the gallery opens, not zoomed),
#   Escape, a single click on another picture, Escape, Up and Enter on the listing.
# - a brand-new account (first-use-fresh-*): the sign-in page, its second-factor step
#   (the focus notes say where the keys go), the empty drive, "Espaces", "Récents",
#   "Favoris", "Organisation", "Partagés avec moi", "Corbeille" and the notifications;
#   a first folder sent by the top bar's button, shared from its menu with Carol, then
#   "Se déconnecter" (the rail's, or the settings' in a narrow window) and signing in again; and the forgotten-password dialog whose
#   request the service refuses (its field takes the keys back), closed by Escape without a question.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview newcomer_preview
walk_need links public_links_walk

app_walk() { # width height
  local width=$1 height=$2 work
  work=$(mktemp -d)
  in_xvfb "$width" "$height" "$work" "$preview" '
    map="$work/map.txt"
    tag="first-use-app-$width"
    rm -f "$out/$tag-focus.txt"
    app_start --scene acme
    sleep 8
    shot 01-acme-files 0
    click allFilesTitle; focus "a click beside the rows"
    xdotool key Tab; focus "Tab"; shot 02-tab 0.3
    xdotool key Tab; focus "Tab again"
    xdotool key shift+Tab; focus "Shift+Tab"
    xdotool key Down; focus "Down"; shot 03-down 0.3
    click sidebar.groups; shot 04-groups 2; focus "Groupes from the sidebar"
    click groupCard; shot 05-group-by-click 2; focus "a group opened with a click"
    xdotool key alt+Left; shot 06-alt-left-groups; focus "Alt+Left"
    click sidebar.search; shot 07-search 1.5; focus "Recherche from the sidebar"
    xdotool key Escape; shot 08-escape-stays-on-the-search 1.5; focus "Escape on the search page"
    click sidebar.home; shot 09-home-files 1.5
    click allFilesTitle; sleep 0.6; xdotool key ctrl+k; shot 10-ctrl-k-search 1.5; focus "Ctrl+K from the files"
    click sidebar.organization; shot 11-organization 2
    xdotool key alt+Left; shot 12-alt-left-stays 1.5; focus "Alt+Left on the organization page"
    xdotool mousemove $((width / 2)) $((height / 2)) click 8; shot 13-mouse-back-stays 1.5
    app_stop
  '
  rm -rf "$work"
}

fresh_walk() { # width height
  local width=$1 height=$2 work
  work=$(mktemp -d)
  in_xvfb "$width" "$height" "$work" "$preview" '
    map="$work/map.txt"
    tag="first-use-fresh-$width"
    rm -f "$out/$tag-focus.txt"
    mkdir -p "$work/Mes documents"
    echo "bonjour" > "$work/Mes documents/Lettre d’été.txt"
    app_start --scene fresh
    sleep 6
    shot 01-sign-in 0; focus "at start"
    click forgotPasswordButton; sleep 1
    xdotool type --delay 10 "zoe@exemple.fr"; xdotool key Return
    shot 02-forgot-refused 1.5; focus "the reset refused"
    xdotool key Escape; shot 02b-escape-closes 0.8; focus "Escape on the forgotten password"
    click korvaneBareField; xdotool type --delay 10 "zoe@exemple.fr"
    xdotool key Tab; xdotool type --delay 10 "motdepasse"; xdotool key Return
    shot 03-second-factor 2; focus "asked for the second factor"
    click korvaneBareField 3; xdotool type --delay 10 "123456"; xdotool key Return
    shot 04-empty-drive 5; focus "signed in"
    for entry in workspaces recent favorites organization shared trash; do
      # The lower entries of a short window lie below the fold of the sidebar.
      [[ $entry == shared ]] && { xdotool mousemove 100 300; for _ in 1 2 3 4 5 6; do xdotool click 5; done; sleep 0.8; }
      click "sidebar.$entry"; shot "05-empty-$entry" 1.5
    done
    xdotool mousemove 100 300; for _ in 1 2 3 4 5 6; do xdotool click 4; done; sleep 0.8
    click sidebar.home; sleep 1
    click notificationBell; shot 06-no-notifications 1.5
    xdotool key Escape; sleep 0.5; click sidebar.home; sleep 1
    click importFolderButton; sleep 1.5
    xdotool type --delay 5 "$work/Mes documents"; xdotool key Return
    shot 07-first-folder-sent 4
    rclick filesRows # the only row
    shot 08-item-menu 1
    click "text:Partager…"; shot 09-share 2; focus "the share dialog"
    click recipientSearchField; xdotool type --delay 20 "car"; sleep 2
    click suggestionRow; sleep 1
    click "text:Partager_(1)"; shot 10-shared 2
    click "text:Terminé"; sleep 1
    # The context rail of a narrow window is closed: the settings, from the avatar, sign out.
    if grep -q "^text:Se_déconnecter " "$map"; then
      click "text:Se_déconnecter"
    else
      click headerUserAvatar; sleep 1.5; click logoutTile
      shot 11a-sign-out-asks 1; click "text:Se_déconnecter" # the question it asks there
    fi
    shot 11-signed-out 2; focus "signed out"
    xdotool type --delay 10 "zoe@exemple.fr"; xdotool key Tab; xdotool type --delay 10 "motdepasse"; xdotool key Return
    shot 12-signed-in-again 5; focus "signed in again"
    app_stop
  '
  rm -rf "$work"
}

public_walk() { # width height
  local width=$1 height=$2 work
  work=$(mktemp -d)
  in_xvfb "$width" "$height" "$work" "$links" '
    map="$work/map.txt"
    tag="first-use-public-$width"
    rm -f "$out/$tag-focus.txt"
    app_start
    sleep 6
    click headerUserAvatar; sleep 1; click railEntry-advanced 2>/dev/null || true; sleep 1
    click publicLinkEntry; sleep 1.5
    xdotool type --delay 5 "https://partage.korvane.app/p/VacancesPhotos001"; xdotool key Return; sleep 2
    xdotool type --delay 5 "soleil"; xdotool key Return
    shot 01-folder 2
    double row:Plage.jpg; shot 02-double-click-gallery 2; focus "after a double click on a picture"
    xdotool key Escape; shot 03-escape-folder; focus "Escape"
    click row:Port.jpg; shot 04-single-click-gallery 2
    xdotool key Escape; sleep 1; focus "Escape again"
    xdotool key Up; focus "Up"; shot 05-up 0.3
    xdotool key Return; shot 06-enter-opens 2
    xdotool key Escape; shot 07-back-to-folder
    app_stop
  '
  rm -rf "$work"
}

for size in 1440x900 1000x700; do
  app_walk "${size%x*}" "${size#*x}"
  fresh_walk "${size%x*}" "${size#*x}"
  public_walk "${size%x*}" "${size#*x}"
done
ls -l "$out"/first-use-*

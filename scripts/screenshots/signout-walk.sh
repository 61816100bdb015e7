#!/usr/bin/env bash
# signout-walk.sh [build-dir]
# The two ways out of a session and what the next one finds, walked through the window
# with xdotool in a fresh Xvfb display at 1440x900 and 1000x700, a picture at each step
# and the focus after each key into screenshots/out/ (signout-walk-<width>-*):
# - signed in as Bob on his files, a folder of three files sent by the top bar's button:
#   the transfers card lists them;
# - the rail's "Se déconnecter" (through the rail's handle in a narrow window): the
#   sign-in page at once; signing in again, the card opens by itself on his three
#   uploads, finished, not sent again (the queue went from empty to not empty);
#   "Transferts" from the rail toggles it closed;
# - the settings' "Se déconnecter" (from the avatar): the question it asks, "Annuler"
#   (nothing happens), asked again and confirmed: the sign-in page; signing in again,
#   the card on its own again, "Transferts" closes it.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview newcomer_preview

walk() { # width height
  local width=$1 height=$2 work
  work=$(mktemp -d)
  mkdir -p "$work/Dossier de Bob"
  for name in "Contrat Bob.txt" "Bilan Bob.txt" "Notes Bob.txt"; do
    echo "contenu de $name" > "$work/Dossier de Bob/$name"
  done
  in_xvfb "$width" "$height" "$work" "$preview" '
    map="$work/map.txt"
    tag="signout-walk-$width"
    rm -f "$out/$tag-focus.txt"
    # A rail entry: on the rail when the window is wide, else through its handle.
    rail() {
      local over=0
      if ! shown "$1"; then click context-rail-handle-narrow; sleep 1.2; over=1; fi
      # Low on the rail of a short window: scrolled to.
      scroll_to "$1" $((width - 120)) $((height / 2)) 6 3 5 || true
      shot "rail-for-$1" 0.3
      click "$1"
      if [[ $over == 1 && $2 == fold ]]; then sleep 1; click railCollapse; fi
    }
    sign_in() {
      # The e-mail field has the keys once the sign-in page shows.
      xdotool key ctrl+a; xdotool type --delay 10 "bob@acme.example"; xdotool key Tab
      xdotool type --delay 10 "motdepasse"; xdotool key Return
    }
    app_start --scene home
    sleep 8
    shot 01-home 0
    click importFolderButton; sleep 1.5
    xdotool type --delay 5 "$work/Dossier de Bob"; xdotool key Return
    shot 02-folder-sent 4
    shown closeTransfersButton || rail rail.transfers fold
    shot 03-transfers-listed 1.5

    # The rail: out at once. The card lies over the rail'"'"'s user card: closed first.
    click closeTransfersButton; sleep 0.8
    if ! shown railSignOut && ! shown context-rail-handle-narrow; then
      xdotool mousemove $((width - 120)) $((height / 2)); for _ in 1 2 3 4 5 6; do xdotool click 5; done; sleep 0.8
    fi
    rail railSignOut keep
    shot 04-signed-out-by-rail 2.5; focus "signed out by the rail"
    sign_in; shot 05-signed-in-again-the-card-opens 5; focus "signed in again"
    rail rail.transfers fold; shot 06-transfers-closes-the-card 1.5
    shown closeTransfersButton && click closeTransfersButton; sleep 0.8

    # The settings: a question first.
    click headerUserAvatar; sleep 1.5
    scroll_to logoutTile $((width / 2)) $((height / 2)) 12 3 5 || true
    click logoutTile; shot 07-settings-asks 1.2; focus "the question"
    click text:Annuler; shot 08-kept 1; focus "after Annuler"
    click logoutTile; sleep 1.2; xdotool key Escape; shot 09-escaped 1; focus "after Escape"
    click logoutTile; sleep 1.2
    # The dialog'"'"'s button, listed after the tile of the same name.
    xdotool mousemove $(grep "^text:Se_déconnecter " "$map" | tail -1 | cut -d" " -f2,3) click 1
    shot 10-signed-out-by-settings 2.5; focus "signed out from the settings"
    sign_in; shot 11-signed-in-again-the-card-opens 5
    rail rail.transfers fold; shot 12-transfers-closes-the-card 1.5
    app_stop
  '
  rm -rf "$work"
}

walk 1440 900
walk 1000 700

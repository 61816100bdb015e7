#!/usr/bin/env bash
# transfers-pins-settings-walk.sh [build-dir]
# Walks through the window with xdotool in a fresh Xvfb display, 1440x900 unless
# KORVANE_WALK_SIZE gives another (e.g. 1000x700) (signed in as Bob on Acme's files, over
# the loopback fake service), a picture at each step and the focus after each key into
# screenshots/out/ (transfers-walk-<width>-*):
# - "Nouveau dossier" (the rail's, or Ctrl+N), a name typed, Enter: the folder is listed;
# - "Transferts" (the rail's, or through the rail's handle): the empty card, its header
#   whole; a file kept on the device ("Toujours garder sur cet appareil" in its right-click
#   menu): its download is not an upload, the card stays empty; the card's close button;
# - "Fichiers hors-ligne": the pinned screen; a click on the row (no copy: it says so; the
#   row takes the focus, unringed; a double click says it once), its right-click menu and
#   Escape (the focus back on the row), the menu key on the row, "Retirer" from that
#   menu: the empty screen;
# - the trash from the sidebar, then Alt+Left, which leaves it on screen (a sidebar page
#   has no page before it);
# - "Réglages": the rail's sections by click (no focus ring) and by the arrows (a ring),
#   every entry that opens a page or a dialog, each left again with Escape.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview newcomer_preview
walk_size
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in_xvfb "$width" "$height" "$work" "$preview" '
  map="$work/map.txt"
  tag="transfers-walk-$width"
  rm -f "$out/$tag-focus.txt"
  # A rail entry: on the rail when the window is wide, else through its handle.
  # The rail opened over the page stays open whatever its entry did: it is folded again
  # by its button.
  rail() {
    local over=0
    if ! shown "$1"; then click context-rail-handle-narrow; sleep 1.2; over=1; fi
    click "$1"
    if [[ $over == 1 ]]; then
      sleep 1; shot "rail-over-$1" 0
      if shown railCollapse; then click railCollapse; sleep 1; fi
    fi
  }
  # A settings entry, scrolled to in the stacked layout of a narrow window.
  entry() {
    scroll_to "$1" $((width / 2)) $((height / 2)) 12 3 || true
    click "$1"
  }
  app_start --scene acme
  sleep 8
  shot 01-acme-files 0

  # A folder made on the organization drive.
  if shown rail.newFolder; then click rail.newFolder
  else xdotool mousemove $((width / 2)) $((height - 60)) click 1; sleep 0.5; xdotool key ctrl+n; fi
  sleep 1.5
  xdotool type --delay 20 "Rapports 2026"; xdotool key Return
  shot 02-folder-made 2.5

  # The transfers card: empty, and still empty once a file is kept on the device (the
  # card lists the uploads).
  rail rail.transfers; shot 03-transfers-empty 1.5
  # A press on the layer of the rail opened over the files only closes it: once more then.
  scroll_to row:Compte_rendu.pdf $((width / 2)) $((height / 2)) 6 3 || true
  rclick row:Compte_rendu.pdf; sleep 1.2
  shown text:Toujours_garder_sur_cet_appareil || { rclick row:Compte_rendu.pdf; sleep 1.2; }
  shot 04-file-menu 0.3
  click text:Toujours_garder_sur_cet_appareil; shot 05-kept-not-listed 3
  click closeTransfersButton; shot 08-card-closed 1

  # The pinned screen and its row.
  rail rail.offline; shot 09-pinned 1.5
  click pinnedRow; shot 10-row-clicked 1.2; focus "the row clicked"
  sleep 4.5; double pinnedRow; shot 10-row-double-clicked 1.2
  rclick pinnedRow; shot 11-row-menu 1; focus "the row menu"
  xdotool key Escape; shot 12-menu-escaped 0.8
  focus "the row after its menu"
  xdotool key Menu; shot 13-menu-key 1; focus "the menu key"
  # The entry of the menu, made after the button of the row with the same name.
  xdotool mousemove $(grep "^text:Retirer " "$map" | tail -1 | cut -d" " -f2,3) click 1; shot 14-unpinned 1.5

  # The trash and the way back.
  # Low in the sidebar: scrolled to on a short window.
  scroll_to sidebar.trash 120 $((height / 2)) 8 2 5 || true
  click sidebar.trash; shot 15-trash 1.5
  xdotool key alt+Left; shot 16-alt-left-stays-on-the-trash 1.5; focus "Alt+Left on the trash"

  # The settings: sections, then each entry opened and left with Escape.
  click text:Réglages; shot 17-settings 1.5
  if shown railEntry-preferences; then
    click railEntry-preferences; shot 18-section-clicked 1; focus "a section clicked"
    xdotool key Down; shot 19-section-by-key 1; focus "Down on the rail"
    xdotool key Up; sleep 0.6
  fi
  n=20
  for name in notificationsEntry storageEntry helpEntry bugReportEntry aboutEntry accountSecurityEntry \
      activityEntry publicLinkEntry conflictsEntry purgeEntry unlinkEntry joinOrganizationEntry; do
    case $name in
      accountSecurityEntry) shown railEntry-security && click railEntry-security && sleep 1 ;;
      activityEntry) shown railEntry-advanced && click railEntry-advanced && sleep 1 ;;
      joinOrganizationEntry) shown railEntry-account && click railEntry-account && sleep 1 ;;
    esac
    entry "$name" || { echo "no $name at $width" >> "$out/$tag-focus.txt"; continue; }
    shot "$n-$name" 1.5; focus "$name opened"
    xdotool key Escape; sleep 1.2
    # A public link page or an invitation field may hold the focus in a field: once more.
    shown settingsPage || { xdotool key Escape; sleep 1.2; }
    shot "$((n + 1))-$name-left" 0.3; focus "Escape from $name"
    n=$((n + 2))
  done
  app_stop
'
ls -l "$out"/transfers-walk-"$width"-*

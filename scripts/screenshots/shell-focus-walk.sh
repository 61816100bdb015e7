#!/usr/bin/env bash
# shell-focus-walk.sh [build-dir]
# Walks the signed-in window as a new user would, with xdotool in a fresh Xvfb display,
# 1440x900 unless KORVANE_WALK_SIZE gives another (e.g. 1000x700) (Bob on Acme's files,
# over the loopback fake service): a picture at each step, and where the focus lands
# after each key into screenshots/out/shell-focus-<width>-focus.txt:
# - narrow window: the rail's handle, "Fichiers hors-ligne" on the rail over the page:
#   the page beneath changes, the rail stays open over it; "Actualiser": it stays open
#   too; its collapse button folds it; Alt+Left from the pinned page;
# - every entry of the sidebar, opened with a click: Tab on into the page, three more and
#   Shift+Tab once, then Escape and Alt+Left (the focus never on the sidebar's rows after
#   a way back from the page, nor on a widget with no name);
# - "Réglages": "Espace utilisé", "Aide", "Signaler un problème", "À propos", "Activité"
#   and "Conflits" reached with Tab and opened with Return, left with Escape or Alt+Left:
#   the focus back on their entry; "Purger" and "Dissocier" asked and cancelled with
#   Escape: the focus back on their entry;
# - a file selected by a Ctrl-click (a plain click opens it), its right-click menu and
#   the menu key's, closed with Escape: the focus back on the list;
# - "Groupes": a group opened with a click, Escape: the focus on the list, not on a scroll
#   area; a group reached with Tab, Return, Escape: the focus back on its card;
# - "Recherche": Tab from its field reaches the page before the rail;
# - the drawer dragged open from the left edge, Escape closes it.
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
  tag="shell-focus-$width"
  rm -f "$out/$tag-focus.txt"
  # A sidebar row, scrolled into view first when the window is short.
  sidebar_click() {
    scroll_to "$1" 110 $((height / 2)) 6 2 || true
    click "$1"
  }
  # A settings entry, scrolled to in the stacked layout of a narrow window.
  settings_entry() { scroll_to "$1" $((width / 2)) $((height / 2)) 8 3 || true; }
  note() { echo "# $1" >> "$out/$tag-focus.txt"; }
  # A click on a sidebar row leaves the focus where it was: Tab on into the page.
  into_page() {
    for _ in $(seq 1 40); do
      grep -q "^#focus korvane::Shell[A-Za-z]* \(sidebar\|sidebarDrive\|sidebarWorkspacesHeader\|sidebarCategoriesHeader\)" "$map" || return 0
      xdotool key Tab; sleep 0.4
    done
  }
  app_start --scene acme
  sleep 8
  shot 01-files 0

  # The rail over a narrow window stays open whatever its entries do; its collapse
  # button (or a tap beside it) closes it.
  if shown context-rail-handle-narrow; then
    note "rail over the page"
    click context-rail-handle-narrow; shot 02-rail-over 1; focus "the rail handle clicked"
    click text:Fichiers_hors-ligne; shot 03-rail-entry-stays-open 1.5; focus "Fichiers hors-ligne on the rail over the page"
    click text:Actualiser; shot 04-actualiser-rail-stays-open 1.5; focus "Actualiser on the rail over the page"
    if shown railCollapse; then click railCollapse; sleep 1; fi
    shot 05-rail-folded 0.5; focus "the collapse button of the rail"
    xdotool key alt+Left; sleep 1.2; focus "Alt+Left from the pinned page"
  fi

  # Every entry of the sidebar: the keys through the page, and the ways back.
  note "sidebar entries"
  n=10
  for entry in sidebar.workspaces sidebar.search sidebar.recent sidebar.favorites sidebar.groups \
      sidebar.organization sidebar.cat.photos sidebar.shared sidebar.trash sidebar.settings sidebar.help \
      sidebarDrive.d-bob sidebarDrive.d-acme; do
    sidebar_click "$entry" || continue
    n=$((n + 1)); shot "$n-$entry" 1.5; focus "$entry clicked"
    into_page; focus "Tab into the page of $entry"
    for key in Tab Tab Tab shift+Tab; do xdotool key $key; focus "$key on $entry"; done
    xdotool key Escape; sleep 1; focus "Escape on $entry"
    xdotool key alt+Left; sleep 1; focus "Alt+Left after $entry"
  done

  # The settings: each page opened from its entry gives the focus back to it.
  note "settings"
  sidebar_click sidebar.settings; sleep 1.5
  open_entry() { # section entry key
    sidebar_click sidebar.settings; sleep 0.8
    if shown "text:$1"; then click "text:$1"; sleep 0.8; fi
    settings_entry "$2"
    until_focus "[^ ]* $2 " Tab 70 || { note "no Tab stop on $2"; return 0; }
    xdotool key Return; sleep 1.5; shot "30-$2" 0; focus "Return on $2"
    xdotool key "$3"; sleep 1.2; focus "$3 from the page of $2"
  }
  open_entry Préférences storageEntry Escape
  open_entry Préférences helpEntry alt+Left
  open_entry Préférences bugReportEntry Escape
  open_entry Préférences aboutEntry Escape
  open_entry Avancé activityEntry Escape
  open_entry Avancé conflictsEntry alt+Left
  open_entry Avancé purgeEntry Escape
  open_entry Avancé unlinkEntry Escape

  # The item menu of a row, closed with Escape.
  note "item menu"
  sidebar_click sidebar.home; sleep 2
  # A Ctrl-click selects the row; a plain click would open it.
  xdotool keydown ctrl; click row:Compte_rendu.pdf; xdotool keyup ctrl; sleep 0.8; focus "a row Ctrl-clicked"
  rclick row:Compte_rendu.pdf; shot 40-item-menu 1.2; focus "the row right-clicked"
  xdotool key Escape; sleep 0.8; focus "Escape on the item menu"
  xdotool key Menu; shot 41-item-menu-key 1.2; focus "the menu key on the row"
  xdotool key Escape; sleep 0.8; focus "Escape on the item menu"

  # The groups: back from a group, the focus on the list or on its card.
  note "groups"
  sidebar_click sidebar.groups; sleep 2
  if click groupCard; then
    shot 50-group 2; focus "a group opened with a click"
    xdotool key Escape; shot 51-group-back 1.5; focus "Escape on the group"
    until_focus "korvane::AppCard groupCard" Tab 30 || true
    xdotool key Return; sleep 2; focus "Return on a group card"
    xdotool key Escape; shot 52-group-back-keys 1.5; focus "Escape on the group opened from the keys"
  fi

  # The search, made on its first visit: Tab reaches its page before the rail.
  note "search"
  sidebar_click sidebar.search; sleep 1.5; focus "Recherche"
  for _ in 1 2 3; do xdotool key Tab; focus "Tab on the search page"; done
  xdotool key alt+Left; sleep 1; focus "Alt+Left from the search"

  # The drawer, dragged open from the left edge.
  note "drawer"
  xdotool mousemove 2 $((height / 2)) mousedown 1 mousemove 40 $((height / 2)) mousemove 120 $((height / 2)) mouseup 1
  shot 60-drawer 1.2; focus "the drawer dragged open"
  xdotool key Tab; focus "Tab in the drawer"
  xdotool key Escape; shot 61-drawer-closed 1; focus "Escape on the drawer"
  app_stop
'
ls -l "$out"/shell-focus-"$width"-*

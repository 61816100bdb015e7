#!/usr/bin/env bash
# screen-faults-walk.sh [build-dir]
# Walks through the window with xdotool in a fresh Xvfb display, 1440x900 unless
# KORVANE_WALK_SIZE gives another (e.g. 1000x700) (signed in as
# Bob on Acme's files, over the loopback fake service), a picture at each step and the
# focus after each key into screenshots/out/ (screen-faults-<width>-*):
# - "Nouveau dossier", a name typed, Escape: the dialog closes at once, nothing made;
#   "Nouveau dossier" again and Escape with nothing typed closes at once too;
# - a file selected by a Ctrl-click (a plain click opens it), "Partager", an address typed
#   and staged, the close button: the dialog closes at once, the recipient unsent;
# - "Groupes", a group opened with a click: no ring on its back arrow; Tab onto an
#   icon button shows one; Escape back to the groups;
# - "Recherche", then Alt+Left: the search stays (a sidebar page has no page before it);
#   "Accueil" for the files;
# - a row Ctrl-clicked, "Nouveau dossier", a name, Return: the focus back in the list, on the
#   new folder (the Ctrl-clicked row stays the one selected); again, Tab onto "Annuler",
#   Return: the focus back in the list;
# - the sidebar from the keyboard (wide window): Shift+Tab onto a row, Up to its first
#   row, Down through the drives and on to its last row, Down again stays; Tab leaves;
# - Tab onto the rail's collapse button, Return folds the rail (wide window);
# - "Dossier local" with no file manager for folders: the error says so;
# - the organization page: Tab onto Carol's exclusion button, Space, Tab onto
#   "Exclure", Return: the focus on the row now there (Dan's); "Actualiser" clicked: the
#   focus stays on that row;
# - a public folder link opened signed out: the folder at once (built once, no second
#   skeleton), the grid view and back to the list with its button; Alt+Left leaves it on
#   screen (opened as a link, it replaced the sign-in screen: nothing before it).
# The gallery's one way back is walked by public-links-walk.sh and first-use-walk.sh,
# the refused pictures of the preview by document-preview.sh.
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
  tag="screen-faults-$width"
  rm -f "$out/$tag-focus.txt"
  # The rail holds "Nouveau dossier" when the window is wide; narrower, its shortcut.
  newfolder() {
    if grep -q "^text:Nouveau_dossier " "$map"; then click text:Nouveau_dossier
    else xdotool mousemove 600 600 click 1; sleep 0.5; xdotool key ctrl+n; fi
  }
  app_start --scene acme
  sleep 8
  shot 01-acme-files 0

  # Escape closes the dialog at once, a name typed or not, and makes nothing.
  newfolder; sleep 1.5
  xdotool type --delay 20 "Rapports 2026"; shot 02-name-typed 0.5
  xdotool key Escape; shot 03-escape-closes; focus "Escape with a name typed"
  newfolder; sleep 1.5
  xdotool key Escape; shot 07-empty-escape-closes; focus "Escape with nothing typed"

  # The share dialog: its close button closes it at once, a recipient staged or not.
  xdotool keydown ctrl; click row:Compte_rendu.pdf; xdotool keyup ctrl; sleep 1
  click shareSelectionButton; sleep 2
  click recipientSearchField; xdotool type --delay 20 "claire@exemple.fr"; sleep 1; xdotool key Return
  shot 08-recipient-staged 1.5
  click shareHubClose; shot 09-close-closes; focus "the share dialog close button with a recipient staged"

  # Icon buttons ring only for the keyboard: none on the back arrow of a group page
  # opened with a click, one once the keys reach an icon button.
  click text:Groupes; sleep 2; click groupCard; shot 12-group-no-ring 2; focus "a group opened with a click"
  for _ in $(seq 1 12); do
    grep -q "^#focus korvane::AppIconButton" "$map" && break
    xdotool key Tab; sleep 0.6
  done
  shot 13-keys-ring 0.3; focus "Tab onto an icon button"
  xdotool key Escape; shot 14-escape-back-to-groups 1.5; focus "Escape"

  # The way back over the pages.
  # The sidebar of a short window may have scrolled with the keys: its first rows back in view.
  scroll_to text:Recherche 110 $((height / 2)) 6 2 4 || true
  click text:Recherche; shot 15-search 1.5
  xdotool key alt+Left; shot 16-alt-left-stays-on-the-search 1.5; focus "Alt+Left on the search"
  click text:Accueil; shot 17-home-for-the-files 1.5; focus "Accueil"

  # A dialog gives the focus back where it was: the list, on the folder just made.
  xdotool key Escape; sleep 0.4; xdotool keydown ctrl; click row:Compte_rendu.pdf; xdotool keyup ctrl; sleep 1
  newfolder; sleep 1.5
  xdotool type --delay 20 "Comptes 2026"; xdotool key Return
  shot 18-new-folder-has-the-focus 2.5; focus "Return in the name field, after a row was Ctrl-clicked"
  newfolder; sleep 1.5
  until_focus "korvane::AppButton textInputCancel" Tab 6 || true
  xdotool key Return; shot 19-annuler-back-to-the-list; focus "Return on Annuler"

  # The arrows of the sidebar stay in it, through the drives, and stop at its ends.
  if grep -q "^text:Dossier_local " "$map"; then
    until_focus "korvane::ShellNavRow sidebar" shift+Tab 40 || true
    for _ in $(seq 1 20); do xdotool key Up; sleep 0.15; done
    shot 20-sidebar-first-row 0.8; focus "Up to the first row of the sidebar"
    until_focus "korvane::ShellNavRow sidebarDrive.d-acme" Down 12 || true
    focus "Down onto the last drive"
    xdotool key Down; shot 21-down-past-the-drives 0.8; focus "Down on the last drive"
    for _ in $(seq 1 20); do xdotool key Down; sleep 0.15; done
    shot 22-sidebar-last-row 0.8; focus "Down on the last row of the sidebar"
    xdotool key Tab; shot 23-tab-leaves 0.8; focus "Tab on the last row of the sidebar"
  fi

  # Return presses an icon button: the collapse button of the rail folds it.
  if grep -q "^railCollapse " "$map"; then
    until_focus "korvane::AppIconButton railCollapse" Tab 40 || true
    shot 24-collapse-button-ringed 0.3; focus "Tab onto the collapse button of the rail"
    xdotool key Return; shot 25-return-folds-the-rail 1.5; focus "Return on the collapse button"
  fi

  # "Dossier local" where no file manager opens folders.
  if grep -q "^text:Dossier_local " "$map"; then
    click text:Dossier_local; shot 26-local-folder-refused 1.5
  fi
  app_stop
'

# The members of the organization from the keyboard: an exclusion and a reload keep the focus
# on the table.
in_xvfb "$width" "$height" "$work" "$preview" '
  map="$work/map-organization.txt"
  tag="screen-faults-$width"
  app_start --scene organization
  sleep 8
  shot 27-organization 0
  # A click on the page brings the window forward; the keys go on from there.
  click organizationMembers; sleep 0.5
  until_focus "korvane::AppIconButton organizationExclude" Tab 60 || true
  shot 28-exclusion-button 0.3; focus "Tab onto the first exclusion button (Carol)"
  xdotool key space; shot 29-exclusion-asked 1.2; focus "Space on it"
  until_focus "korvane::AppButton" Tab 1 || true
  xdotool key Tab; sleep 0.5; focus "Tab onto Exclure"
  xdotool key Return; shot 30-excluded-focus-on-the-next-row 2; focus "Return on Exclure"
  click organizationRefresh; shot 31-reloaded-focus-kept 2; focus "Actualiser clicked"
  app_stop
'
# A public folder link, opened signed out: its page is built once.
walk="$build/tools/public_links_walk/korvane_public_links_walk"
if [[ -x $walk ]]; then
  in_xvfb "$width" "$height" "$work" "$walk" '
    map="$work/map-public.txt"
    tag="screen-faults-$width"
    app_start --signed-out --open /p/FolderLinkToken01
    sleep 7
    shot 32-public-folder 0
    click share-folder-view-mode; shot 33-public-folder-grid 1
    click share-folder-view-mode; shot 34-public-folder-list-again 1
    click share-folder-table; sleep 0.5; xdotool key alt+Left; shot 35-alt-left-stays 1.5; focus "Alt+Left on the public folder"
    app_stop
  '
fi
ls -l "$out"/screen-faults-"$width"-*

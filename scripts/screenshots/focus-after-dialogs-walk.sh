#!/usr/bin/env bash
# focus-after-dialogs-walk.sh [build-dir]
# Where the keyboard goes once a dialog closes or a row's action removes its row, walked
# with xdotool in a fresh Xvfb display, 1440x900 unless KORVANE_WALK_SIZE gives another
# (e.g. 1000x700) (Bob on Acme's files, over the
# loopback fake service), a picture at each step and the focus after each key into
# screenshots/out/focus-after-dialogs-focus.txt:
# - the share dialog of the file selected by a Ctrl-click (a plain click would open it),
#   opened from the list with Ctrl+Shift+S (the list reached with the keys), closed with Escape, then again closed with "Terminé":
#   the focus back on the list;
#   the selection bar's "Partager" clicked, closed with Escape: the focus back where it
#   was (...-focus.txt);
# - the security page: the last session's revoke button reached with Tab, asked and
#   left with Escape, asked again and confirmed: the focus on the row now in its place
#   (...-sessions-focus.txt);
# - the administration console (bob, tenant administrator): a group quota's dialog left
#   with Escape and with "Annuler", "Nouveau groupe" left with Escape, a DLP rule's
#   "Supprimer" asked from its menu and left with Escape, a webhook's delivery log
#   opened from its menu and left with Escape, "Inviter un membre" left with Escape: the
#   focus back on the control each was opened from (...-admin-focus.txt).
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview newcomer_preview
walk_need console admin_console_preview
walk_size
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in_xvfb "$width" "$height" "$work" "$preview" '
  map="$work/map.txt"
  tag="focus-after-dialogs"
  rm -f "$out/$tag-focus.txt"
  note() { echo "# $1" >> "$out/$tag-focus.txt"; }
  app_start --scene acme
  sleep 8
  shot 01-files 0

  note "share dialog from the list"
  xdotool keydown ctrl; click row:Compte_rendu.pdf; xdotool keyup ctrl; sleep 0.8; focus "a row Ctrl-clicked"
  xdotool key shift+Tab; sleep 0.5
  until_focus "QListView filesRows" Tab 40 || true; focus "the list reached with the keys"
  xdotool key ctrl+shift+s; shot 02-share-open 2; focus "Ctrl+Shift+S on the list"
  xdotool key Escape; shot 03-share-escape 1.2; focus "Escape on the share dialog"
  xdotool key ctrl+shift+s; sleep 2
  click shareHubDone; shot 04-share-done 1.2; focus "Terminé on the share dialog"
  click shareSelectionButton; sleep 2; focus "the selection bar'"'"'s Partager clicked"
  xdotool key Escape; shot 05-share-bar-escape 1.2; focus "Escape on the share dialog"
  app_stop
'

# The security page: a session revoked from the keys.
in_xvfb "$width" "$height" "$work" "$preview" '
  map="$work/map.txt"
  tag="focus-after-dialogs-sessions"
  rm -f "$out/$tag-focus.txt"
  note() { echo "# $1" >> "$out/$tag-focus.txt"; }
  app_start --scene settings --section security
  sleep 8
  note "sessions"
  # Below the fold in a short window.
  scroll_to accountSecurityEntry $((width / 2)) $((height / 2)) 8 3 || true
  click accountSecurityEntry; sleep 2
  xdotool mousemove $((width / 2)) $((height / 2)); for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool click 5; done; sleep 0.8
  until_focus "korvane::AppIconButton sessionRevokeButton" Tab 80 || true; xdotool key Tab; sleep 0.6
  until_focus "korvane::AppIconButton sessionRevokeButton" Tab 10 || true; focus "Tab onto the last session'"'"'s revoke button"
  shot 01-sessions 0.3
  xdotool key Return; shot 02-revoke-asked 1; focus "Return on the revoke button"
  xdotool key Escape; shot 03-revoke-escape 0.8; focus "Escape on the question"
  xdotool key Return; sleep 1
  until_focus "korvane::AppButton" Tab 4 || true; xdotool key Tab; sleep 0.6; focus "Tab onto Révoquer"
  xdotool key Return; shot 04-revoked 2.5; focus "Révoquer answered: the row gone"
  app_stop
'

# A dialog opened from a page the administration console pushed.
in_xvfb "$width" "$height" "$work" "$console" '
  map="$work/map.txt"
  tag="focus-after-dialogs-admin"
  rm -f "$out/$tag-focus.txt"
  note() { echo "# $1" >> "$out/$tag-focus.txt"; }
  app_start --scene console
  sleep 9
  note "group quotas"
  click adminSection 7; sleep 2
  xdotool mousemove 10 $((height - 10))
  until_focus "korvane::AppIconButton groupQuotaEdit" Tab 20 || true; focus "Tab onto a quota edit button"
  xdotool key Return; shot 01-quota-edit 1; focus "Return on the edit button"
  xdotool key Escape; shot 02-quota-escape 0.8; focus "Escape on the quota dialog"
  xdotool key Return; sleep 1
  until_focus "korvane::AppButton" Tab 10 || true; focus "Tab onto a dialog button"
  click text:Annuler; shot 03-quota-annuler 0.8; focus "Annuler on the quota dialog"
  xdotool key Escape; sleep 1
  note "groups"
  click adminSection 5; sleep 2
  until_focus "korvane::AppButton groupsAdd" Tab 20 || until_focus "[a-zA-Z:]* groupsAdd" Tab 20 || true; focus "Tab onto Nouveau groupe"
  xdotool key Return; sleep 1; focus "Return on Nouveau groupe"
  xdotool key Escape; shot 04-group-escape 0.8; focus "Escape on the new group dialog"
  xdotool key Escape; sleep 1
  note "DLP rules"
  click adminSection 2; sleep 2
  until_focus "korvane::AppIconButton dlpRuleActions" Tab 20 || true; focus "Tab onto a rule'"'"'s actions"
  xdotool key Return; sleep 0.8; xdotool key Up Return; shot 05-dlp-delete-asked 1; focus "Supprimer from the menu"
  xdotool key Escape; shot 06-dlp-escape 0.8; focus "Escape on the question"
  xdotool key Escape; sleep 1
  note "webhooks"
  click adminSection 10; sleep 2
  until_focus "korvane::AppIconButton webhookRowActions" Tab 20 || true; focus "Tab onto a webhook'"'"'s actions"
  xdotool key Return; sleep 0.8; xdotool key Down Down Down Down Return; shot 07-deliveries 1.5; focus "Livraisons from the menu"
  xdotool key Escape; shot 08-deliveries-escape 1.5; focus "Escape on the delivery log"
  xdotool key Escape; sleep 1
  note "organization"
  click adminSection 6; sleep 2
  until_focus "korvane::AppButton organizationInvite" Tab 20 || true; focus "Tab onto Inviter un membre"
  xdotool key Return; sleep 1; focus "Return on Inviter un membre"
  xdotool key Escape; shot 09-invite-escape 0.8; focus "Escape on the invitation"
  app_stop
'

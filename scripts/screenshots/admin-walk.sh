#!/usr/bin/env bash
# admin-walk.sh [build-dir]
# The administration console as bob (owner of Acme, tenant administrator) walks it
# through the window with xdotool, in a fresh Xvfb display at 1440x900 and 1000x700, a
# picture at each step and the focus at each key into screenshots/out/ (admin-walk-*):
# - the console from the keyboard: Tab to the first row, Down twice, Enter opens
#   "Findings DLP", Escape comes back with the focus on that row;
# - "Organisation": the members table (the own row in line with the others), an
#   invitation typed from the keyboard (an incomplete address refused, then the role list
#   and Enter on it), its one-time code (this build has no public pages' address), Fermer;
# - "Webhooks": "Nouveau" opens in the name, a refused http:// address closes the dialog
#   and comes back as the error snackbar, "Nouveau" again with the https:// one creates
#   it; the row's "⋮" button opens its actions; the secret renewal, Escape on the secret
#   (it stays), "J'ai sauvegarde"; "Modifier" in the row's menu opens the edit dialog,
#   "Annuler"; Escape back to the console;
# - the webhook row's actions from Tab and Return, "Tester", the menu key (which opens nothing there), a deletion;
# - "Lecteur" chosen for oneself (sent at once, the controls as they were), another
#   member's role changed from Tab and Return, the row's menu by the menu key, an exclusion asked by
#   Return, refused by Escape, then confirmed;
# - "Quotas par groupe": Return on a quota's edit button, Escape, Escape to the console.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview admin_console_preview

walk() { # width height
  local width=$1 height=$2 work
  work=$(mktemp -d)
  in_xvfb "$width" "$height" "$work" "$preview" '
    map="$work/map.txt"
    tag="admin-walk-$width"
    rm -f "$out/$tag-focus.txt"
    app_start --scene console
    sleep 9
    shot 01-console 0
    click adminSection; xdotool key Escape; sleep 0.8 # opened and left with the mouse
    focus "back from a section opened with a click"
    xdotool key Down Down; focus "Down twice"; shot 02-down-twice 0.3
    xdotool key Return; shot 03-enter-opens 1.5
    xdotool key Escape; focus "Escape back to the console"; shot 04-escape-back 0.8

    click adminSection 6; shot 05-organization 2
    click organizationInvite; sleep 1.2; focus "the invitation dialog opens"
    xdotool type --delay 20 "dan@acme"; xdotool key Return; shot 06-incomplete-address 0.8
    xdotool key ctrl+a; xdotool type --delay 20 "dan@acme.example"
    xdotool key Tab Up; focus "the role list"; xdotool key Return
    shot 07-invitation-code 2; focus "the one-time code"
    click invitationLinkClose; sleep 1

    xdotool key Escape; sleep 1
    click adminSection 10; shot 08-webhooks 2
    click webhooksAdd; sleep 1.5; focus "the new subscription dialog"
    xdotool type --delay 20 "CRM interne"; xdotool key Tab
    xdotool type --delay 20 "http://crm.acme.example/hook"; xdotool key Tab space
    focus "Tab and Space on the first event"; xdotool key shift+Tab Return; shot 09-refused-closes 1.5
    focus "the address refused"
    # The dialog closed on its submit; the refusal came back as the error snackbar. Filled again.
    click webhooksAdd; sleep 1.5
    xdotool type --delay 20 "CRM interne"; xdotool key Tab
    xdotool type --delay 20 "https://crm.acme.example/hook"; xdotool key Tab space
    xdotool key shift+Tab Return
    shot 10-created 2; focus "after the creation"
    click webhookRowActions 2; shot 11-actions-menu 1
    xdotool key Down Down Down Down Down Return; sleep 1 # "Regenerer le secret"
    shot 12-renew-asked 0.3; click text:Regenerer
    shot 13-secret 1.5
    xdotool key Escape; shot 14-escape-keeps-the-secret 0.8
    click webhookSecretSaved; sleep 1
    click webhookRowActions 2; sleep 0.8; xdotool key Down Down Return # "Modifier"
    shot 15-edit-from-the-menu 1.5; focus "the edit dialog"
    click webhookFormCancel; sleep 0.8; focus "the edit dialog cancelled"
    xdotool key Escape; shot 16-back-to-console 1; focus "back on the console"

    # The webhook row'"'"'s menu from the keyboard, its test, and a deletion.
    click adminSection 10; sleep 2
    until_focus "korvane::AppIconButton webhookRowActions" Tab 40 || true
    focus "Tab onto the row'"'"'s actions"; xdotool key Return; shot 17-return-opens-the-actions 0.8
    xdotool key Down Down Down Return; shot 18-test-sent 1; focus "after Tester"
    xdotool key Menu; shot 19-menu-key-opens-nothing 0.8; focus "the menu key on the row"
    click webhookRowActions 1; sleep 0.8; xdotool key Up Return; shot 20-delete-asked 1
    click text:Supprimer; shot 21-deleted 2; focus "after the deletion"
    xdotool key Escape; sleep 1

    # Members: a role changed from the keyboard, the row'"'"'s menu by the menu key, an exclusion.
    click adminSection 6; sleep 2
    click organizationMembers; sleep 0.5
    until_focus "korvane::AppButton organizationRole" Tab 40 || true
    focus "Tab onto the own role"; xdotool key Return; shot 22-role-menu 0.8
    xdotool key Up Return; shot 23-own-role-sent-at-once 1.5; focus "Lecteur for oneself"
    xdotool key Tab; until_focus "korvane::AppButton organizationRole" Tab 5 || true
    focus "Tab onto Carol'"'"'s role"; xdotool key Return Up Up Return; shot 24-role-changed 2
    focus "after the role change"
    xdotool key Menu; shot 25-row-menu-key 0.8; xdotool key Escape; sleep 0.5; focus "Escape on the row menu"
    until_focus "korvane::AppIconButton organizationExclude" Tab 10 || true
    xdotool key Return; shot 26-exclusion-asked 1; focus "Return on the exclusion"
    xdotool key Escape; sleep 0.6; focus "Escape: nothing excluded, the focus back"
    xdotool key Return; sleep 1
    click text:Exclure; shot 27-excluded 2; focus "after the exclusion"
    xdotool key Escape; sleep 1

    # Group quotas: the edit dialog from the keyboard and back.
    click adminSection 7; shot 28-group-quotas 2
    # The pointer out of the way while the keys walk the page.
    xdotool mousemove 10 $((height - 10))
    until_focus "korvane::AppIconButton groupQuotaEdit" Tab 20 || true
    xdotool key Return; shot 29-quota-edit 1; focus "Return on Modifier le quota"
    xdotool key Escape; sleep 0.6; focus "Escape on the quota dialog"
    xdotool key Escape; shot 30-back-to-console 1; focus "back on the console"
    app_stop
  '
  rm -rf "$work"
}

for size in 1440x900 1000x700; do
  walk "${size%x*}" "${size#*x}"
done
ls -l "$out"/admin-walk-*

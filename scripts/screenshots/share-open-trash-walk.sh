#!/usr/bin/env bash
# share-open-trash-walk.sh [build-dir]
# Walks through the window with xdotool in a fresh Xvfb display at 1440x900, 1000x700
# and 1920x1080 (signed in as Jeanne over the loopback fake service), a picture at each
# step and the focus after each key into screenshots/out/ (share-open-trash-<width>-*):
# - a file selected by a Ctrl-click (a plain click opens it), its menu's "Afficher les
#   détails": "Activite" (each event's glyph, a long summary on two lines), then
#   "Partages" ("Aucun partage actif"), "Partager" in the selection bar, "claire" typed,
#   Claire staged and shared,
#   "Terminé": where the page leaves 1200 px for the details (1920x1080, beside the
#   sidebar and the rail) they stand docked beside the list, and their "Partages" lists
#   Claire at once; in the narrower windows the details are a dialog, closed with Escape
#   before the share and opened again after it;
# - "Partagés avec moi" from the sidebar: Claire's PDF clicked opens in the preview
#   (Escape back to the list), the shared folder's sheet (Escape); started again with the
#   PDF in the download cache, the same click opens it with its local application (this
#   walk's stand-in window);
# - "Corbeille" from the sidebar while the trash cannot be read: the error view and the
#   snackbar's "Réessayer", still there past its 5 s, the error view's "Réessayer" (read
#   again, refused again: a new snackbar), the snackbar's "Réessayer" reached with Tab and
#   pressed with Entrée: the list; Alt+Left leaves it on screen (a sidebar page has no
#   page before it).
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview share_open_trash_preview

for size in 1440x900 1000x700 1920x1080; do
  width=${size%x*} height=${size#*x}
  work=$(mktemp -d)
  rm -f "$out/share-open-trash-$width-focus.txt"
  in_xvfb "$width" "$height" "$work" "$preview" '
    map="$work/map.txt"
    tag=share-open-trash-$width
    key() { xdotool key "$@"; }
    file=row:Contrat_cadre_signé.pdf

    # A share changes what the details list.
    app_start --scene files
    sleep 9
    shot 01-files 0
    # Below the fold of a short window: scrolled to first.
    scroll_to $file $((width / 2)) $((height / 2)) 6 3 || true
    xdotool keydown ctrl; click $file; xdotool keyup ctrl; shot 02-file-selected; focus "Ctrl-click on a row"
    rclick $file; sleep 1.5
    click text:Afficher_les_détails; sleep 1.5
    click tab:Activite; shot 03-details-activity 2.5
    click tab:Partages; shot 03-details-on-partages 2; focus "the details on Partages"
    docked=0
    if shown filesDetailsDock; then docked=1; else key Escape; sleep 1; fi
    click shareSelectionButton; shot 04-share-dialog 2; focus "Partager in the selection bar"
    click recipientSearchField; xdotool type --delay 40 "claire"; shot 05-suggestions 2
    click suggestionRow; shot 06-claire-staged 1
    click shareButton; shot 07-claire-shared 2
    click shareHubDone; shot 08-after-the-share 2.5; focus "Terminé"
    if [[ $docked == 0 ]]; then
      rclick $file; sleep 1.5
      click text:Afficher_les_détails; sleep 1.5
      click tab:Partages; shot 09-details-dialog-lists-claire 2
      key Escape; shot 10-dialog-closed 1; focus "Escape in the details dialog"
    fi

    # A shared file: the preview, then its folder, then the keyboard.
    scroll_to sidebar.shared 120 420 6 3; click sidebar.shared; shot 11-shared-with-me 2.5; focus "Partagés avec moi"
    click shared:Plan_de_charge.pdf; shot 12-pdf-in-the-preview 3; focus "click on the shared PDF"
    key Escape; shot 13-back-to-the-shares 1.5; focus "Escape in the preview"
    click shared:Livrables; shot 14-folder-sheet 1.5
    key Escape; shot 15-sheet-closed 1
    app_stop

    app_start --scene shared --cached
    sleep 9
    shot 16-shared-with-the-pdf-cached 0
    click shared:Plan_de_charge.pdf; shot 17-cached-pdf-opens-locally 2.5; focus "click on the cached PDF"
    app_stop

    # A trash that cannot be read.
    app_start --scene files --trash-fails 2
    sleep 9
    scroll_to sidebar.trash 120 420 6 3; click sidebar.trash; shot 18-trash-unreadable 2.5; focus "Corbeille"
    shot 19-snackbar-stays-past-5s 6
    click korvaneTonalButton; shot 20-error-view-retry-refused-again 2.5
    until_focus snackbarAction Tab 40; shot 21-tab-onto-reessayer 0.5; focus "Tab onto the snackbar"
    key Return; shot 22-reessayer-lists-the-trash 2.5; focus "Entrée on Réessayer"
    key alt+Left; shot 23-alt-left-stays-on-the-trash 2; focus "Alt+Left on the trash"
    app_stop
  '
  rm -rf "$work"
done
ls -l "$out"/share-open-trash-*.png

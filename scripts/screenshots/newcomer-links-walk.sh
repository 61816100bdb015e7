#!/usr/bin/env bash
# newcomer-links-walk.sh [build-dir]
# A new user's hour with public links, the browser and search, walked through the window
# with xdotool in a fresh Xvfb display at 1440x900 and 1000x700, a picture at each step and
# the focus after each key into screenshots/out/ (newcomer-links-<part>-<width>-*):
# - links (signed in): the avatar's Réglages › Avancé › "Ouvrir un lien partagé"; a wrong
#   token, Escape; an expired link, Escape; a folder link behind a password (a wrong one,
#   then "soleil"); Tab from the rows on to the page; a text file opened and downloaded,
#   Escape; a picture in the gallery, downloaded, Escape; the folder's search with no
#   result, the grid, the details; Alt+Left twice, Escape: back on the files;
# - visitor (signed out, "/p"): a folder link, into "Docs" and back by its crumb, a file
#   renamed from its menu, the upload picker and Escape; a file link behind a password
#   (a wrong one, then "secret"), "Télécharger" reached by Tab and Entrée on it, "Ouvrir un
#   autre lien", a link that leads nowhere and Entrée on "Réessayer", Alt+Left twice: the
#   sign-in screen;
# - browse: rows chosen by a Ctrl-click (a plain click opens them): a rename and its
#   "Annuler", a deletion asked, confirmed and taken back, two files chosen with Ctrl and
#   moved into "Documents", into it with a click and Backspace, the sorts, the grid and the
#   list;
# - search: the header's panel, Tab out of it (it closes), a hit opened by the arrows and
#   Escape; Ctrl+K, the search page, "Tous mes drives" and its filters, a very long query
#   and a query without hits, a folder hit of the organization's drive opened.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise);
# KORVANE_WALK_SIZE=WxH walks one size only.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need links public_links_walk
walk_need files files_walk_preview

links_part() { # width height mode
  local work
  work=$(mktemp -d)
  in_xvfb "$1" "$2" "$work" "$links" '
    map="$work/map.txt"
    tag="newcomer-links-'"$3"'-$width"
    rm -f "$out/$tag-focus.txt"
    tabs() { # n [shift]: presses Tab n times, each focus noted
      local i
      for i in $(seq 1 "$1"); do xdotool key ${2:+shift+}Tab; focus "${2:+Shift+}Tab $i"; done
    }
    if [[ '"$3"' == links ]]; then
      app_start
      sleep 7
      shot 01-files 0
      click headerUserAvatar; sleep 1; click railEntry-advanced 2>/dev/null || true; sleep 1
      click publicLinkEntry; shot 02-landing; focus "the landing page"
      xdotool type --delay 5 "https://partage.korvane.app/p/MauvaisJeton999"; xdotool key Return
      shot 03-wrong-token 2; focus "a wrong token"
      xdotool key Escape; shot 04-form-again 0.8; focus "Escape on the error"
      xdotool key ctrl+a; xdotool type --delay 5 "ExpiredLinkTok001"; xdotool key Return
      shot 05-expired 2; xdotool key Escape; sleep 0.8
      xdotool key ctrl+a; xdotool type --delay 5 "https://partage.korvane.app/p/VacancesPhotos001"; xdotool key Return
      shot 06-password 2; focus "the password gate"
      xdotool type --delay 5 "nuage"; xdotool key Return; shot 07-password-refused 2; focus "a wrong password"
      xdotool type --delay 5 "soleil"; xdotool key Return; shot 08-folder 2
      click share-folder-sort; sleep 0.5; xdotool key Escape; sleep 0.3
      tabs 12; shot 09-tab-past-the-rows 0.3
      click row:Programme.txt; shot 10-text-file 2
      click shared-file-download; shot 11-text-downloaded 1.2
      xdotool key Escape; shot 12-back-to-folder 1; focus "Escape from the file"
      click row:Plage.jpg; shot 13-gallery 2
      click public-gallery-download; shot 14-picture-downloaded 1.2
      xdotool key Escape; sleep 1
      click share-folder-search; xdotool type --delay 5 "zzz"; shot 15-folder-search-none 1
      xdotool key ctrl+a BackSpace; click share-folder-view-mode; shot 16-grid 1
      click share-folder-details; shot 17-details 1
      xdotool key alt+Left; shot 18-back-to-form 1.2; focus "Alt+Left from the folder"
      xdotool key alt+Left; shot 19-back-to-settings 1.2; focus "Alt+Left from the form"
      xdotool key Escape; shot 20-back-to-files 1.2; focus "Escape from the settings"
    else
      app_start --signed-out
      sleep 7
      # Nothing holds the keys before a first press in a window without a manager.
      click landing-link; shot 01-landing 0.3
      xdotool type --delay 5 "FolderLinkToken01"; xdotool key Return; shot 02-folder 2.5
      click row:Docs; shot 03-docs 1.5
      click share-crumb-0; shot 04-crumb-back 1.5
      click share-entry-actions 3; sleep 0.8; xdotool key Down Return; sleep 1
      xdotool key ctrl+a; xdotool type --delay 5 "budget 2024.csv"; xdotool key Return
      shot 05-renamed 1.5
      click share-folder-upload; shot 06-upload-picker 2; xdotool key Escape; sleep 1
      xdotool key alt+Left; sleep 1.2; click landing-link
      xdotool key ctrl+a; xdotool type --delay 5 "LockedLinkToken01"; xdotool key Return
      shot 07-file-password 2; focus "a file link behind a password"
      xdotool type --delay 5 "mauvais"; xdotool key Return; shot 08-refused 2; focus "a wrong password"
      xdotool key ctrl+a; xdotool type --delay 5 "secret"; xdotool key Return; shot 09-download-offered 2
      focus "the right password"
      xdotool key shift+Tab Tab; shot 10-download-by-tab 0.5; focus "Télécharger reached by Tab"
      xdotool key Return; shot 11-downloaded 2; focus "Entrée on Télécharger"
      click landing-again; shot 12-another-link 1; focus "Ouvrir un autre lien"
      xdotool type --delay 5 "LienInconnu01"; xdotool key Return; shot 13-link-nowhere 2
      focus "a link that leads nowhere"
      xdotool key Return; shot 14-retry 1; focus "Entrée on Réessayer"
      xdotool key alt+Left; sleep 1; xdotool key alt+Left; shot 15-sign-in 1.5
    fi
    ls "$work/Documents/korvane/public" > "$out/$tag-downloads.txt" 2>&1 || true
  '
  rm -rf "$work"
}

files_part() { # width height
  local work
  work=$(mktemp -d)
  in_xvfb "$1" "$2" "$work" "$files" '
    map="$work/map.txt"
    tag="newcomer-links-browse-$width"
    rm -f "$out/$tag-focus.txt" "$out/newcomer-links-search-$width-focus.txt"
    app_start --step home
    sleep 10
    click allFilesTitle; shot 01-files 0.3
    # A row below the fold of a short window is scrolled to first. A Ctrl-click selects it
    # alone after Escape has emptied the selection; a plain click would open it.
    row() {
      scroll_to "row:$1" $((width / 2)) $((height / 2)) 6 3 || true
      xdotool key Escape; sleep 0.4; xdotool keydown ctrl; click "row:$1"; xdotool keyup ctrl
    }
    row Budget_prévisionnel_2026.xlsx; xdotool key F2; sleep 0.5
    xdotool key ctrl+a; xdotool type --delay 10 "Budget 2027.xlsx"; xdotool key Return
    shot 02-renamed 1; click text:Annuler; shot 03-rename-undone 1.5
    row Plage.jpg; xdotool key Delete; shot 04-delete-asked 1; focus "the deletion asked"
    click text:Supprimer; shot 05-deleted 0.6; click text:Annuler; shot 06-deletion-undone 2
    row Contrat_cadre_signé.pdf; scroll_to row:Présentation_client.pptx $((width / 2)) $((height / 2)) 6 3 || true
    xdotool keydown ctrl; click row:Présentation_client.pptx; xdotool keyup ctrl
    shot 07-two-chosen 0.6
    click moveSelectionButton; shot 08-move-dialog 1.5
    click moveFolderRow; click moveConfirm; shot 09-moved 1.5
    xdotool key Escape; sleep 0.4
    scroll_to row:Documents $((width / 2)) $((height / 2)) 6 3 "4 5" || true; click row:Documents; shot 10-in-documents 2
    xdotool key BackSpace; shot 11-backspace 1.5; focus "Backspace"
    click sortBySize; shot 12-by-size 1; click sortByName; shot 13-by-name 1
    click gridViewButton; xdotool key Right; shot 14-grid 1.5; focus "Right in the grid"
    click listViewButton; shot 15-list 1.2

    tag="newcomer-links-search-$width"
    click headerSearchField; xdotool type --delay 10 "contrat"; shot 01-panel 1.5
    # Past the clear button of the field, on to the page.
    xdotool key Tab; sleep 0.3; xdotool key Tab; shot 02-tab-closes-the-panel 0.8; focus "Tab twice out of the header field"
    click headerSearchField; sleep 1; xdotool key Down; xdotool key Return; shot 03-hit-opened 2
    xdotool key Escape; shot 04-back 1.2; focus "Escape from the hit"
    xdotool key ctrl+k; sleep 1; xdotool type --delay 10 "contrat"; shot 05-search-page 1.5
    click searchScope; sleep 0.6; xdotool key Down Down Return; shot 06-all-drives 2
    click text:PDF; shot 07-pdf-only 1.5; click text:Tous; sleep 1
    click korvaneBareField; xdotool key ctrl+a
    xdotool type --delay 1 "$(printf "rapport%.0s" $(seq 1 60))"; shot 08-very-long-query 2
    xdotool key ctrl+a; xdotool type --delay 10 "introuvable"; shot 09-no-hit 1.5
    xdotool key ctrl+a; xdotool type --delay 10 "contrat"; sleep 1.5
    click hit:Contrats 2; shot 10-team-folder 2.5; focus "a folder hit of the organization drive"
    xdotool key alt+Left; shot 11-back 1.5
  '
  rm -rf "$work"
}

walk_one() { # width height
  links_part "$1" "$2" links
  links_part "$1" "$2" visitor
  files_part "$1" "$2"
}

if [[ -n ${KORVANE_WALK_SIZE:-} ]]; then
  walk_size
  walk_one "$width" "$height"
else
  walk_one 1440 900
  walk_one 1000 700
fi
ls -l "$out"/newcomer-links-*

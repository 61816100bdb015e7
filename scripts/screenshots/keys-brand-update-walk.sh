#!/usr/bin/env bash
# keys-brand-update-walk.sh [build-dir]
# Walks through the window with xdotool in fresh Xvfb displays at 1440x900 and at
# 1000x700, a picture at each step and the focus after each key into screenshots/out/
# (keys-brand-<width>-*):
# - signed in as Bob on Acme's files (over the loopback fake service): the sidebar's
#   header with the brand's logo; the keyboard given to the browser by a click beside
#   its rows (a click on a row would open it), Ctrl+N and Command (Super)+N each ask for
#   a new folder's name, Escape closes; Command+K opens the search, and Alt+Left leaves
#   it on screen (a sidebar page has no page before it); back to the files by
#   "Accueil", F1 opens the keyboard help, Escape closes it;
# - "Organisation" from the sidebar: a right click on Carol's row opens its menu, the
#   roles then "Exclure de l'organisation" in red; Escape closes it; "Exclure de
#   l'organisation" from the menu asks first, "Annuler"; Alt+Left leaves the page on
#   screen;
# - the about page's update card (the settings preview, whose check finds a newer
#   release): "Rechercher les mises à jour" says the release comes with the system's
#   packages and offers nothing to install.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise); the set-up
# is walk-common.bash's.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview newcomer_preview
walk_need settings settings_preview
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for size in 1440x900 1000x700; do
  width=${size%x*} height=${size#*x}
  in_xvfb "$width" "$height" "$work" "$preview" '
    map="$work/map-$width.txt"
    tag="keys-brand-$width"
    rm -f "$out/$tag-focus.txt"
    app_start --scene acme
    sleep 8
    shot 01-files-and-the-sidebar-logo 0
    import -window root -crop 256x72+0+0 +repage "$out/$tag-02-sidebar-header.png"

    # The keys are pressed in the browser, given the keyboard by a click beside its rows.
    click allFilesTitle; sleep 0.8; focus "a click beside the rows"
    xdotool key ctrl+n; shot 03-ctrl-n-asks-a-name 1.5; focus "Ctrl+N"
    xdotool key Escape; sleep 1; focus "Escape in the name dialog"
    xdotool key super+n; shot 04-command-n-asks-a-name 1.5; focus "Command+N"
    xdotool key Escape; shot 05-escape-closes 1; focus "Escape in the name dialog"
    xdotool key super+k; shot 06-command-k-opens-the-search 1.5; focus "Command+K"
    xdotool key alt+Left; shot 07-alt-left-stays-on-the-search 1.5; focus "Alt+Left on the search page"
    click sidebar.home; sleep 1.5; click allFilesTitle; sleep 0.8
    xdotool key F1; shot 08-f1-keyboard-help 1.5; focus "F1"
    xdotool key Escape; sleep 1; focus "Escape in the keyboard help"

    # The organization: a member row menu, its exclusion last and destructive.
    click text:Organisation; sleep 3
    shot 09-organization 0
    rclick organizationMemberIdentity 2
    shot 10-row-menu-exclusion-in-red 1.2; focus "a right click on a member row"
    xdotool key Escape; shot 11-escape-closes-the-menu 1; focus "Escape in the row menu"
    rclick organizationMemberIdentity 2
    sleep 1; click "text:Exclure_de_l'\''organisation"
    shot 12-exclusion-asks-first 1.5; focus "Exclure de l organisation from the menu"
    click text:Annuler; shot 13-annuler-keeps-the-member 1; focus "Annuler"
    xdotool key alt+Left; shot 14-alt-left-stays 1.5; focus "Alt+Left on the organization page"
    app_stop
  '

  # The update card: the check answers a newer release with no installer for this system.
  in_xvfb "$width" "$height" "$work" "$settings" '
    tag="keys-brand-$width"
    "$tool" --scene about --width "$width" >"$work/settings-$width.log" 2>&1 &
    pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    sleep 4
    shot 15-about-before-the-check 0
    # "Rechercher les mises à jour" sits 263 pixels left of the centred column'"'"'s middle,
    # 483 down (the settings preview writes no map of its places).
    xdotool mousemove "$((width / 2 - 263))" 483 click 1
    shot 16-about-after-the-check 2
    kill "$pid" 2>/dev/null || true
  '
done
ls -l "$out"/keys-brand-*

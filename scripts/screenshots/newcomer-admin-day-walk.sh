#!/usr/bin/env bash
# newcomer-admin-day-walk.sh [build-dir]
# A new user's security page and an administrator's dialogs, walked through the window
# with xdotool in a fresh Xvfb display at 1440x900 and 1000x700, a picture at each step
# and the focus at each key into screenshots/out/ (day-walk-<part>-<width>-*):
# - security (a brand-new account): a wrong password, then the right one, a wrong code
#   for the second factor, then the right one; "Réglages" then
#   "Sécurité" from the avatar; the password change refused (wrong current password, a
#   confirmation that differs), then accepted; the second factor turned on (a wrong code,
#   then the right one), the recovery codes copied and put away; the other device's
#   session revoked (asked, Escape, asked again, confirmed); Escape back to the settings;
#   the forgotten-password dialog after signing out, a typed address, Escape (it closes);
# - admin (bob, owner of Acme): "Quotas par groupe", Return on a quota's edit button,
#   Escape (the dialog closes, nothing wiped), "+" from the keys (the keys start in the
#   dialog), Escape; "Groupes": "Nouveau groupe", a name typed, Escape (it closes at once,
#   the name with it); "Webhooks": "Tester" on a row, then
#   Escape back to the console before the answer (the notice names the subscription).
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise);
# KORVANE_WALK_SIZE=WxH walks one size only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
newcomer="$build/tools/newcomer_preview/korvane_newcomer_preview"
console="$build/tools/admin_console_preview/korvane_admin_console_preview"
for tool in "$newcomer" "$console"; do
  if [[ ! -x $tool ]]; then
    echo "not built: $tool (cmake --build $build --target korvane_newcomer_preview korvane_admin_console_preview)" >&2
    exit 1
  fi
done
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
display=(-a)
[[ -n ${KORVANE_XVFB_DISPLAY:-} ]] && display=(-n "$KORVANE_XVFB_DISPLAY")

helpers=$(<"$root/scripts/screenshots/walk-helpers.bash")

security_walk() { # width height
  local width=$1 height=$2 work
  work=$(mktemp -d)
  xvfb-run "${display[@]}" -s "-screen 0 ${width}x${height}x24" bash -c "$helpers"'
    set -euo pipefail
    preview=$1 width=$2 height=$3 work=$4 out=$5
    map="$work/map.txt"
    tag="day-walk-security-$width"
    rm -f "$out/$tag-focus.txt"
    HOME=$work "$preview" --scene fresh --width "$width" --height "$height" --map "$map" >"$work/log" 2>&1 &
    pid=$!
    sleep 6
    click korvaneBareField; xdotool type --delay 10 "Zoe@Exemple.fr "
    xdotool key Tab; xdotool type --delay 10 "mauvais-mdp"; xdotool key Return
    shot 00a-wrong-password 2; focus "a wrong password"
    xdotool key ctrl+a; xdotool type --delay 10 "motdepasse"; xdotool key Return; sleep 2
    click korvaneBareField 3; xdotool type --delay 10 "654321"; xdotool key Return
    shot 00b-wrong-code 2; focus "a wrong code"
    xdotool key ctrl+a; xdotool type --delay 10 "123456"; xdotool key Return; sleep 5
    click headerUserAvatar; sleep 1.5; click railEntry-security; sleep 1; click accountSecurityEntry; shot 01-security 2; focus "the security page"

    click currentPasswordField; xdotool type --delay 10 "mauvais"
    xdotool key Tab Tab; xdotool type --delay 10 "Nouveau#Secret9" # past the eye button
    xdotool key Tab Tab; xdotool type --delay 10 "Nouveau#Secret8"; xdotool key Return
    shot 02-password-mismatch 1; focus "the confirmation refused"
    xdotool key ctrl+a; xdotool type --delay 10 "Nouveau#Secret9"; xdotool key Return
    shot 03-password-wrong-current 1.5; focus "the current password refused"
    click currentPasswordField; xdotool key ctrl+a; xdotool type --delay 10 "motdepasse"
    click changePasswordButton; shot 04-password-changed 1.5; focus "the password changed"

    click mfaActivateButton; shot 05-enrolment 1.5; focus "the enrolment"
    click mfaCodeField; xdotool type --delay 10 "000000"; xdotool key Return
    shot 06-code-refused 1.5; focus "the code refused"
    xdotool key ctrl+a; xdotool type --delay 10 "123456"; xdotool key Return
    shot 07-recovery-codes 1.5; focus "the recovery codes"
    click copyAllCodesButton; shot 08-codes-copied 0.8
    click acknowledgeCodesButton; shot 09-second-factor-on 1.5; focus "the codes put away"

    xdotool mousemove $((width / 2)) $((height / 2)); for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool click 4; done; sleep 0.8
    click sessionRevokeButton 2; shot 10-revoke-asked 1; focus "the revocation asked"
    xdotool key Escape; sleep 0.8; focus "Escape on the question"
    click sessionRevokeButton 2; sleep 1; click text:Révoquer; shot 11-revoked 2; focus "after the revocation"
    xdotool key Escape; shot 12-escape-back 1.5; focus "Escape from the security page"

    # Signed out from the settings, then the forgotten password with a typed address.
    click railEntry-account; sleep 1; click logoutTile; sleep 1; click "text:Se_déconnecter"; sleep 2
    click forgotPasswordButton; sleep 1
    xdotool type --delay 10 "zoe@exemple.fr"; shot 13-forgot-typed 0.5
    xdotool key Escape; shot 14-forgot-escape 0.8; focus "Escape on the forgotten password"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' bash "$newcomer" "$width" "$height" "$work" "$out"
  rm -rf "$work"
}

admin_walk() { # width height
  local width=$1 height=$2 work
  work=$(mktemp -d)
  xvfb-run "${display[@]}" -s "-screen 0 ${width}x${height}x24" bash -c "$helpers"'
    set -euo pipefail
    preview=$1 width=$2 height=$3 work=$4 out=$5
    map="$work/map.txt"
    tag="day-walk-admin-$width"
    rm -f "$out/$tag-focus.txt"
    HOME=$work "$preview" --scene console --width "$width" --height "$height" --map "$map" >"$work/log" 2>&1 &
    pid=$!
    sleep 9
    click adminSection 7; sleep 2
    xdotool mousemove 10 $((height - 10))
    until_focus "korvane::AppIconButton groupQuotaEdit" Tab 20 || true
    xdotool key Return; shot 01-quota-edit 1; focus "Return on the edit button"
    xdotool key Escape; shot 02-quota-escape 0.8; focus "Escape on the quota dialog"
    until_focus "korvane::AppIconButton groupQuotasAdd" shift+Tab 10 || true
    xdotool key Return; shot 03-quota-create 2; focus "Return on +"
    xdotool key Escape; sleep 0.8; focus "Escape on the create dialog"
    xdotool key Escape; sleep 1

    click adminSection 5; sleep 2
    click groupsAdd; sleep 1; focus "Nouveau groupe"
    xdotool type --delay 10 "Juridique"; xdotool key Escape; shot 04-group-escape-closes 0.8
    focus "Escape on a typed name: closed"
    xdotool key Escape; sleep 1

    click adminSection 10; sleep 2
    rclick webhookRowName 1; sleep 0.8; xdotool key Down Down Down Return
    xdotool key Escape; shot 05-test-after-leaving 1.5; focus "back on the console"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' bash "$console" "$width" "$height" "$work" "$out"
  rm -rf "$work"
}

sizes=(1440x900 1000x700)
[[ -n ${KORVANE_WALK_SIZE:-} ]] && sizes=("$KORVANE_WALK_SIZE")
for size in "${sizes[@]}"; do
  security_walk "${size%x*}" "${size#*x}"
  admin_walk "${size%x*}" "${size#*x}"
done
ls -l "$out"/day-walk-*

#!/usr/bin/env bash
# back-keys.sh [build-dir]
# The back keys and the toasts, with the newcomer preview (Bob, his drive and Acme's), in
# a fresh Xvfb display, pictures into screenshots/out/:
# - a toast over the organization page, in the window's top right corner, at 1000x700
#   and 1440x900, light and dark;
# - a walk with xdotool at 1000x700 and 1440x900: Acme's files, "Organisation" from the
#   sidebar, and Escape, which leaves it on screen (a sidebar page has no page before
#   it); "Inviter un membre" and an address typed in while a toast shows (the focus
#   stays in the field: the walk's focus notes say where it was), Escape closing the
#   dialog alone, the typed address with it; the mouse's back button, which leaves the
#   organization page on screen too; "Groupes", a group, and Alt+Left twice: the first
#   closes the group's page through its back arrow, the second leaves "Groupes" on screen.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/newcomer_preview/korvane_newcomer_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_newcomer_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
display=(-a)
[[ -n ${KORVANE_XVFB_DISPLAY:-} ]] && display=(-n "$KORVANE_XVFB_DISPLAY")

shot() { # name width height preview-arguments...
  local name=$1 width=$2 height=$3
  shift 3
  xvfb-run "${display[@]}" -s "-screen 0 ${width}x${height}x24" bash -c '
    out=$1; shift
    "$@" &
    pid=$!
    sleep 9
    import -window root "$out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true' bash "$out/$name.png" "$preview" --width "$width" --height "$height" "$@"
}

for theme in light dark; do
  for size in 1000x700 1440x900; do
    shot "back-keys-toast-organization-$size-$theme" "${size%x*}" "${size#*x}" --scene organization --toast \
      --theme "$theme"
  done
done

walk() { # width height
  local width=$1 height=$2 work
  work=$(mktemp -d)
  xvfb-run "${display[@]}" -s "-screen 0 ${width}x${height}x24" bash -c '
    set -euo pipefail
    preview=$1 width=$2 height=$3 work=$4 out=$5
    map="$work/map.txt"
    tag="back-keys-walk-$width"
    shot() { sleep "${2:-1.2}"; import -window root "$out/$tag-$1.png"; }
    focus() { sleep 0.6; echo "$1: $(grep -m1 "^#focus" "$map" || echo "#focus none")" >> "$out/$tag-focus.txt"; }
    click() { # name in the map
      local line=""
      for _ in $(seq 1 30); do line=$(grep -m1 "^$1 " "$map" 2>/dev/null || true); [[ -n $line ]] && break; sleep 0.3; done
      [[ -n $line ]] || { echo "nothing named $1 on screen" >&2; return 1; }
      set -- $line; xdotool mousemove "$2" "$3" click 1
    }
    rm -f "$out/$tag-focus.txt"
    HOME=$work "$preview" --scene acme --width "$width" --height "$height" --map "$map" --toast-when-typing \
      >"$work/log" 2>&1 &
    pid=$!
    sleep 8
    shot 01-acme 0
    click sidebar.organization; shot 02-organization 2
    xdotool key Escape; shot 03-escape-stays
    click sidebar.organization; sleep 2
    click organizationInvite; sleep 1; click inviteEmail
    xdotool type --delay 80 "dan@ac"; sleep 1.5; xdotool type --delay 80 "me.example"
    shot 04-toast-while-typing 0.5; focus "after the toast, typing the address"
    xdotool key Escape; shot 05-escape-closes-the-dialog; focus "Escape with an address typed: the dialog closed"
    xdotool mousemove $((width / 2)) $((height / 2)) click 8; shot 06-mouse-back-stays
    click sidebar.groups; shot 07-groups 2
    click groupCard; shot 08-group 2
    xdotool key alt+Left; shot 09-alt-left-closes-the-group
    xdotool key alt+Left; shot 10-alt-left-stays
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' bash "$preview" "$width" "$height" "$work" "$out"
  rm -rf "$work"
}

walk 1000 700
walk 1440 900
ls -l "$out"/back-keys-*

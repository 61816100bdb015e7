#!/usr/bin/env bash
# signin-window-sizes.sh <program> [out-dir]
# The sign-in page of a fresh profile as the window takes other sizes, into
# screenshots/out/ by default, with no window manager (so nothing holds the window to its
# minimum size):
#   signin-opening.png    the size it opens with (the brand column from stored pixels)
#   signin-wider.png      60 pixels wider (the column's widgets)
#   signin-short-330.png  shorter than the column: its lines give way
#   signin-short-200.png  shorter than its head: the picture alone
#   signin-narrow.png     narrower than 900: the card
#   signin-back.png       back at the size it opened with (the widgets, as painted before)
# <program> is korvane_app of any build. Uses $DISPLAY when it is set (an Xvfb of
# 1440x900 without a window manager), else a display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$(realpath "$1")
out=${2:-$root/screenshots/out}
mkdir -p "$out"

if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1440x900x24" "$0" "$@"
fi

tmp=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CACHE_HOME="$tmp/home/.cache" XDG_STATE_HOME="$tmp/home/.local/state"
mkdir -p "$HOME"
QT_QPA_PLATFORM=xcb "$program" >"$tmp/out" 2>"$tmp/err" &
pid=$!

window=
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | head -1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
if [[ -z $window ]]; then
  echo "$program showed no window within 10 s" >&2
  cat "$tmp/err" >&2
  exit 1
fi
sleep 1

# size <name> <width> <height>
size() {
  xdotool windowsize "$window" "$2" "$3"
  sleep 0.6
  import -window root "$out/$1.png"
}

import -window root "$out/signin-opening.png"
size signin-wider 1260 780
size signin-short-330 1200 330
size signin-short-200 1200 200
size signin-narrow 800 600
size signin-back 1200 780
ls -l "$out"/signin-*.png

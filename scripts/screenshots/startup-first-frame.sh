#!/usr/bin/env bash
# startup-first-frame.sh <program> [name] [out-dir]
# Screenshots of the first frame a start paints, taken while the program is stopped at
# that very paint (as the start-up benchmark stops it), into screenshots/out/ by default:
#   <name>-signin.png  a fresh profile: the sign-in page
#   <name>-splash.png  a profile whose credential store may hold a session: the splash
#                      (nothing answers for the store here, so the sign-in page follows)
# <program> is korvane_app of any build, or a program that paints the same page (the
# benchmark's floor). Two builds give pictures to compare pixel for pixel:
#   compare -metric AE before-signin.png after-signin.png null:
# Uses $DISPLAY when it is set (an Xvfb of 1440x900), else a display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$(realpath "$1")
name=${2:-first-frame}
out=${3:-$root/screenshots/out}
mkdir -p "$out"

if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1440x900x24" "$0" "$@"
fi

tmp=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

profile() {
  export HOME="$tmp/$1" XDG_CONFIG_HOME="$tmp/$1/.config" XDG_DATA_HOME="$tmp/$1/.local/share"
  export XDG_CACHE_HOME="$tmp/$1/.cache" XDG_STATE_HOME="$tmp/$1/.local/state"
  mkdir -p "$HOME"
}

# shot <file> <class awaited, or empty for the first paint of all>
shot() {
  local file=$1 awaited=$2 line painted=0
  rm -f "$tmp/fifo"
  mkfifo "$tmp/fifo"
  KORVANE_REPORT_FIRST_PAINT=stop KORVANE_REPORT_PAINT_OF=$awaited QT_QPA_PLATFORM=xcb \
    "$program" >"$tmp/fifo" 2>"$tmp/err" &
  pid=$!
  exec 3<"$tmp/fifo"
  local wanted=painted
  [[ -z $awaited ]] && wanted=first-paint
  while IFS= read -r -t 30 -u 3 line; do
    if [[ $line == "$wanted" ]]; then painted=1; break; fi
  done
  exec 3<&-
  if [[ $painted != 1 ]]; then
    echo "$program painted nothing within 30 s" >&2
    cat "$tmp/err" >&2
    exit 1
  fi
  # The program stops itself right after the frame is flushed.
  for _ in $(seq 1 100); do
    [[ $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) == T ]] && break
    sleep 0.02
  done
  import -window root "$out/$file"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

profile fresh
shot "$name-signin.png" korvane::LoginPage

# A profile used before: the start looks for the session behind the splash.
profile stored
mkdir -p "$XDG_CONFIG_HOME/korvane"
printf '[General]\nkorvane.theme.mode=light\n' >"$XDG_CONFIG_HOME/korvane/preferences.ini"
shot "$name-splash.png" ""

ls -l "$out/$name"-*.png

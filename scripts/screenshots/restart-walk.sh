#!/usr/bin/env bash
# restart-walk.sh [build-dir]
# The start a user makes every day, walked through the window in a fresh Xvfb display
# (1440x900 unless KORVANE_WALK_SIZE says otherwise) with a tray (trayer) and the
# session's credential store, a picture at each step into screenshots/out/ (restart-*):
# - the sign-in page on a fresh profile, typed with the keyboard, and the files;
# - "Quitter Korvane" from the tray icon's menu, then a new start: the files again,
#   not the splash or the sign-in page;
# - 100 new files in the sync folder, the application killed (SIGKILL) while they go
#   up, a new start: the window, and every file on the service once, none twice;
# - "Quitter Korvane" from the tray again.
# The application is the test build's korvane_app_over_loopback (its own start-up over
# the loopback service korvane_loopback_service), so the build must have its tests:
#   cmake --build build/release --target korvane_app_over_loopback korvane_loopback_service
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/release}")
out="$root/screenshots/out"
mkdir -p "$out"
for program in korvane_app_over_loopback korvane_loopback_service; do
  [[ -x $build/tests/restart/$program ]] || { echo "not built: $build/tests/restart/$program" >&2; exit 1; }
done
command -v trayer >/dev/null || { echo "needs a tray for the walk: apt-get install trayer" >&2; exit 1; }
size=${KORVANE_WALK_SIZE:-1440x900}
width=${size%x*} height=${size#*x}
exec "$root/scripts/with-session" xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -c '
set -euo pipefail
restart=$1/tests/restart out=$2 width=$3 height=$4
work=$(mktemp -d)
pids=()
trap "for p in \${pids[@]}; do kill -9 \$p 2>/dev/null || true; done; rm -rf $work" EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache USER=walker-$$ USERNAME=walker-$$
unset LOCALAPPDATA USERPROFILE
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
tag="restart-$width"
shot() { sleep "${2:-1.5}"; import -window root "$out/$tag-$1.png"; echo "picture $tag-$1"; }
fail() { echo "$1" >&2; exit 1; }
wait_line() { # file line seconds
  for _ in $(seq 1 $(($3 * 10))); do grep -qx "$2" "$1" && return 0; sleep 0.1; done
  fail "no \"$2\" in $1 within $3 s"
}
stored_count() { grep -c "^stored " "$work/service.out" || true; }
# The tray sits at the top right; its icon is the rightmost one.
tray_quit() {
  xdotool mousemove $((width - 12)) 16 click 3
  shot "$1-tray-menu" 1
  xdotool mousemove $((width - 220)) 146 click 1
}

trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
  --transparent false --tint 0x444444 >/dev/null 2>&1 &
pids+=($!)
"$restart/korvane_loopback_service" >"$work/service.out" 2>"$work/service.err" &
pids+=($!)
wait_line "$work/service.out" "service http://127.0.0.1:[0-9]*" 10 || true
export KORVANE_LOOPBACK_SERVICE=$(sed -n "s/^service //p" "$work/service.out" | head -1)
export KORVANE_LOOPBACK_WATCH=korvane::FilesBrowserPage,korvane::LoginPage
[[ -n $KORVANE_LOOPBACK_SERVICE ]] || fail "the loopback service did not start"

start_app() { # name
  "$restart/korvane_app_over_loopback" >"$work/$1.out" 2>"$work/$1.err" &
  app=$!
  pids+=($app)
}

# 1. Sign in with the keyboard.
start_app first
wait_line "$work/first.out" "shown korvane::LoginPage" 30
shot 01-sign-in
xdotool type --delay 15 "jeanne.martin@exemple.fr"
xdotool key Tab
xdotool type --delay 15 "motdepasse"
xdotool key Return
wait_line "$work/first.out" "shown korvane::FilesBrowserPage" 30
for _ in $(seq 1 300); do [[ -f $HOME/Korvane/Documents/note-23.txt ]] && break; sleep 0.1; done
shot 02-files-after-sign-in
# 2. Quit from the tray; start again.
tray_quit 03
for _ in $(seq 1 300); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "the quit from the tray did not end the application"
wait $app || fail "the application exited with status $? after the quit from the tray"
echo "quit from the tray"
start_app again
wait_line "$work/again.out" "shown korvane::FilesBrowserPage" 30
grep -qx "shown korvane::LoginPage" "$work/again.out" && fail "the restart showed the sign-in page"
shot 04-files-after-restart
# 3. A hundred files go up; the application is killed on the way.
for i in $(seq 1 100); do printf "photo %d\n" $i > "$HOME/Korvane/photo-$i.txt"; done
for _ in $(seq 1 600); do (( $(stored_count) >= 15 )) && break; sleep 0.05; done
kill -9 $app
wait $app 2>/dev/null || true
echo "killed with $(stored_count) of 100 on the service"
start_app killed
wait_line "$work/killed.out" "shown korvane::FilesBrowserPage" 30
shot 05-window-after-kill
for _ in $(seq 1 1200); do (( $(grep -c "^stored photo-" "$work/service.out" || true) >= 100 )) && break; sleep 0.1; done
shot 06-all-sent
twice=$(grep "^stored photo-" "$work/service.out" | sort | uniq -d)
sent=$(grep "^stored photo-" "$work/service.out" | sort -u | wc -l)
[[ $sent == 100 ]] || fail "only $sent of 100 files on the service"
[[ -z $twice ]] || fail "sent twice: $twice"
echo "every file on the service once"
tray_quit 07
for _ in $(seq 1 300); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "the tray quit did not end the application"
echo "walk done"
' bash "$build" "$out" "$width" "$height"

# Helpers of the walks through the window, read by each walk script into the shell it
# runs inside Xvfb (walk-common.bash's in_xvfb); they use that shell's $tool (the program
# walked), $work (its home), $out (pictures), $tag (their prefix) and $map (the names and
# places the program writes).
# The program, in the background with $work as its home, writing its map to $map and its
# output beside it; ended with the walk whatever way the walk ends.
app_start() { # arguments of the program
  HOME=$work "$tool" "$@" --width "$width" --height "$height" --map "$map" >"${map%.txt}.log" 2>&1 &
  pid=$!
  trap app_stop EXIT
}
app_stop() {
  [[ -n ${pid:-} ]] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
shot() { sleep "${2:-1.2}"; import -window root "$out/$tag-$1.png"; }
focus() { sleep 0.6; echo "$1: $(grep -m1 "^#focus" "$map" || echo "#focus none")" >> "$out/$tag-focus.txt"; }
shown() { grep -q "^$1 " "$map"; }
place() { # name in the map -> "x y" (the nth one with a second argument)
  local line="" nth=${2:-1}
  for _ in $(seq 1 30); do line=$(grep "^$1 " "$map" 2>/dev/null | sed -n "${nth}p" || true); [[ -n $line ]] && break; sleep 0.3; done
  [[ -n $line ]] || { echo "nothing named $1 on screen" >&2; return 1; }
  set -- $line; echo "$2 $3"
}
click() { local at; at=$(place "$@"); xdotool mousemove $at click 1; }
rclick() { local at; at=$(place "$@"); xdotool mousemove $at click 3; }
double() { local at; at=$(place "$@"); xdotool mousemove $at click --repeat 2 --delay 120 1; }
# Scrolls the wheel over x y until the name is on screen: down, then back up (or only the
# wheel buttons given), up to `tries` steps of `clicks` notches each way.
scroll_to() { # name x y tries clicks [wheel buttons]
  local wheel step
  for wheel in ${6:-5 4}; do
    for _ in $(seq 1 "$4"); do
      shown "$1" && return 0
      xdotool mousemove "$2" "$3"
      for step in $(seq 1 "$5"); do xdotool click "$wheel"; done
      sleep 0.6
    done
  done
  shown "$1"
}
until_focus() { # pattern key [n]: presses the key until the focus line matches (n times at most)
  local n=${3:-20}
  for _ in $(seq 1 "$n"); do
    grep -q "^#focus $1" "$map" && return 0
    xdotool key "$2"; sleep 0.6
  done
  grep -q "^#focus $1" "$map"
}

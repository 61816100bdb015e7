# Helpers of the walks through the window, read by each walk script into the shell it
# runs inside Xvfb; they use that shell's $out (pictures), $tag (their prefix) and $map
# (the names and places the preview tool writes).
shot() { sleep "${2:-1.2}"; import -window root "$out/$tag-$1.png"; }
focus() { sleep 0.6; echo "$1: $(grep -m1 "^#focus" "$map" || echo "#focus none")" >> "$out/$tag-focus.txt"; }
place() { # name in the map -> "x y" (the nth one with a second argument)
  local line="" nth=${2:-1}
  for _ in $(seq 1 30); do line=$(grep "^$1 " "$map" 2>/dev/null | sed -n "${nth}p" || true); [[ -n $line ]] && break; sleep 0.3; done
  [[ -n $line ]] || { echo "nothing named $1 on screen" >&2; return 1; }
  set -- $line; echo "$2 $3"
}
click() { local at; at=$(place "$@"); xdotool mousemove $at click 1; }
rclick() { local at; at=$(place "$@"); xdotool mousemove $at click 3; }
double() { local at; at=$(place "$@"); xdotool mousemove $at click --repeat 2 --delay 120 1; }
until_focus() { # pattern key [n]: presses the key until the focus line matches (n times at most)
  local n=${3:-20}
  for _ in $(seq 1 "$n"); do
    grep -q "^#focus $1" "$map" && return 0
    xdotool key "$2"; sleep 0.6
  done
  grep -q "^#focus $1" "$map"
}

#!/usr/bin/env bash
# public-links-walk.sh [build-dir]
# Walks the public links through the window, as a user would, with xdotool in a fresh
# Xvfb display, at 1440x900 and 1000x700, and takes a picture at each step into
# screenshots/out/: signed in, the avatar's Réglages › Avancé › "Ouvrir un lien partagé", a folder
# link with its password, the files, a picture in the gallery, its download, back with
# the mouse's back button, Escape, then an expired and a revoked link and back with
# Alt+Left to the settings; signed out, "/p" with a folder link, back to "/p", and
# Alt+Left out of it to the sign-in screen.
# KORVANE_XVFB_DISPLAY=<n> picks the display number (any free one otherwise).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
walk="$build/tools/public_links_walk/korvane_public_links_walk"
if [[ ! -x $walk ]]; then
  echo "walk not built: cmake --build $build --target korvane_public_links_walk" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}

run_walk() { # mode width height
  local mode=$1 width=$2 height=$3
  local work
  work=$(mktemp -d)
  local display=(-a)
  [[ -n ${KORVANE_XVFB_DISPLAY:-} ]] && display=(-n "$KORVANE_XVFB_DISPLAY")
  xvfb-run "${display[@]}" -s "-screen 0 ${width}x${height}x24" bash -c '
    set -euo pipefail
    walk=$1 mode=$2 width=$3 height=$4 work=$5 out=$6
    map="$work/map.txt"
    shot() { sleep "${2:-1.2}"; import -window root "$out/public-walk-$mode-${width}-$1.png"; }
    click() { # name in the map
      local line=""
      for _ in $(seq 1 30); do line=$(grep -m1 "^$1 " "$map" 2>/dev/null || true); [[ -n $line ]] && break; sleep 0.3; done
      [[ -n $line ]] || { echo "nothing named $1 on screen" >&2; return 1; }
      set -- $line; xdotool mousemove "$2" "$3" click 1
    }
    flags=(); [[ $mode == signed-out ]] && flags+=(--signed-out)
    HOME=$work "$walk" --width "$width" --height "$height" --map "$map" "${flags[@]}" >"$work/log" 2>&1 &
    pid=$!
    sleep 6
    if [[ $mode == signed-in ]]; then
      shot 01-files 0
      # The header avatar leads to the settings at every width.
      click headerUserAvatar; sleep 1; click railEntry-advanced 2>/dev/null || true; shot 02-settings
      click publicLinkEntry; shot 03-landing
    else
      shot 03-landing 0
    fi
    xdotool type --delay 5 "https://partage.korvane.app/p/VacancesPhotos001"; shot 04-link-typed 0.3
    xdotool key Return; shot 05-password
    xdotool type --delay 5 "soleil"; xdotool key Return; shot 06-folder 2
    click row:Plage.jpg; shot 07-gallery 2
    click public-gallery-download; shot 08-downloaded 1
    xdotool mousemove $((width / 2)) $((height / 2)) click 8; shot 09-back-to-folder
    xdotool key Escape; shot 10-back-to-form
    xdotool key ctrl+a; xdotool type --delay 5 "ExpiredLinkTok001"; xdotool key Return; shot 11-expired 2
    xdotool key Escape; sleep 0.8
    xdotool key ctrl+a; xdotool type --delay 5 "RevokedLinkTok001"; xdotool key Return; shot 12-revoked 2
    xdotool key alt+Left; shot 13-back-to-form
    xdotool key alt+Left; shot 14-back-where-started
    ls "$work/Documents/korvane/public" > "$out/public-walk-$mode-${width}-downloads.txt" 2>&1 || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' bash "$walk" "$mode" "$width" "$height" "$work" "$out"
  rm -rf "$work"
}

for size in 1440x900 1000x700; do
  run_walk signed-in "${size%x*}" "${size#*x}"
  run_walk signed-out "${size%x*}" "${size#*x}"
done
ls -l "$out"/public-walk-*

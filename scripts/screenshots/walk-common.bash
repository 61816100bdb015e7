# What every walk through the window sets up before its steps; a walk script sources it
# with its own arguments:  source "$(dirname "$0")/walk-common.bash" "$@"
# It gives the walk:
# - $root, $build (the walk's first argument, else build/ of the checkout) and $out
#   (screenshots/out/, where the pictures and the focus notes go);
# - walk_need <variable> <tool>: the path of build/tools/<tool>/korvane_<tool> in the
#   variable, or the walk ends saying how to build it;
# - walk_size: $width and $height from KORVANE_WALK_SIZE (1440x900 unless given);
# - in_xvfb <width> <height> <work> <tool> <script>: runs the script in a fresh Xvfb
#   display of that size (KORVANE_XVFB_DISPLAY=<n> picks its number, any free one
#   otherwise), with $tool, $width, $height, $work and $out set and the helpers of
#   walk-helpers.bash (app_start and app_stop, shot, focus, click by name...).
# The walks run with ASAN_OPTIONS=detect_leaks=0 and TZ=Europe/Paris unless given.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
walk_display=(-a)
[[ -n ${KORVANE_XVFB_DISPLAY:-} ]] && walk_display=(-n "$KORVANE_XVFB_DISPLAY")
walk_helpers=$(<"$root/scripts/screenshots/walk-helpers.bash")

walk_need() { # variable tool
  local path="$build/tools/$2/korvane_$2"
  if [[ ! -x $path ]]; then
    echo "not built: $path (cmake --build $build --target korvane_$2)" >&2
    exit 1
  fi
  printf -v "$1" '%s' "$path"
}

walk_size() {
  local size=${KORVANE_WALK_SIZE:-1440x900}
  width=${size%x*} height=${size#*x}
}

in_xvfb() { # width height work tool script
  xvfb-run "${walk_display[@]}" -s "-screen 0 $1x$2x24" \
    bash -c "set -euo pipefail; tool=\$1 width=\$2 height=\$3 work=\$4 out=\$5"$'\n'"$walk_helpers"$'\n'"$5" \
    bash "$4" "$1" "$2" "$3" "$out"
}

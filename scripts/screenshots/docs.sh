#!/usr/bin/env bash
# docs.sh [build-dir]
# Screenshots of the document editor page under Xvfb into screenshots/out/: the session
# loading, the editor open in its own window over the page (light and dark), open in the
# browser, and a refusal. The fake service plays the editor and shows what the launch
# page posted to it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/docs_preview/korvane_docs_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built (it needs the tests' fake service): cmake --build $build --target korvane_docs_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# For these pictures only: the web view's sandbox refuses to start as root, and the fake
# editor's certificate is self-made. The application never sets either.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
export QTWEBENGINE_CHROMIUM_FLAGS="--ignore-certificate-errors ${QTWEBENGINE_CHROMIUM_FLAGS:-}"
shot() { "$root/scripts/screenshot" "$out/$1.png" "$2" "$preview" "${@:3}"; }
# The editor's window is a process of its own, which the preview cannot move: without a
# window manager it opens at the corner, so it is moved aside once, for the page under it.
shot_moved() {
  "$root/scripts/screenshot" "$out/$1.png" "$2" bash -c '
    "$@" &
    pid=$!
    trap "kill $pid 2>/dev/null" TERM
    xdotool search --sync --onlyvisible --name "^Korvane — Budget" windowmove 820 100 >/dev/null || true
    wait "$pid"' bash "$preview" "${@:3}"
}
shot docs-loading-light 4 --theme light --scene loading
shot_moved docs-window-light 9 --theme light --scene window
shot_moved docs-window-dark 9 --theme dark --scene window
shot docs-browser-light 4 --theme light --scene browser
shot docs-refused-light 4 --theme light --scene refused
ls -l "$out"/docs-*.png

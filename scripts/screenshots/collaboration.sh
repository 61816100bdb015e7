#!/usr/bin/env bash
# collaboration.sh [build-dir]
# Screenshots of the notifications and activity under Xvfb into screenshots/out/: the
# files with the bell's count, the notifications (today and earlier, light and dark),
# the unread filter with nothing unread, the activity feed, a file's "Activite" tab, and
# the starred items (listed, under the busy layer of an unstar, and none), "Partages"
# (both tabs with their chips, and the "Publics" filter keeping nothing), the recent
# files' branch, the page alone with its cards 559 and 560 px wide, and the home gallery
# above the drive's root (in collaboration-home).
# Then the desktop notification the badge sends for a new share, as a recording
# notification service on a private session bus receives it (collaboration-desktop.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/collaboration_preview/korvane_collaboration_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_collaboration_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
shot collaboration-home --scene home
shot collaboration-notifications --scene notifications
shot collaboration-notifications-dark --scene notifications --theme dark
shot collaboration-unread-empty --scene unread-empty
shot collaboration-activity --scene activity
shot collaboration-details --scene details
shot collaboration-favorites --scene favorites
shot collaboration-favorites-busy --scene favorites-busy
shot collaboration-favorites-empty --scene favorites-empty
shot collaboration-shared --scene shared
shot collaboration-shared-by-me --scene shared-by-me
shot collaboration-shared-public-empty --scene shared-public-empty
shot collaboration-recent --scene recent
shot collaboration-recent-559 --scene recent-559
shot collaboration-recent-560 --scene recent-560
QT_QPA_PLATFORM=offscreen timeout 12 dbus-run-session -- "$preview" --scene home --desktop \
  >"$out/collaboration-desktop.txt" 2>/dev/null || true
convert -size 1000x120 -background white -fill black -font DejaVu-Sans-Mono -pointsize 14 \
  label:"$(cat "$out/collaboration-desktop.txt")" "$out/collaboration-desktop.png"
ls -l "$out"/collaboration-*

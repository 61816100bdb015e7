#!/usr/bin/env bash
# mirror-unreadable-walk.sh [build-dir]
# Walks, under Xvfb at 1440x900 and 1000x700, the local mirror meeting a folder whose
# entry the service sends unreadable and a new file left empty (the mirror-safety
# preview's scene "unreadable": the real engine and watcher over the loopback fake
# service, under the sync banners and the status bar). While the empty file waits the bar
# says "Synchronisation…"; the pull of the next cycle sends it, keeps every file of the
# folder, and the banner counts the entry among the files not synchronized. The keys go
# over the window (Tab, Shift+Tab, Escape) and change nothing. Pictures:
# screenshots/out/mirror-unreadable-<size>-{waiting,pulled,keys}.png.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview mirror_safety_preview
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-korvane.*=false}
for size in 1440x900 1000x700; do
  KORVANE_WALK_SIZE=$size walk_size
  work=$(mktemp -d)
  in_xvfb "$width" "$height" "$work" "$preview" "tag=mirror-unreadable-$size"'
    log=$work/preview.log
    HOME=$work "$tool" --scene unreadable --width "$width" --height "$height" >"$log" 2>&1 &
    pid=$!
    trap app_stop EXIT
    said() { # pattern: waits until the preview says it
      for _ in $(seq 1 150); do grep -q "$1" "$log" && return 0; sleep 0.2; done
      echo "the preview never said: $1" >&2; cat "$log" >&2; exit 1
    }
    said "^status: syncing, unsynced 0"
    shot waiting 0.3
    said "^cycle: pull"
    said "^status: idle, unsynced 1"
    shot pulled
    for key in Tab Tab shift+Tab Escape; do xdotool key "$key"; sleep 0.3; done
    shot keys 0.6
    grep -q "^status: idle, unsynced 1" <(tail -n 1 <(grep "^status:" "$log"))
  '
  rm -rf "$work"
done
ls -l "$out"/mirror-unreadable-*.png

#!/usr/bin/env bash
# sync-status-walk.sh [build-dir]
# Walks, under Xvfb at 1440x900 and 1000x700, the status bar over the local mirror (the
# mirror-safety preview: the real engine and watcher over the loopback fake service,
# under the sync banners and the status bar) where files are not up to date:
# - first-pull: the drive's listing answered late, as after a start: the bar says
#   nothing of the sync until the first pull has ended, then "Vos fichiers sont à jour";
# - unreadable-here: a new file, a new folder and a synced folder this account may not
#   read: "3 éléments non synchronisés" (its details: "3 illisibles dans le dossier
#   local"); readable again, they are sent: "Vos fichiers sont à jour";
# - move-blocked: a folder the service moved into a folder read-only here: "1 élément non
#   synchronisé" ("1 déplacement impossible dans le dossier local") until a pull can
#   move it, then "Vos fichiers sont à jour".
# Run as root, the preview runs as the account nobody: no permission stops root.
# Pictures: screenshots/out/sync-status-<scene>-<size>-<step>.png.
set -euo pipefail
source "$(dirname "$0")/walk-common.bash" "$@"
walk_need preview mirror_safety_preview
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-korvane.*=false}
for size in 1440x900 1000x700; do
  KORVANE_WALK_SIZE=$size walk_size
  for scene in first-pull unreadable-here move-blocked; do
    work=$(mktemp -d)
    chmod 755 "$work"
    in_xvfb "$width" "$height" "$work" "$preview" "scene=$scene tag=sync-status-$scene-$size"'
      log=$work/preview.log
      as=()
      if [[ $(id -u) == 0 ]]; then
        cp "$XAUTHORITY" "$work/xauth"; chmod 644 "$work/xauth"
        mkdir -m 777 "$work/home"
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups env XAUTHORITY="$work/xauth" TMPDIR="$work/home")
      fi
      HOME=$work/home "${as[@]}" "$tool" --scene "$scene" --width "$width" --height "$height" >"$log" 2>&1 &
      pid=$!
      trap "kill $pid 2>/dev/null || true" EXIT
      said() { # pattern: waits until the preview says it
        for _ in $(seq 1 200); do grep -q "$1" "$log" && return 0; sleep 0.2; done
        echo "the preview never said: $1" >&2; cat "$log" >&2; exit 1
      }
      case $scene in
        first-pull)
          said "^status: unknown"; shot before-first-pull 0.3
          said "^status: idle, unsynced 0"; shot up-to-date ;;
        unreadable-here)
          said "^status: idle, unsynced 3 (3 illisibles dans le dossier local)"; shot not-synchronised
          said "^unreadable: readable again"
          said "^status: idle, unsynced 0"; shot up-to-date 2 ;;
        move-blocked)
          said "^status: idle, unsynced 1 (1 déplacement impossible dans le dossier local)"; shot not-synchronised
          said "^move: archive writable again"
          said "^status: idle, unsynced 0"; shot up-to-date 2 ;;
      esac
    '
    rm -rf "$work"
  done
done
ls -l "$out"/sync-status-*.png

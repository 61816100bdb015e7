#!/usr/bin/env bash
# files-walk.sh [build-dir]
# Screenshots under Xvfb into screenshots/out/ of the real application over the loopback
# fake service (two drives, search, previews, uploads, blank documents): the files as
# they come, one file selected (the selection bar's "Partager"), the grid, a narrow
# window's compact rows with their thumbnails, the search page with a hit's menu, a PDF
# hit opened in the reader, the organization drive the user only reads (no create
# action on the rail), and "Document texte" created and opened in the editor page.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/files_walk_preview/korvane_files_walk_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_files_walk_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
shot files-walk-home --step home
shot files-walk-selection --step selection
shot files-walk-selection-dark --step selection --theme dark
shot files-walk-grid --step grid
shot files-walk-compact --step compact --width 560
shot files-walk-search-menu --step search-menu
shot files-walk-reader --step reader
shot files-walk-team --step team
shot files-walk-new-document --step new-document
ls -l "$out"/files-walk-*.png

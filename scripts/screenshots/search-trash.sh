#!/usr/bin/env bash
# search-trash.sh [build-dir]
# Screenshots of the search page (idle, hits across drives by category, no hit, a
# failed search), of the browser header's search panel (recent queries, first hits)
# and of the trash page under Xvfb into screenshots/out/: the table, the compact
# list of a narrow window, the empty trash, the busy layer of a restore the service has
# not answered, the emptying confirmation (with a further page: the whole trash goes)
# and the confirmation of a deletion for good, and the English table.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/search_trash_preview/korvane_search_trash_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_search_trash_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
shot search-idle --scene search-idle
shot search-grouped --scene search-grouped
shot search-empty --scene search-empty
shot search-error --scene search-error
shot header-history --scene header-history
shot header-results --scene header-results
shot trash-table --scene trash
shot trash-compact --scene trash --width 560
shot trash-empty --scene trash-empty
shot trash-busy --scene busy
shot trash-confirm-empty --scene confirm-empty --items 25
shot trash-confirm-delete --scene confirm-delete
shot trash-table-en --scene trash --locale en
# Names as a hostile service may give them: the header's hits and its no-result line for
# a query too long for the panel, the search page, the trash and its confirmation, and
# the drive's files (list) as the browser shows them.
shot header-results-hostile --scene header-results --hostile
shot header-none-hostile --scene header-none
shot search-grouped-hostile --scene search-grouped --hostile
shot trash-table-hostile --scene trash --hostile
shot trash-compact-hostile --scene trash --width 560 --hostile
shot trash-confirm-delete-hostile --scene confirm-delete --hostile
shot files-hostile --scene files --hostile

#!/usr/bin/env bash
# groups.sh [build-dir]
# Screenshots of the groups screens and the administration console under Xvfb into
# screenshots/out/: the groups list as a manager, as a member and empty, the group form,
# a group's detail wide and compact with search results, the console in French and in
# English, its refusal, and the drawer of a tenant administrator.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/groups_preview/korvane_groups_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_groups_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 9 "$preview" "${@:2}"; }
shot groups-manager --scene groups
shot groups-member --scene groups-member
shot groups-empty --scene groups-empty
shot groups-form --scene groups-form
shot group-detail-wide --scene detail
shot group-detail-compact --scene detail --width 760
shot group-detail-member --scene detail-member
# Names as a hostile service may give them: the list, and the group opened.
shot groups-hostile --scene groups --hostile
shot group-detail-hostile --scene detail --hostile
shot admin-console --scene console
shot admin-console-en --scene console --locale en
shot admin-refusal --scene refusal
shot admin-drawer --scene drawer --width 700
ls -l "$out"/groups-* "$out"/group-detail-* "$out"/admin-*

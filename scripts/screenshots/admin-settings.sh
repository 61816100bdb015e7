#!/usr/bin/env bash
# admin-settings.sh [build-dir]
# Screenshots of the administration console's settings pages under Xvfb into
# screenshots/out/: sharing policies never saved (the inherited note) in French and
# English, the watermark form loaded and while a save is under way, and the group
# quotas list, empty, and both of its dialogs; the organization storage in each quota
# state (the excess warning in the first) and with its two side failures, in French and
# English.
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
shot admin-sharing-policies --scene sharing-policies
shot admin-sharing-policies-en --scene sharing-policies --locale en
shot admin-watermark --scene watermark
shot admin-watermark-saving --scene watermark-saving
ls -l "$out"/admin-sharing-policies* "$out"/admin-watermark*
shot admin-group-quotas --scene group-quotas
shot admin-group-quotas-empty --scene group-quotas-empty
shot admin-group-quota-create --scene group-quota-create
shot admin-group-quota-edit --scene group-quota-edit
ls -l "$out"/admin-group-quota*
for locale in fr en; do
  for state in "" -warning -unlimited -unconfigured -failures; do
    shot "admin-org-quota$state-$locale" --scene "org-quota$state" --locale "$locale"
  done
done
ls -l "$out"/admin-org-quota*

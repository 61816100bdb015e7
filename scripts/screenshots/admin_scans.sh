#!/usr/bin/env bash
# admin_scans.sh [build-dir]
# Screenshots of the antivirus and DLP administration under Xvfb into screenshots/out/:
# the console, the scan counts in 2 and 5 columns, the scan details of an infected item
# and of a clean one, the DLP rules and the findings
# filtered on "Haute".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/admin_scans_preview/korvane_admin_scans_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_admin_scans_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 9 "$preview" "${@:2}"; }
shot admin-scans-console --scene console
shot antivirus-5-columns --scene antivirus --width 1280
shot antivirus-2-columns --scene antivirus --width 700
shot antivirus-infected --scene infected
shot antivirus-clean --scene clean
shot dlp-rules --scene rules
shot dlp-findings-high --scene findings
ls -l "$out"/admin-scans-* "$out"/antivirus-* "$out"/dlp-*

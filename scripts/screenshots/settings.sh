#!/usr/bin/env bash
# settings.sh <build-dir> [out-dir]: pictures of the question asked before local work the
# service does not have is dropped, shown by the settings screens program in a fresh X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=${2:-$root/screenshots}
program="$build/tests/settings/korvane_settings_screens"
cmake --build "$build" --target korvane_settings_screens
"$root/scripts/screenshot" "$out/settings_discard_unsynced.png" 5 "$program" discard
"$root/scripts/screenshot" "$out/settings_discard_unsynced_dark.png" 5 "$program" discard dark

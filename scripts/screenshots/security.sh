#!/usr/bin/env bash
# security.sh <build-dir> [out-dir]: pictures of the lock screen and the device-integrity
# banner, each shown by the security screens program in a fresh X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=${2:-$root/screenshots}
program="$build/tests/security/korvane_security_screens"
cmake --build "$build" --target korvane_security_screens
"$root/scripts/screenshot" "$out/security_lock_screen.png" 3 "$program" lock
"$root/scripts/screenshot" "$out/security_integrity_banner.png" 3 "$program" banner
"$root/scripts/screenshot" "$out/security_lock_screen_dark.png" 3 "$program" lock dark
"$root/scripts/screenshot" "$out/security_integrity_banner_dark.png" 3 "$program" banner dark

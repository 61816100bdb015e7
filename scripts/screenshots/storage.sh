#!/usr/bin/env bash
# storage.sh [build-dir]
# Screenshots of the storage and organization screens under Xvfb into screenshots/out/:
# the storage page (configured, unlimited, not configured, warning, full, business tier),
# the rail's gauge, the organization page wide and compact with a row's menu and both
# invitation dialogs, and the invitation page (signed in, signed out, expired, failed,
# welcome).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/storage_preview/korvane_storage_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_storage_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 9 "$preview" "${@:2}"; }
shot storage-configured --scene storage
shot storage-unlimited --scene storage-unlimited
shot storage-unconfigured --scene storage-unconfigured
shot storage-warning --scene storage-warning
shot storage-full --scene storage-full
shot storage-business --scene storage-business --theme dark
shot storage-rail --scene rail
shot organization-wide --scene organization
shot organization-compact --scene organization-admin --width 860
shot organization-menu --scene organization-menu
shot organization-viewer --scene organization-viewer
shot organization-invite --scene invite
shot organization-invite-link --scene invite-link
shot invitation-signed-in --scene invitation
shot invitation-signed-out --scene invitation-signed-out
shot invitation-expired --scene invitation-expired
shot invitation-failed --scene invitation-failed
shot invitation-welcome --scene invitation-welcome
ls -l "$out"/storage-* "$out"/organization-* "$out"/invitation-*

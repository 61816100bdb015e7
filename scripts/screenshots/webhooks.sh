#!/usr/bin/env bash
# webhooks.sh [build-dir]
# Screenshots of the webhooks administration page under Xvfb into screenshots/out/: the
# list with its health lines and an automatic-disable badge (French and English), the
# new subscription dialog with the event catalogue, the edit dialog in free entry, a
# renewed secret, and the delivery sheet.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/webhooks_preview/korvane_webhooks_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_webhooks_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 5 "$preview" "${@:2}"; }
shot webhooks-list --scene list
shot webhooks-list-en --scene list --locale en
shot webhooks-form --scene form
shot webhooks-form-free --scene form-free
shot webhooks-secret --scene secret
shot webhooks-deliveries --scene deliveries
ls -l "$out"/webhooks-*

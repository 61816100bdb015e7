#!/usr/bin/env bash
# Builds korvane_app with a development configuration (loopback API, loopback public-share
# host; the configure step refuses an API address in plain HTTP) and takes a picture of the
# misconfigured-build screen.
#   scripts/screenshots/misconfigured.sh [build-dir]   (default: build/screenshots-misconfigured)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$root/build/screenshots-misconfigured}
API_BASE_URL=https://localhost:8080 PUBLIC_SHARE_URL=http://127.0.0.1 DOCS_EDITOR_HOSTS= TLS_CERT_PINS= \
  "$root/scripts/configure" "$build_dir" Release -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF
cmake --build "$build_dir" --target korvane_app -j"${JOBS:-3}"
out=$root/screenshots/out/misconfigured.png
"$root/scripts/screenshot" "$out" "${WAIT_SECONDS:-3}" "$build_dir/src/app/korvane_app"
echo "$out"

#!/usr/bin/env bash
# signed-in-start.sh <test build> <bench build> [bench_startup arguments...]
# The start-up benchmark with its signed-in row: makes a profile that signed in and whose
# mirror ran (scripts/make-signed-in-profile, with the test build's loopback service and
# application), then runs the bench build's bench_startup with it
# (KORVANE_BENCH_SIGNED_IN_PROFILE). The profile's tokens live in the session's
# credential store, so both run inside one scripts/with-session. The bench build's
# service address answers nothing: the signed-in start shows the files from the cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tests=$(realpath "$1")
bench=$(realpath "$2")
shift 2
exec "$root/scripts/with-session" bash -c '
  set -euo pipefail
  root=$1 tests=$2 bench=$3
  shift 3
  profile=$(mktemp -d)
  trap "rm -rf \"$profile\"" EXIT
  "$root/scripts/make-signed-in-profile" "$tests" "$profile"
  KORVANE_BENCH_SIGNED_IN_PROFILE="$profile" "$bench/bench/startup/bench_startup" "$@"
' bash "$root" "$tests" "$bench" "$@"

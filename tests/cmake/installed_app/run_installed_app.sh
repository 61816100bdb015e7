#!/usr/bin/env bash
# run_installed_app.sh <cmake> <build-dir> <libdir> <bindir>
# Installs the build into a fresh prefix, moves that prefix elsewhere (nothing may point
# back at the build or at where it was installed), then starts the installed command on
# the offscreen platform with fresh per-user folders: it must paint its first frame, then
# load its module from the installed folder, and quit cleanly when a second launch
# forwards "--quit". The modules loaded on first use must sit beside the program with
# every library they need found.
set -euo pipefail
cmake=$1 build=$(realpath "$2") libdir=$3 bindir=$4
paint_timeout=${KORVANE_FIRST_FRAME_TIMEOUT:-90}
tmp=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/installed" >"$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "install"; }
mv "$tmp/installed" "$tmp/moved"
prefix="$tmp/moved"
app_dir="$prefix/$libdir/korvane"
command="$prefix/$bindir/korvane_app"

for file in korvane_app libkorvane_app_module.so libkorvane_content_transfer.so libkorvane_archive_listing.so \
    libcfapi_bridge.so data/app_icon.ico; do
  [ -f "$app_dir/$file" ] || fail "$file is not installed in $libdir/korvane"
done
[ -L "$command" ] && [ -x "$command" ] || fail "$bindir/korvane_app is not a working link to the program"
[ -f "$prefix/share/applications/korvane.desktop" ] || fail "no desktop entry"
[ -f "$prefix/share/icons/hicolor/256x256/apps/korvane.png" ] || fail "no icon for the desktop entry"
# The editor's process is built only where Qt WebEngine is installed.
if [ -f "$build/src/app/korvane_docs_editor" ]; then
  [ -x "$app_dir/korvane_docs_editor" ] || fail "korvane_docs_editor is not installed"
fi
# Nothing only the tests, benchmarks or tools use.
if find "$prefix" \( -name 'test_*' -o -name 'bench_*' -o -name '*_preview' -o -name '*simulation*' \) | grep .; then
  fail "test or tool files installed"
fi

# Every binary finds what it links from the moved tree: no run path outside it, nothing
# missing.
while IFS= read -r binary; do
  if readelf -d "$binary" | grep -E 'R(UN)?PATH' | grep -vE '\[\$ORIGIN(/[^]:]*)?\]' | grep .; then
    fail "$binary has a run path that is not relative to itself"
  fi
  if ldd "$binary" | grep -E 'not found|'"$build" | grep .; then
    fail "$binary does not find its libraries in the installed tree"
  fi
done < <(find "$prefix" -type f \( -name '*.so*' -o -perm -u+x \) ! -name '*.ico' ! -name '*.png' ! -name '*.desktop')

export QT_QPA_PLATFORM=offscreen KORVANE_REPORT_FIRST_PAINT=1
# A user of its own: the single-instance port follows the user name, and another run of
# the application on this machine must not answer for this one, nor another program's
# connection hold its port.
USER=$("$(dirname "$0")/../../../scripts/free-instance-user" "korvane-installed-$$")
export USER USERNAME="$USER"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
  XDG_STATE_HOME="$tmp/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkfifo "$tmp/out"
"$command" >"$tmp/out" 2>"$tmp/err" &
pid=$!
exec 3<"$tmp/out"
painted=0
while IFS= read -r -t "$paint_timeout" -u 3 line; do
  if [ "$line" = first-paint ]; then painted=1; break; fi
done
[ "$painted" = 1 ] || { cat "$tmp/err" >&2; fail "the installed application painted no first frame"; }
cat <&3 >/dev/null &

# The module is loaded right after the frame; it must be the installed one.
module="$(realpath "$app_dir")/libkorvane_app_module.so"
loaded=0
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  if grep -qF "$module" "/proc/$pid/maps"; then loaded=1; break; fi
  sleep 0.1
done
[ "$loaded" = 1 ] || { cat "$tmp/err" >&2; fail "the installed application did not load $module"; }
if grep -F "$build" "/proc/$pid/maps" | grep .; then
  fail "the installed application mapped files of the build tree"
fi

# A second launch that finds the data folder locked but no instance on the port means the
# first never held it (the port lies in the system's range for outgoing connections): the
# first instance's log and who holds the port say which.
"$command" --quit >/dev/null 2>"$tmp/quit_err" || {
  cat "$tmp/quit_err" >&2
  echo "--- the first instance's log:" >&2; cat "$tmp/err" >&2
  echo "--- listeners on 47000-47999:" >&2; ss -ltnp 2>/dev/null | grep -E ':47[0-9]{3} ' >&2 || true
  fail "the second launch failed"
}
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the installed application did not quit on a forwarded --quit"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { cat "$tmp/err" >&2; fail "the installed application exited with status $status"; }
echo "the installed application painted, loaded its module from $libdir/korvane and quit"

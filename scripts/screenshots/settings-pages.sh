#!/usr/bin/env bash
# settings-pages.sh [build-dir]
# Screenshots of the settings pages under Xvfb into screenshots/out/: the settings wide
# (each of the four sections) and narrow, in French and English, light and dark; the
# about page; the notification page with the master switch off; the help centre's
# categories, search results and an article; the bug report with its diagnostics.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/settings_preview/korvane_settings_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_settings_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} TZ=${TZ:-Europe/Paris}
shot() { "$root/scripts/screenshot" "$out/$1.png" 4 "$preview" "${@:2}"; }
for locale in fr en; do
  shot "settings-wide-$locale" --scene settings --width 1200 --locale "$locale"
  shot "settings-narrow-$locale" --scene settings --width 760 --locale "$locale"
done
for section in preferences security advanced; do
  shot "settings-wide-$section" --scene settings --width 1200 --section "$section"
done
shot settings-wide-dark --scene settings --width 1200 --theme dark --section preferences
shot settings-narrow-dark --scene settings --width 760 --theme dark
shot settings-about --scene about --width 1000
shot settings-notifications-off --scene notifications --width 1000 --global-off
shot settings-help --scene help --width 1000
shot settings-help-results --scene help-results --width 1000
shot settings-help-article --scene help-article --width 1000
shot settings-bug-report --scene bug --width 1000
ls -l "$out"/settings-*.png

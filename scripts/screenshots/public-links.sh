#!/usr/bin/env bash
# public-links.sh [build-dir]
# Screenshots of the public-link pages under Xvfb into screenshots/out/, over the loopback
# fake service: the share page's skeleton, gate (and gate after a refused password),
# each status screen, a shared image (and one refused before decoding, and one with twenty
# thousand comments), Markdown, archive (and a compressed archive that
# inflates without end, cut as unreadable) and text file, a shared folder
# (table, grid, details, two levels down, the move picker, an upload under way, the gallery
# after a drag to the next picture, the gallery with a download's snackbar up, a folder of
# sixty pictures in the grid); a shared
# picture and a shared folder with a download's snackbar up below the top bar, light and
# dark; the folder's header at the narrowest window, 1000 and 1440 px, with and without
# the details, light and dark; the landing page in its six states (input, metadata,
# password refused, progress, done, error).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/public_links_preview/korvane_public_links_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built (it needs the tests' fake service): cmake --build $build --target korvane_public_links_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" "${WAIT_SECONDS:-4}" "$preview" "${@:2}"; }
for scene in skeleton gate gate-error expired invalid denied conditional image image-refused markdown archive archive-bomb text folder folder-grid folder-details \
  folder-inner folder-picker folder-uploading folder-gallery folder-gallery-download folder-pictures \
  landing landing-metadata landing-password landing-progress landing-done landing-error; do
  shot "public-$scene" --theme light --scene "$scene"
done
for width in 900 1000 1440; do
  for theme in light dark; do
    shot "public-folder-$width-$theme" --theme "$theme" --scene folder --width "$width"
    shot "public-folder-details-$width-$theme" --theme "$theme" --scene folder-details --width "$width"
  done
done
shot public-folder-gallery-download-dark --theme dark --scene folder-gallery-download --width 1000
for scene in image-download folder-download; do
  for theme in light dark; do
    shot "public-$scene-$theme" --theme "$theme" --scene "$scene" --width 1000
  done
done
shot public-image-dark --theme dark --scene image
shot public-comments-flood-light --theme light --scene comments-flood --width 1000
shot public-landing-metadata-dark --theme dark --scene landing-metadata
ls -l "$out"/public-*.png

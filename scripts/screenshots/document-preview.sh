#!/usr/bin/env bash
# document-preview.sh [build-dir]
# Screenshots of the in-app viewers: the preview page of a photograph, a vector image, a
# PDF, an office document without a rendering, a vector image above the limit, two
# pictures refused before decoding (a small file announcing 60000 x 60000, an endless
# strip) and its information dialog; the page-by-page reader on a PDF page, on the three blank office
# placeholders and on a page that failed; the text viewer of a short Markdown file and
# of a long log under its banner; under Xvfb into screenshots/out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
preview="$build/tools/document_preview/korvane_document_preview"
if [[ ! -x $preview ]]; then
  echo "preview not built: cmake --build $build --target korvane_document_preview" >&2
  exit 1
fi
out="$root/screenshots/out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
shot() { "$root/scripts/screenshot" "$out/$1.png" 8 "$preview" "${@:2}"; }
shot preview-image --open "Coucher de soleil.jpg"
shot preview-svg --open "Logo.svg"
shot preview-pdf --open "Rapport annuel.pdf"
shot preview-office --open "Compte rendu.docx"
shot preview-too-large --open "Plan du site.svg"
shot preview-refused --open "Photo piégée.png"
shot preview-refused-strip --open "Bande sans fin.jpg"
shot preview-info --open "Rapport annuel.pdf" --info
shot preview-pdf-dark --open "Rapport annuel.pdf" --theme dark
shot reader-pdf --reader "Rapport annuel.pdf" --page 2
shot reader-placeholder-text --reader "Compte rendu.docx"
shot reader-placeholder-sheet --reader "Budget 2027.xlsx"
shot reader-placeholder-slide --reader "Présentation client.pptx"
shot reader-page-failed --reader "Rapport annuel.pdf" --fail-page 1
shot text-viewer --open "notes.md"
shot text-viewer-banner --open "synchro.log"
ls -l "$out"/preview-* "$out"/reader-* "$out"/text-viewer*

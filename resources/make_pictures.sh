#!/usr/bin/env bash
# Renders the pictures from their vector sources in svg/ (rsvg-convert, Debian package
# librsvg2-bin): the tool bar and menu pictures and the about banner at 1x and 2x (Qt
# takes name@2x.png on screens scaled by two), and the application icon at the sizes
# of the desktop's icon theme. The PNGs are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons hicolor
for source in svg/*.svg; do
    name=$(basename "$source" .svg)
    case $name in
        banner) target=banner ;;
        app) target=icons/app ;;
        *) target=icons/$name ;;
    esac
    rsvg-convert "$source" -o "$target.png"
    rsvg-convert -z 2 "$source" -o "$target@2x.png"
done
# The launcher icon.
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" svg/app.svg -o "hicolor/${size}x${size}/apps/tembrabasic-editor.png"
done
mkdir -p hicolor/scalable/apps
cp svg/app.svg hicolor/scalable/apps/tembrabasic-editor.svg

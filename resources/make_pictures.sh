#!/usr/bin/env bash
# Draws the tool bar and menu pictures, the application icon and the about banner
# with ImageMagick. The PNGs are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons
font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
mono=/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf
draw() { # name size draw-args...
    local name=$1 size=$2; shift 2
    convert -size "${size}x${size}" xc:none "$@" -strip "PNG32:icons/$name.png"
}
draw new 16 -fill white -stroke '#555555' -draw 'polygon 3,1 10,1 13,4 13,14 3,14' \
    -fill '#dddddd' -draw 'polygon 10,1 10,4 13,4'
draw open 16 -fill '#e8b84a' -stroke '#8a6414' -draw 'polygon 1,4 5,4 6,5 13,5 13,13 1,13' \
    -fill '#f6d77e' -draw 'polygon 3,7 15,7 13,13 1,13'
draw save 16 -fill '#2f5fb3' -stroke '#1b3a70' -draw 'rectangle 1,1 14,14' \
    -fill white -stroke none -draw 'rectangle 4,2 11,6' -fill '#cfd8e8' -draw 'rectangle 4,9 11,14'
draw save_as 16 -fill '#2f5fb3' -stroke '#1b3a70' -draw 'rectangle 1,1 12,12' \
    -fill white -stroke none -draw 'rectangle 3,2 9,5' \
    -stroke '#c0392b' -strokewidth 2 -draw 'line 8,15 15,8'
draw quit 16 -fill '#c0392b' -stroke '#7b241c' -draw 'circle 7.5,7.5 7.5,1' \
    -stroke white -strokewidth 2 -draw 'line 5,5 10,10' -draw 'line 10,5 5,10'
draw cut 16 -fill none -stroke '#333333' -strokewidth 1.5 -draw 'circle 4,12 4,14' -draw 'circle 11,12 11,14' \
    -draw 'line 5,10 11,1' -draw 'line 10,10 4,1'
draw copy 16 -fill white -stroke '#555555' -draw 'rectangle 1,1 9,11' -draw 'rectangle 6,4 14,14'
draw paste 16 -fill '#b07b3c' -stroke '#6b4a22' -draw 'rectangle 2,2 13,14' \
    -fill white -stroke '#555555' -draw 'rectangle 5,5 13,14' -fill '#888888' -draw 'rectangle 5,1 10,3'
draw undo 16 -fill none -stroke '#2f5fb3' -strokewidth 2 -draw 'arc 3,4 14,14 180,360' \
    -fill '#2f5fb3' -stroke none -draw 'polygon 0,8 6,8 3,12'
draw search 16 -fill '#dfefff' -stroke '#333333' -strokewidth 1.5 -draw 'circle 6,6 6,11' \
    -strokewidth 2.5 -draw 'line 10,10 14,14'
draw make 16 -fill '#7f8c8d' -stroke '#34495e' -draw 'circle 8,8 8,2' \
    -fill white -draw 'circle 8,8 8,5.5' -stroke '#34495e' -strokewidth 2 \
    -draw 'line 8,0 8,3' -draw 'line 8,13 8,16' -draw 'line 0,8 3,8' -draw 'line 13,8 16,8'
draw run 16 -fill '#27ae60' -stroke '#1e8449' -draw 'polygon 3,1 14,8 3,15'
draw options 16 -fill '#e8b84a' -stroke '#8a6414' -draw 'polygon 1,4 5,4 6,5 14,5 14,14 1,14' \
    -fill '#34495e' -stroke none -draw 'circle 5,10 5,11' -draw 'circle 8,10 8,11' -draw 'circle 11,10 11,11'
draw font 16 -fill '#333333' -font "$font" -pointsize 15 -gravity center -annotate +0+0 'A'
draw about 16 -fill '#2f5fb3' -stroke '#1b3a70' -draw 'circle 7.5,7.5 7.5,0.5' \
    -fill white -stroke none -font "$font" -pointsize 11 -gravity center -annotate +0+1 'i'
draw colors 24 -fill '#f3e2c7' -stroke '#8a6414' -draw 'ellipse 12,12 11,9 0,360' \
    -stroke none -fill '#c0392b' -draw 'circle 7,9 7,11' -fill '#27ae60' -draw 'circle 12,7 12,9' \
    -fill '#2f5fb3' -draw 'circle 17,9 17,11' -fill '#f1c40f' -draw 'circle 15,15 15,17'
draw app 48 -fill '#fffbf0' -stroke '#2f5fb3' -strokewidth 2 -draw 'roundrectangle 2,2 45,45 6,6' \
    -fill '#2f5fb3' -stroke none -font "$mono" -pointsize 17 -gravity center -annotate +0-6 'BAS' \
    -fill '#27ae60' -draw 'polygon 18,32 30,38 18,44'
convert -size 264x48 gradient:'#2f5fb3'-'#6f9be0' \
    -fill white -font "$font" -pointsize 22 -gravity west -annotate +12+0 'TembraBASIC-Editor' \
    -strip PNG32:banner.png

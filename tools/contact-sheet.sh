#!/usr/bin/env bash
# A picture of every picture of the game folder, named, for review: contact-sheet.png in the build folder.
set -euo pipefail
build="${1:-build}"
grp="$build/game/grp"
args=()
for f in "$grp"/*.dat; do
  args+=(-label "$(basename "$f" .dat)" "png:$f")
done
montage -background '#4a4058' -fill '#fff3d6' -font DejaVu-Sans -pointsize 12 -tile 8x \
  -geometry '200x200>+6+6' "${args[@]}" "$build/contact-sheet.png"
echo "$build/contact-sheet.png"

#!/usr/bin/env bash
# A picture of every picture of the game folder, named, for review: contact-sheet.png in the build folder.
# A picture a language draws with its own words stands beside the Japanese one, labelled "name [code]".
set -euo pipefail
build="${1:-build}"
grp="$build/game/grp"
args=()
for f in "$grp"/*.dat; do
  name="$(basename "$f" .dat)"
  args+=(-label "$name" "png:$f")
  for own in "$grp"/*/"$name.dat"; do
    [ -e "$own" ] || continue
    args+=(-label "$name [$(basename "$(dirname "$own")")]" "png:$own")
  done
done
montage -background '#4a4058' -fill '#fff3d6' -font DejaVu-Sans -pointsize 12 -tile 8x \
  -geometry '200x200>+6+6' "${args[@]}" "$build/contact-sheet.png"
echo "$build/contact-sheet.png"

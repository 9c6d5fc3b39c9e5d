#!/usr/bin/env bash
# The Windows packages from a Windows build: the portable folder zipped
# (Zelm-VERSION-windows.zip: unzip anywhere, zelm.portable keeps every file
# beside the program) and the installer (Zelm-VERSION-setup.exe, zelm.nsi).
#
#   package.sh VERSION OUT NATIVE_GAME_DIR ZELM_NSI ICON SIDE_PICTURE ZELM_EXE [ZELM_REPLAY_EXE]
set -euo pipefail
version=$1 out=$2 game=$3 nsi=$4 icon=$5 side=$6 zelm_exe=$7 replay_exe=${8:-}

stage=$out/stage
rm -rf "$stage"
folder=$stage/installed
mkdir -p "$folder/font"
# Without their symbols (the build folder's copies keep them).
cp "$zelm_exe" "$folder/zelm.exe"
[ -z "$replay_exe" ] || cp "$replay_exe" "$folder/zelm-replay.exe"
x86_64-w64-mingw32-strip "$folder"/*.exe
# The game's folders as the data build made them (the tunes as MIDI and MP3).
for d in grp sound dat bgm; do cp -r "$game/$d" "$folder/"; done
# VL Gothic whole for both faces, the Japanese one and the proportional one
# the other languages use; with its licence.
cp /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf "$folder/font/sans-ja.ttf"
cp /usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf "$folder/font/sans-latin.ttf"
cp /usr/share/doc/fonts-vlgothic/copyright "$folder/font/VL-Gothic-copyright.txt"

portable=$stage/Zelm-$version
cp -r "$folder" "$portable"
cp "$game/zelm.portable" "$portable/"
rm -f "$out/Zelm-$version-windows.zip"
(cd "$stage" && zip -qr -X "$out/Zelm-$version-windows.zip" "Zelm-$version")

makensis -V2 -DVERSION="$version" -DSTAGE="$folder" -DOUT="$out/Zelm-$version-setup.exe" \
  -DICON="$icon" -DSIDE_PICTURE="$side" "$nsi"
ls -l "$out/Zelm-$version-windows.zip" "$out/Zelm-$version-setup.exe" | awk '{print "windows: " $9 " " $5 " bytes"}'

#!/usr/bin/env bash
# make web: the browser version in OUT (default build-web/): index.html, zelm.js,
# zelm.wasm and the data package (zelm.data with its loader zelm.data.js), and
# under OUT/node/ the replay tool for Node.js (the same verification as the
# desktop's, in WebAssembly).
#
#   tools/web/build.sh NATIVE_BUILD [OUT]
#
# The game's data comes from the native build's data build (NATIVE_BUILD/game),
# so both versions play the same files; the libraries from the cached sysroot
# (tools/web/sysroot.sh).
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
out=$(mkdir -p "${2:-$src/build-web}" && cd "${2:-$src/build-web}" && pwd)
jobs=${JOBS:-2}
export NODE_PATH=/usr/share/nodejs  # emcc's JavaScript tools need acorn from here
# Debian's emscripten on Debian's python3, not on a python3 found first on PATH
# (a pyenv shim there adds about a second to each of emcc's many starts).
export EMSDK_PYTHON=/usr/bin/python3

sysroot=$("$src/tools/web/sysroot.sh" | tail -1)

# Release at -O2, as the libraries are built; no debug information in what
# the browser downloads. The game's own flags (no FMA contraction, no
# fast-math) come from the project.
emcmake cmake -S "$src" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DZELM_WEB_SYSROOT="$sysroot" -DZELM_WEB_SITE="$out" -DZELM_TESTS=OFF -DZELM_BENCH=OFF >/dev/null
cmake --build "$out/cmake" -j"$jobs" --target zelm zelm-replay
rm -rf "$out/node" && mkdir -p "$out/node"
cp "$out/cmake/node/zelm-replay.js" "$out/cmake/node/zelm-replay.wasm" "$out/node/"

# The data package: the game's folders as the data build made them, less the
# MIDI tunes (the browser plays the MP3 ones), and the two faces cut down to
# the game's glyphs. Two packages: the music last, so the title comes up before
# the tunes are in (the title starts its tune once it is there).
stage=$out/cmake/stage
rm -rf "$stage" && mkdir -p "$stage/main/font" "$stage/music"
for d in grp sound dat; do cp -r "$native/game/$d" "$stage/main/"; done
mkdir -p "$stage/music/bgm" && cp "$native/game/bgm/"*.mp3 "$stage/music/bgm/"
font=$(fc-match -f '%{file}' 'sans:lang=ja')
/usr/bin/python3 "$src/tools/web/subset-font.py" "$src" "$font" "$stage/main/font/sans-ja.ttf"
# Every other language's face (kLatinFontPattern in the SDL backend), with the
# same glyphs: a file or player name may still hold kana.
font=$(fc-match -f '%{file}' 'VL PGothic')
/usr/bin/python3 "$src/tools/web/subset-font.py" "$src" "$font" "$stage/main/font/sans-latin.ttf"
packager=/usr/share/emscripten/tools/file_packager.py
python3 "$packager" "$out/zelm.data" --preload "$stage/main@/data" --js-output="$out/zelm.data.js" >/dev/null 2>&1
python3 "$packager" "$out/zelm-music.data" --preload "$stage/music@/data" --js-output="$out/zelm-music.data.js" >/dev/null 2>&1

cp "$src/tools/web/shell/index.html" "$src/tools/web/shell/page.js" "$src/tools/web/shell/page.css" "$out/"
cp "$native/game/grp/icon.dat" "$out/icon.png"  # the window's icon (a PNG under the game's name)
cp "$stage/main/font/sans-ja.ttf" "$out/"        # the page's own words in the game's font

# Gzipped copies beside the files that shrink (the code to 40 %, the scripts
# to a quarter), for a server that sends them to a browser that takes gzip
# (nginx's gzip_static, tools/web/site_server.js). The data packages are PNG,
# WAV and MP3, which gzip hardly shrinks: none for them.
for f in zelm.wasm zelm.js zelm.data.js zelm-music.data.js index.html page.js page.css sans-ja.ttf; do
  gzip -9 -n -c "$out/$f" >"$out/$f.gz"
done
echo "web: $out (make web-serve serves it)"

#!/usr/bin/env bash
# Builds the libraries of the browser version (zlib, FreeType, SDL2, SDL2_image,
# SDL2_mixer, SDL2_ttf) for WebAssembly with Debian's emscripten, from Debian's
# source packages of the very versions the native build links, into a sysroot
# kept outside the work tree:
#
#   ~/.cache/zelm-web/<key>/sysroot    (include/, lib/*.a, lib/pkgconfig, lib/cmake)
#
# The key is a hash of the six versions, the emscripten version and this
# script, so a changed flag or a new Debian version builds a new sysroot and an
# unchanged one is reused at once. Prints the sysroot's path as its last line.
#
#   tools/web/sysroot.sh            build when missing, print the path
#   tools/web/sysroot.sh --print    print the path only (nothing built)
#
# ZELM_WEB_CACHE moves the cache (default ~/.cache/zelm-web).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${ZELM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelm-web}
jobs=${JOBS:-2}

# The source packages behind the -dev packages the native build uses, at their
# installed versions: the browser plays with the same library code as the desktop.
# Those of the machine's own architecture: another's (multiarch) may be installed too.
dev_packages=(zlib1g-dev libfreetype-dev libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev)
arch=$(dpkg --print-architecture)
declare -A version
# The host's own: with Debian's multiarch, the arm64 copies (the replay tool's
# aarch64 build) are installed beside them.
arch=$(dpkg --print-architecture)
for p in "${dev_packages[@]}"; do
  line=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$p:$arch" 2>/dev/null) ||
    { echo "sysroot: $p is not installed (make deps installs it)" >&2; exit 1; }
  version[${line%% *}]=${line#* }
done
sources=(zlib freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)

emversion=$(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null | tr -d '"' || echo none)
key=$( { for s in "${sources[@]}"; do echo "$s=${version[$s]}"; done; echo "emscripten=$emversion";
         cat "$0" "$here/compile-direct.sh"; } | sha256sum | cut -c1-16)
root=$cache/$key
sysroot=$root/sysroot
if [ "${1:-}" = --print ] || [ -f "$sysroot/.complete" ]; then
  echo "$sysroot"
  exit 0
fi

command -v emcc >/dev/null || { echo "sysroot: emcc missing (apt-get install emscripten)" >&2; exit 1; }
# emcc's own JavaScript tools need acorn, which Debian installs as a node module.
export NODE_PATH=/usr/share/nodejs
# emscripten's libc and the other system libraries come prebuilt in Debian's
# frozen cache (/usr/share/emscripten/cache): nothing is compiled into it.
# The libraries are compiled as the game is: no FMA contraction, no fast-math.
export CFLAGS="-O2 -ffp-contract=off"
export CXXFLAGS="$CFLAGS"

rm -rf "$root"
mkdir -p "$root/apt/lists/partial" "$root/apt/archives/partial" "$root/src" "$sysroot"
log=$root/build.log
echo "sysroot: building into $root (logs: $root/*.log)" >&2
# Each step's wall time goes to the terminal, to see where a first build's
# time goes; its output goes to the log.
timed() {
  local label=$1 start=$SECONDS status=0; shift
  "$@" >>"$log" 2>&1 || status=$?
  echo "sysroot: $label $((SECONDS - start)) s" >&2
  return $status
}

# --- Sources --------------------------------------------------------------
# An apt of our own: a deb-src list and a lists folder under the cache, so the
# system's lists stay as they are. The Release files are checked against
# Debian's archive key, the Sources index against the Release file, and each
# download against the checksums of its signed .dsc.
cat > "$root/apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
apt_opts=(-o "Dir::Etc::SourceList=$root/apt/sources.list" -o "Dir::Etc::SourceParts=-"
          -o "Dir::State::Lists=$root/apt/lists" -o "Dir::Cache=$root/apt" -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=root")
timed "apt lists" apt-get "${apt_opts[@]}" update -qq || { tail -20 "$log" >&2; exit 1; }
cd "$root/src"
for s in "${sources[@]}"; do
  # Pinned: without a version apt picks the newest it lists, which for zlib is a
  # security version whose files may be gone from the mirror.
  timed "source $s=${version[$s]}" apt-get "${apt_opts[@]}" source --only-source -qq "$s=${version[$s]}" ||
    { echo "sysroot: apt-get source $s=${version[$s]} failed" >&2; tail -20 "$log" >&2; exit 1; }
done
srcdir() { find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*"; }

# Most of a first build is waiting for Python to start: emcc, em-config and
# emar are Python programs, and each configure check and each compile runs
# several (a check ran five: emcmake's toolchain file asks `emcc -v` twice and
# `em-config CACHE` three times each time CMake reads it, then the compile
# and the link). What cuts it, none changing a byte of what is built:
# - Debian's emscripten runs on Debian's python3 (EMSDK_PYTHON), not on
#   whatever python3 comes first on PATH (a pyenv shim adds a second or so
#   to every start on a busy machine);
# - the toolchain's version answers are given once to every check
#   (CMAKE_TRY_COMPILE_PLATFORM_VARIABLES), so `emcc -v` runs once;
# - compiles go straight to emcc's clang with the flags emcc would add
#   (compile-direct.sh, as `emcc --cflags` documents), not through emcc;
# - archives are made by emcc's llvm-ar and llvm-ranlib themselves (emar and
#   emranlib only start Python to run them);
# - SDL2's 300-odd checks compile without linking (see there).
export EMSDK_PYTHON=/usr/bin/python3
llvm=$(em-config LLVM_ROOT)
clang_suffix=$(em-config CLANG_ADD_VERSION)
llvm_suffix=$(em-config LLVM_ADD_VERSION)
export ZELM_EMCC_CC=$llvm/clang-$clang_suffix ZELM_EMCC_CXX=$llvm/clang++-$clang_suffix
ZELM_EMCC_CFLAGS=$(emcc --cflags)
export ZELM_EMCC_CFLAGS
export CMAKE_C_COMPILER_LAUNCHER=$here/compile-direct.sh CMAKE_CXX_COMPILER_LAUNCHER=$here/compile-direct.sh
emcc_v=$(emcc -v 2>&1 >/dev/null)
clang_version=$(sed -n 's/.*clang version \([0-9.]*\).*/\1/p' <<<"$emcc_v" | head -1)
emcc_version=$(sed -n 's/^emcc (.*) \([0-9.]*\).*/\1/p' <<<"$emcc_v" | head -1)
toolchain_answers=(-DEMSCRIPTEN_VERSION="$emcc_version" -DCMAKE_C_COMPILER_VERSION="$clang_version"
                   -DCMAKE_CXX_COMPILER_VERSION="$clang_version"
                   "-DCMAKE_TRY_COMPILE_PLATFORM_VARIABLES=EMSCRIPTEN_VERSION;CMAKE_C_COMPILER_VERSION;CMAKE_CXX_COMPILER_VERSION"
                   -DCMAKE_AR="$llvm/llvm-ar-$llvm_suffix" -DCMAKE_RANLIB="$llvm/llvm-ranlib-$llvm_suffix")

# CMake through emcmake: its toolchain file confines find_* to emscripten's own
# sysroot (ONLY); BOTH lets it look in ours too, which is on CMAKE_PREFIX_PATH.
cmake_build() {
  local dir=$1 name=$2; shift 2
  timed "$name configure" emcmake cmake -S "$dir" -B "$dir/build-wasm" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=BOTH -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=BOTH \
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH -DBUILD_SHARED_LIBS=OFF "${toolchain_answers[@]}" "$@"
  timed "$name build" cmake --build "$dir/build-wasm" -j"$jobs"
  timed "$name install" cmake --install "$dir/build-wasm"
}

# --- zlib -----------------------------------------------------------------
# Its own configure script: the CMake build wants a zconf.h.cmakein that
# Debian's repacked source does not ship.
build_zlib() {
  cd "$(srcdir zlib)"
  timed "zlib configure" emconfigure ./configure --static --prefix="$sysroot"
  timed "zlib build" emmake make -j"$jobs" libz.a
  timed "zlib install" emmake make install
}

# --- FreeType -------------------------------------------------------------
# Built apart (SDL2_ttf's vendored copy is stripped from Debian's source) and
# against our zlib: FreeType's own inflate copy would clash with zlib at link
# time. Only TrueType/OpenType outlines are needed; no HarfBuzz (the game's
# texts need no shaping), no PNG glyphs, bzip2 or Brotli.
build_freetype() {
  cmake_build "$(srcdir freetype)" FreeType -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# --- SDL2 -----------------------------------------------------------------
# Debian's source keeps SDL's emscripten video, audio, joystick and file
# backends. No threads: a pthread build needs cross-origin isolation headers
# that a plain static server does not send, and the game mixes on SDL's audio
# callback, which emscripten runs on the main thread.
# Its checks each build a static library instead of a program: no emcc link
# (2 s with its JavaScript glue) at every one of 300-odd checks. Only two of
# them ask the linker itself, and without a link would say yes: is there a
# libiconv (no: iconv is in emscripten's libc) and does it take
# -Wl,--no-undefined (no; it is for a shared SDL anyway). Their answers are
# given as emcc's linker gives them; the configured SDL is the same.
build_sdl2() {
  cmake_build "$(srcdir libsdl2)" SDL2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DHAVE_LIBICONV=0 -DHAVE_NO_UNDEFINED=0
}

# emscripten ships an sdl2-config.cmake that names its SDL port (-sUSE_SDL=2),
# which it would download: the satellites are pointed at our SDL2.
sdl2_dir=-DSDL2_DIR=$sysroot/lib/cmake/SDL2

# --- SDL2_image -----------------------------------------------------------
# PNG and JPEG through the in-tree stb_image backend (no libpng to port); the
# game's pictures are PNG. The formats that need outside libraries are off.
build_sdl2_image() {
  cmake_build "$(srcdir libsdl2-image)" SDL2_image "$sdl2_dir" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
}

# --- SDL2_mixer -----------------------------------------------------------
# MP3 (dr_mp3) and Ogg Vorbis (stb_vorbis) are decoded in-tree; WAV is built
# in. MIDI, FLAC, MOD, Opus and WavPack need outside libraries and the game's
# browser build plays the MP3 tunes.
build_sdl2_mixer() {
  cmake_build "$(srcdir libsdl2-mixer)" SDL2_mixer "$sdl2_dir" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
}

# --- SDL2_ttf -------------------------------------------------------------
build_sdl2_ttf() {
  cmake_build "$(srcdir libsdl2-ttf)" SDL2_ttf "$sdl2_dir" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
}

# --- In parallel where they do not need each other ------------------------
# A configure runs one check at a time: zlib and FreeType build beside SDL2,
# and the satellites beside each other once SDL2 (and, for SDL2_ttf, FreeType)
# is in. Each has its own log.
declare -A running
start() { (log=$root/$1.log; "build_$1") & running[$1]=$!; }
finish() { wait "${running[$1]}" || { echo "sysroot: $1 failed; the end of $root/$1.log:" >&2; tail -30 "$root/$1.log" >&2; exit 1; }; }
trap 'kill "${running[@]}" 2>/dev/null || true' EXIT
build_zlib_freetype() { build_zlib; build_freetype; }
start zlib_freetype
start sdl2
finish sdl2
start sdl2_image
start sdl2_mixer
finish zlib_freetype
start sdl2_ttf
for lib in sdl2_image sdl2_mixer sdl2_ttf; do finish "$lib"; done
trap - EXIT

# The sources and objects are not needed again; the archives and headers are.
rm -rf "$root/src" "$root/apt"
touch "$sysroot/.complete"
echo "sysroot: done in $SECONDS s" >&2
echo "$sysroot"

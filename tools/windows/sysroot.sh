#!/usr/bin/env bash
# Builds the libraries of the Windows version (zlib, FreeType, SDL2, SDL2_image,
# SDL2_mixer, SDL2_ttf, OpenSSL, and cpp-httplib's header) statically for
# 64-bit Windows with Debian's MinGW-w64 cross compiler (posix thread model,
# for std::thread), from Debian's source packages only, into a sysroot kept
# outside the work tree:
#
#   ~/.cache/zelm-windows/<key>/sysroot    (include/, lib/*.a, lib/pkgconfig, lib/cmake)
#
# The key is a hash of the versions that Debian's source index lists for the
# eight packages, the compiler's version and this script: a new Debian
# version or a changed flag builds a new sysroot, an unchanged one is reused at
# once. The versions are those of the index, not of the installed -dev
# packages: an installed version may have left the archive. Prints the
# sysroot's path as its last line.
#
#   tools/windows/sysroot.sh            build when missing, print the path
#   tools/windows/sysroot.sh --print    print the path only (nothing built)
#
# ZELM_WINDOWS_CACHE moves the cache (default ~/.cache/zelm-windows); JOBS is
# the number of compile jobs shared by the libraries built side by side.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${ZELM_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelm-windows}
jobs=${JOBS:-4}
host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
command -v "$cxx" >/dev/null ||
  { echo "sysroot: $cxx missing (tools/setup-deps.sh windows installs it)" >&2; exit 1; }

sources=(zlib freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf openssl cpp-httplib)

# --- The index ------------------------------------------------------------
# An apt of our own: a deb-src list and a lists folder under the cache, so the
# system's lists stay as they are. The Release files are checked against
# Debian's archive key, the Sources index against the Release file, and each
# download against the checksums of its signed .dsc. The index is read again
# once a day; without the network, the one there is used.
index=$cache/index
mkdir -p "$index/lists/partial" "$index/archives/partial"
cat > "$index/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
apt_opts=(-o "Dir::Etc::SourceList=$index/sources.list" -o "Dir::Etc::SourceParts=-"
          -o "Dir::State::Lists=$index/lists" -o "Dir::Cache=$index" -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=root")
if [ "${1:-}" != --print ] && [ -z "$(find "$index/updated" -mmin -1440 2>/dev/null)" ]; then
  if apt-get "${apt_opts[@]}" update -qq >"$index/update.log" 2>&1; then
    touch "$index/updated"
  elif ! ls "$index/lists/"*Sources* >/dev/null 2>&1; then
    echo "sysroot: could not read Debian's source index:" >&2; tail -20 "$index/update.log" >&2; exit 1
  fi
fi
# The version apt would fetch: the first .dsc that --print-uris names.
declare -A version
for s in "${sources[@]}"; do
  dsc=$(apt-get "${apt_opts[@]}" source --only-source --print-uris -qq "$s" 2>/dev/null |
        sed -n "s/^'[^']*' \(${s}_[^ ]*\.dsc\) .*/\1/p" | head -1)
  [ -n "$dsc" ] || { echo "sysroot: $s is not in Debian's source index" >&2; exit 1; }
  v=${dsc#"${s}_"}
  v=${v%.dsc}
  # The file name drops the epoch; the index's own Version field keeps it.
  version[$s]=$(apt-cache "${apt_opts[@]}" showsrc --only-source "$s" |
                sed -n 's/^Version: //p' | grep -E "^([0-9]+:)?${v//+/\\+}\$" | head -1)
done

compiler=$("$cxx" --version | head -1)
key=$( { for s in "${sources[@]}"; do echo "$s=${version[$s]}"; done; echo "compiler=$compiler";
         cat "$0" "$here/mingw-w64.cmake"; } | sha256sum | cut -c1-16)
root=$cache/$key
sysroot=$root/sysroot
if [ "${1:-}" = --print ] || [ -f "$sysroot/.complete" ]; then
  echo "$sysroot"
  exit 0
fi

rm -rf "$root"
mkdir -p "$root/src" "$sysroot/include" "$sysroot/lib"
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

cd "$root/src"
for s in "${sources[@]}"; do
  timed "source $s=${version[$s]}" apt-get "${apt_opts[@]}" source --only-source -qq "$s=${version[$s]}" ||
    { echo "sysroot: apt-get source $s=${version[$s]} failed" >&2; tail -20 "$log" >&2; exit 1; }
done
srcdir() { find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*"; }

# Compiled as the game is: no FMA contraction, no fast-math.
export CFLAGS="-O2 -ffp-contract=off"
export CXXFLAGS="$CFLAGS"

cmake_build() {
  local dir=$1 name=$2 j=$3; shift 3
  timed "$name configure" cmake -S "$dir" -B "$dir/build-windows" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DZELM_WINDOWS_SYSROOT="$sysroot" \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DBUILD_SHARED_LIBS=OFF "$@"
  timed "$name build" cmake --build "$dir/build-windows" -j"$j"
  timed "$name install" cmake --install "$dir/build-windows"
}

# --- zlib -----------------------------------------------------------------
# Its own configure script, static only: Debian's repacked source has neither
# the MinGW makefile nor the resource file of the DLL, and its CMake build
# wants a zconf.h.cmakein that is not there either.
build_zlib() {
  cd "$(srcdir zlib)"
  timed "zlib configure" env CHOST=$host CC="$cc" AR=$host-ar RANLIB=$host-ranlib \
    ./configure --static --prefix="$sysroot"
  timed "zlib build" make -j"$1" libz.a
  timed "zlib install" make install
}

# --- FreeType -------------------------------------------------------------
# Against our zlib; TrueType/OpenType outlines only, as in the browser.
build_freetype() {
  cmake_build "$(srcdir freetype)" FreeType "$1" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# --- SDL2 -----------------------------------------------------------------
# Windows' own video (Direct3D, OpenGL), audio (WASAPI, DirectSound) and input
# backends; the headers come with MinGW-w64.
build_sdl2() {
  cmake_build "$(srcdir libsdl2)" SDL2 "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

sdl2_dir=-DSDL2_DIR=$sysroot/lib/cmake/SDL2

# --- SDL2_image -----------------------------------------------------------
# PNG through the in-tree stb_image backend, as in the browser.
build_sdl2_image() {
  cmake_build "$(srcdir libsdl2-image)" SDL2_image "$1" "$sdl2_dir" -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
}

# --- SDL2_mixer -----------------------------------------------------------
# MP3 through the bundled dr_mp3 (the tunes), WAV built in. MIDI (zelm midi)
# through Windows' own synthesizer; Timidity is built in too, for a
# timidity.cfg the player sets up (TIMIDITY_CFG), since FluidSynth and its
# GLib would be most of the download.
build_sdl2_mixer() {
  cmake_build "$(srcdir libsdl2-mixer)" SDL2_mixer "$1" "$sdl2_dir" -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=ON -DSDL2MIXER_MIDI_NATIVE=ON -DSDL2MIXER_MIDI_TIMIDITY=ON -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
}

# --- SDL2_ttf -------------------------------------------------------------
build_sdl2_ttf() {
  cmake_build "$(srcdir libsdl2-ttf)" SDL2_ttf "$1" "$sdl2_dir" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
}

# --- OpenSSL --------------------------------------------------------------
# The libraries and headers only (no programs, tests or manuals), for the
# score board client's HTTPS.
build_openssl() {
  cd "$(srcdir openssl)"
  timed "OpenSSL configure" env CC="$cc" CXX="$cxx" AR=$host-ar RANLIB=$host-ranlib RC=$host-windres \
    ./Configure mingw64 no-shared no-tests --prefix="$sysroot" --libdir=lib --openssldir=ssl
  timed "OpenSSL build" make -j"$1" build_libs
  timed "OpenSSL install" make install_dev
}

# --- cpp-httplib ----------------------------------------------------------
# The header of the source package: Debian's installed httplib.h holds only
# the declarations of its shared library.
build_httplib() {
  local src
  src=$(srcdir cpp-httplib)
  cp "$src/httplib.h" "$sysroot/include/"
  mkdir -p "$sysroot/lib/pkgconfig"
  # For pkg-config, as the native build finds it: HTTPS through our OpenSSL,
  # gzip through our zlib, Windows' sockets and certificate store.
  cat > "$sysroot/lib/pkgconfig/cpp-httplib.pc" <<PC
prefix=$sysroot
includedir=\${prefix}/include
Name: cpp-httplib
Description: A C++ HTTP/HTTPS client and server in one header
Version: ${version[cpp-httplib]%%+*}
Requires: openssl >= 3, zlib
Libs: -lws2_32 -lcrypt32
Cflags: -I\${includedir} -DCPPHTTPLIB_OPENSSL_SUPPORT -DCPPHTTPLIB_ZLIB_SUPPORT
PC
}

# --- In parallel where they do not need each other ------------------------
# A configure runs one check at a time: OpenSSL and zlib/FreeType build beside
# SDL2, the satellites beside each other once SDL2 (and, for SDL2_ttf,
# FreeType) is in. Each has its own log; the compile jobs are shared out.
share=$(( jobs / 3 > 0 ? jobs / 3 : 1 ))
declare -A running
start() { local lib=$1; shift; (log=$root/$lib.log; "build_$lib" "$@") & running[$lib]=$!; }
finish() { wait "${running[$1]}" || { echo "sysroot: $1 failed; the end of $root/$1.log:" >&2; tail -30 "$root/$1.log" >&2; exit 1; }; }
trap 'kill "${running[@]}" 2>/dev/null || true' EXIT
build_httplib
build_zlib_freetype() { build_zlib "$1"; build_freetype "$1"; }
start openssl "$share"
start zlib_freetype "$share"
start sdl2 "$share"
finish sdl2
start sdl2_image "$share"
start sdl2_mixer "$share"
finish zlib_freetype
start sdl2_ttf "$share"
for lib in sdl2_image sdl2_mixer sdl2_ttf openssl; do finish "$lib"; done
trap - EXIT

# The sources and objects are not needed again; the archives and headers are.
rm -rf "$root/src"
touch "$sysroot/.complete"
echo "sysroot: done in $SECONDS s" >&2
echo "$sysroot"

#!/usr/bin/env bash
# make windows: the Windows version in OUT (default build-windows/), cross-built
# with Debian's MinGW-w64 on the libraries of tools/windows/sysroot.sh (cached),
# with the game's data from the native build's data build (NATIVE_BUILD/game),
# so both versions play the same files.
#
#   tools/windows/build.sh NATIVE_BUILD [OUT]
#
# Built: the game (zelm.exe) and the replay tool (zelm-replay.exe), the Win32
# services' tests and the library check (zelm-sdl-check), all run under Wine
# by tools/windows/wine-check.sh, and the packages.
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
out=$(mkdir -p "${2:-$src/build-windows}" && cd "${2:-$src/build-windows}" && pwd)
jobs=${JOBS:-4}
step() { echo "windows: $1 $(( SECONDS - step_start )) s"; step_start=$SECONDS; }
step_start=$SECONDS

sysroot=$("$src/tools/windows/sysroot.sh" | tail -1)
step libraries
cmake -S "$src" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$src/tools/windows/mingw-w64.cmake" \
  -DZELM_WINDOWS_SYSROOT="$sysroot" -DZELM_WINDOWS_DATA="$native" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DZELM_TESTS=ON -DZELM_BENCH=OFF >"$out/configure.log"
step configure
cmake --build "$out" -j"$jobs" --target zelm zelm-replay zelm-sdl-check win_services_tests \
  windows_unit_tests zelm-session-end
step build
cmake --build "$out" --target windows_packages
step packages

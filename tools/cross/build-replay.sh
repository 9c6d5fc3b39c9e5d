#!/usr/bin/env bash
# The replay tool alone, built by another compiler or for another processor,
# so that its verification can be held to the main build's (tests/runtimes):
#
#   tools/cross/build-replay.sh clang   OUT   natively, with clang (build-clang)
#   tools/cross/build-replay.sh aarch64 OUT   for 64-bit ARM Linux (build-aarch64),
#                                             run with qemu-aarch64 -L /usr/aarch64-linux-gnu
#
# Only zelm-replay and the libraries beneath it are configured and built
# (ZELM_REPLAY_TOOL_ONLY); OUT/game/zelm-replay is the program.
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
kind=$1
out=$(mkdir -p "$2" && cd "$2" && pwd)
jobs=${JOBS:-4}
step() { echo "$kind: $1 $(( SECONDS - step_start )) s"; step_start=$SECONDS; }
step_start=$SECONDS

case $kind in
  clang) compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  aarch64) compilers=(-DCMAKE_TOOLCHAIN_FILE="$src/tools/cross/aarch64-linux-gnu.cmake") ;;
  *) echo "build-replay.sh: clang or aarch64, not '$kind'" >&2; exit 1 ;;
esac
# The main build's optimisation, without its debugging tables; warnings are
# errors where they are in the main build (ZELM_WERROR=ON in CI).
cmake -S "$src" -B "$out" "${compilers[@]}" -DZELM_REPLAY_TOOL_ONLY=ON -DZELM_WERROR="${ZELM_WERROR:-OFF}" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DZELM_TESTS=OFF -DZELM_BENCH=OFF >"$out/configure.log"
step configure
cmake --build "$out" -j"$jobs" --target zelm-replay
step build

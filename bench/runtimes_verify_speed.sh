#!/usr/bin/env bash
# Verification on the five runtimes of the five-runtime check, on one thread
# each: the replay fixtures TIMES times over in one run (so that start-up
# counts little), verified RUNS times by each; the best wall time of each and
# how many times the main build's (x86-64 GCC) it takes. Wine runs in a prefix
# of its own in the Windows build folder. Reports; never fails: a runtime that
# is not built is named and left out.
#
#   bench/runtimes_verify_speed.sh MAIN_BUILD CLANG_BUILD AARCH64_BUILD WEB_BUILD WINDOWS_BUILD [RUNS] [TIMES]
set -uo pipefail
main=$1 clang=$2 aarch64=$3 web=$4 windows=$5 runs=${6:-3} times=${7:-10}
one=("$(dirname "$0")/../tests/fixtures/replays/"*.rpy)
fixtures=()
for ((i = 0; i < times; i++)); do fixtures+=("${one[@]}"); done
export WINEPREFIX=$(realpath -m "$windows")/bench-wine-prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null' EXIT

best() {  # the best wall time in ms of RUNS verifications
  local min= s e t
  for ((r = 0; r < runs; r++)); do
    s=$(date +%s%N)
    "$@" verify -j 1 "${fixtures[@]}" >/dev/null 2>&1
    e=$(date +%s%N)
    t=$(((e - s) / 1000000))
    if [ -z "$min" ] || [ "$t" -lt "$min" ]; then min=$t; fi
  done
  echo "$min"
}
report() {  # name, tool, how it is started...
  local name=$1 tool=$2; shift 2
  if [ ! -f "$tool" ]; then echo "$name: not built ($tool)"; return; fi
  local t; t=$(best "$@" "$tool")
  [ -n "${reference:-}" ] || reference=$t
  echo "$name: $t ms, $(echo "scale=2; $t / $reference" | bc | xargs printf %.1f) times x86-64 GCC's"
}
echo "verify ${#fixtures[@]} replays (the fixtures $times times), one thread, best of $runs, start-up included:"
report "x86-64 GCC" "$main/game/zelm-replay"
report "x86-64 clang" "$clang/game/zelm-replay"
report "aarch64 GCC under qemu" "$aarch64/game/zelm-replay" qemu-aarch64 -L /
report "WebAssembly under Node.js $(node --version)" "$web/node/zelm-replay.js" node
[ -d "$WINEPREFIX/drive_c" ] || { [ -f "$windows/game/zelm-replay.exe" ] && wineboot -i >/dev/null 2>&1; wineserver -w; }
report "Windows under Wine" "$windows/game/zelm-replay.exe" wine

#!/usr/bin/env bash
# Verification in WebAssembly (Node.js) against the native tool, on one thread
# each: the replay fixtures, ten times over in one run (so that start-up and
# Node.js's first compile tier count little), verified RUNS times by both; the
# best wall time of each, and WebAssembly's speed as a share of the native
# one. Reports; never fails.
#
#   bench/web_verify_speed.sh NATIVE_ZELM_REPLAY WASM_ZELM_REPLAY_JS [RUNS]
set -euo pipefail
native=$1 wasm=$2 runs=${3:-3}
one=("$(dirname "$0")/../tests/fixtures/replays/"*.rpy)
fixtures=()
for ((i = 0; i < 10; i++)); do fixtures+=("${one[@]}"); done

best() {
  local min=
  for ((i = 0; i < runs; i++)); do
    local s e t
    s=$(date +%s%N)
    "$@" verify -j 1 "${fixtures[@]}" >/dev/null || true
    e=$(date +%s%N)
    t=$(((e - s) / 1000000))
    if [ -z "$min" ] || [ "$t" -lt "$min" ]; then min=$t; fi
  done
  echo "$min"
}
n=$(best "$native")
w=$(best node "$wasm")
echo "verify ${#fixtures[@]} replays (the fixtures ten times), one thread, best of $runs: native $n ms, WebAssembly (Node.js $(node --version)) $w ms"
echo "WebAssembly runs at $((100 * n / w)) % of native speed (start-up included)"

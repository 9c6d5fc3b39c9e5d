#!/usr/bin/env bash
# One replay, two runtimes: every replay fixture and BOT_GAMES games of the
# built-in player (recorded here by the native tool) verified by the native
# zelm-replay and by the same tool compiled to WebAssembly under Node.js. The
# two must print the same lines, byte for byte.
#
#   verify_same_test.sh NATIVE_ZELM_REPLAY WASM_ZELM_REPLAY_JS FIXTURE_DIR [BOT_GAMES]
set -euo pipefail
native=$1 wasm=$2 fixtures=$3 games=${4:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$fixtures"/*.rpy)
for ((seed = 1; seed <= games; seed++)); do
  # Short and long games alike: the turn count varies with the seed.
  "$native" play --seed $((seed * 7919)) --turns $((20 + seed % 9 * 30)) --out "$work/bot-$seed.rpy" >/dev/null
  files+=("$work/bot-$seed.rpy")
done

# Mismatches are part of what is compared, so the exit statuses are compared too.
set +e
"$native" verify -j 2 "${files[@]}" >"$work/native.txt" 2>"$work/native.err"
native_status=$?
start=$(date +%s.%N)
node "$wasm" verify -j 1 "${files[@]}" >"$work/wasm.txt" 2>"$work/wasm.err"
wasm_status=$?
end=$(date +%s.%N)
set -e

lines=$(wc -l <"$work/native.txt")
echo "replays: ${#files[@]}, native lines: $lines, exit statuses: native $native_status, wasm $wasm_status"
echo "wasm verification took $(echo "$end - $start" | bc) s under node"
if [ "$lines" -ne "${#files[@]}" ]; then
  echo "FAIL: the native tool printed $lines lines for ${#files[@]} replays" >&2
  cat "$work/native.err" >&2
  exit 1
fi
if ! diff -u "$work/native.txt" "$work/wasm.txt"; then
  echo "FAIL: WebAssembly's verification differs from the native one" >&2
  cat "$work/wasm.err" >&2
  exit 1
fi
if [ "$native_status" -ne "$wasm_status" ]; then
  echo "FAIL: exit status $native_status natively, $wasm_status in WebAssembly" >&2
  exit 1
fi
grep -c '"match":true' "$work/native.txt" | sed 's/^/matching replays: /'

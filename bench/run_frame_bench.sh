#!/usr/bin/env bash
# Runs PlayFrameBench on the software renderer in a private Xvfb display.
# Usage: bench/run_frame_bench.sh BUILD_DIR [GAME_DIR]
set -euo pipefail
build=${1:?build folder}
game=${2:-$build/game}
bench="$build/bench/PlayFrameBench"

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fifo"' EXIT
read -r display <"$fifo"

DISPLAY=":$display" ZELM_RENDERER=software ZELM_GAME_DIR="$(cd "$game" && pwd)" SDL_AUDIODRIVER=dummy "$bench"

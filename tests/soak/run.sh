#!/usr/bin/env bash
# make soak / make memcheck: the real game with the bot as player, in a
# scratch game folder beside the built data (nothing of the build is written).
#
#   run.sh soak BUILD GAMES SECONDS   GAMES headless games, then SECONDS of the real window under Xvfb
#   run.sh memcheck BUILD             one bot game through every scene under valgrind memcheck
set -euo pipefail
what=$1 build=$2
soak=$build/tests/soak/zelm_soak
[ -x "$soak" ] || { echo "no $soak (build first)" >&2; exit 1; }
soak=$(realpath "$soak")
game_data=$(realpath "$build/game")

work=$(mktemp -d /tmp/zelm-soak-XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/game/Replay" "$work/runtime"
chmod 700 "$work/runtime"
for folder in grp sound bgm dat; do ln -s "$game_data/$folder" "$work/game/$folder"; done
cd "$work/game"

case $what in
soak)
  games=${3:-200} seconds=${4:-3600}
  echo "== $games games headless through the scene cycle"
  "$soak" headless --games "$games"
  echo "== the real window under Xvfb, the bot clicking, for $seconds s"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 300); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
  display=$(head -n1 "$work/display")
  [ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  DISPLAY=:$display XDG_RUNTIME_DIR=$work/runtime ZELM_RENDERER=software SDL_AUDIODRIVER=dummy \
    "$soak" window --seconds "$seconds" --report-seconds "${SOAK_REPORT_SECONDS:-60}"
  ;;
memcheck)
  # Headless: the game's own code, not the X and audio drivers, is what is checked.
  valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
           --error-exitcode=1 --track-origins=yes --num-callers=30 \
           "$soak" headless --games 1 --tour
  ;;
*)
  echo "usage: run.sh soak|memcheck BUILD [GAMES SECONDS]" >&2
  exit 2
  ;;
esac

#!/usr/bin/env bash
# The Windows session's services under Wine, in a Wine prefix and an Xvfb of
# this check's own (both ended, the prefix removed, at the end):
#   - the language choice's tests and the quit requests' (Ctrl+C, a logoff
#     during the question) of win_services_tests.exe;
#   - the portable game's fullscreen question in the language of the locale's
#     variables, or with none set, of the system's preferred languages; a
#     logoff while it is open ends the game at once with status 0;
#   - two idle games played to their game over and, during each one's show,
#     a logoff: WM_ENDSESSION alone (the keep hook writes the save before it
#     returns, then the process is ended as Windows ends it), then
#     WM_QUERYENDSESSION and WM_ENDSESSION (the game quits); each time the
#     save, the replays and the statistics are there, and the replays verify.
# Its pictures and logs are kept in WINDOWS_BUILD/session-check/.
#
#   tools/windows/session-check.sh NATIVE_BUILD WINDOWS_BUILD
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
keep=$out/session-check
rm -rf "$keep" && mkdir -p "$keep"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelm-session-check.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=dummy
unset LANGUAGE LC_ALL LC_MESSAGES LANG
step() { echo "session-check: $1 $(( SECONDS - step_start )) s"; step_start=$SECONDS; }
step_start=$SECONDS
status=0
ok() { echo "ok $1"; }
failed() { echo "FAILED $1"; status=1; }

Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$work/display" 2>"$keep/xvfb.log" &
xvfb=$!
games=()
finish() {
  for pid in "${games[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  kill $xvfb 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
wineboot -i >"$keep/wineboot.log" 2>&1
step "prefix (display $DISPLAY)"

# --- the services' tests -----------------------------------------------------------
# No locale variable: Wine's system then prefers US English.
if ZELM_EXPECT_UI_LANGUAGE=en-US wine "$out/tools/windows/win_services_tests.exe" --gtest_color=no \
     --gtest_filter='LanguageFor*:WinLanguage.*:WinEnding.*:WinFiles.Sync*' >"$keep/services.log" 2>&1 &&
   grep -q '^\[  PASSED  \]' "$keep/services.log"; then
  ok "services: $(grep -c '^\[       OK \]' "$keep/services.log") tests of the language choice, the quit requests and the sync"
else
  failed "services:"; grep -E 'FAILED|Failure|Expected|Which is|  Actual' "$keep/services.log" | head -20
fi
step services

# --- the game ----------------------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
(cd "$work" && unzip -q "$out/Zelm-$version-windows.zip")
game=$work/Zelm-$version
helper=$out/tools/windows/zelm-session-end.exe

window_of_height() {  # a visible window named Zelm of this height (the question 150, the game 480)
  local w
  for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --name '^Zelm$' 2>/dev/null); do
      xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: [0-9]*x$1\$" && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# The window's picture once it is drawn (not black) and holds still.
settled_shot() {
  local previous=$work/previous.png
  for _ in $(seq 200); do
    import -window "$1" "$2" 2>/dev/null || true
    if [ -s "$2" ] && [ "$(convert "$2" -format '%[fx:int(mean*1000)]' info:)" -gt 20 ] &&
       [ -s "$previous" ] && [ "$(compare -metric AE -fuzz 10% "$previous" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1)" -lt 100 ]; then
      rm -f "$previous"; return 0
    fi
    [ -s "$2" ] && cp "$2" "$previous"
    sleep 0.2
  done
  rm -f "$previous"; return 1
}
start_game() {  # the environment's words for the game; sets pid
  env "$@" wine "$game/zelm.exe" >>"$keep/game.log" 2>&1 &
  pid=$!
  games+=("$pid")
}
# Waits for the game started last to end, for at most the seconds given; its status, or "running".
ended_status() {
  for _ in $(seq $(( $1 * 10 ))); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid" && echo 0 || echo $?; return; fi
    sleep 0.1
  done
  echo running
}

# The question in the locale's language, and with no locale variable in the
# system's; a logoff while it is open ends the game with status 0 and nothing
# of it is kept (the question comes again at the next start).
for locale in ja_JP.UTF-8 en_US.UTF-8 none; do
  words=()
  [ $locale = none ] || words=(LANG=$locale)
  start_game "${words[@]}"
  if ! box=$(window_of_height 150) || ! settled_shot "$box" "$keep/question-$locale.png"; then
    failed "question ($locale): it did not show"; continue
  fi
  said=$(wine "$helper" Zelm 150 | tr -d '\r')
  ended=$(ended_status 10)
  if [ "$ended" = 0 ] && [[ "$said" == *"ended-by=itself status=0" ]] && [ ! -e "$game/savedata.dat" ]; then
    ok "question ($locale): a logoff ended the game at once with status 0 ($said)"
  else
    failed "question ($locale): after the logoff ($said) the game's status is $ended"
  fi
done
differ() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
if [ -s "$keep/question-none.png" ] && [ "$(identify -format %wx%h "$keep/question-none.png")" = \
     "$(identify -format %wx%h "$keep/question-en_US.UTF-8.png")" ] &&
   [ "$(differ "$keep/question-none.png" "$keep/question-en_US.UTF-8.png")" = 0 ] &&
   [ "$(differ "$keep/question-none.png" "$keep/question-ja_JP.UTF-8.png")" != 0 ]; then
  ok "language: with no locale variable the question is in the system's preferred English"
else
  failed "language: the question with no locale variable is not the English one"
fi
step question

# Idle games to their game over: the question answered No, at the first
# start how to play closed, the title's first button.
saved_games() {  # games played by the save's count; 0 while there is no whole save
  python3 -c 'import sys
try:
    d = open(sys.argv[1], "rb").read()
except OSError:
    d = b""
print(int.from_bytes(d[244:248], "little") if len(d) == 256 else 0)' "$game/savedata.dat"
}
shown() { settled_shot "$1" "$keep/$2.png" || { failed "game: $2 did not show"; return 1; }; }
near() { compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1; }
menu() { convert "$1" -crop 210x210+50+160 +repage "$2"; }
at_title() {  # window, game: the title's menu as at the first start (the rest scrolls, bobs and marks the day)
  menu "$keep/title.png" "$work/menu-1.png"
  for _ in $(seq 200); do
    import -window "$1" "$keep/title-$2.png" 2>/dev/null || true
    if [ -s "$keep/title-$2.png" ]; then
      menu "$keep/title-$2.png" "$work/menu-$2.png"
      [ "$(near "$work/menu-1.png" "$work/menu-$2.png")" -lt 500 ] && return 0
    fi
    sleep 0.2
  done
  failed "game $2: the title did not come"; return 1
}
play_to_game_over() {  # the games the save counts after it
  start_game LANG=C.UTF-8
  # The question comes at every start, the answer last given focused.
  box=$(window_of_height 150) || { failed "game $1: no question"; return 1; }
  shown "$box" question-$1 || return 1
  xdotool mousemove --window "$box" 265 107 click 1
  window=$(window_of_height 480) || { failed "game $1: no game window"; return 1; }
  if [ "$1" = 1 ]; then
    shown "$window" how-to-play || return 1
    xdotool mousemove --window "$window" 320 240 click 1
    for _ in $(seq 100); do
      import -window "$window" "$keep/title.png" 2>/dev/null || true
      [ "$(near "$keep/how-to-play.png" "$keep/title.png")" -gt 30000 ] && break
      sleep 0.2
    done
    sleep 1 && import -window "$window" "$keep/title.png"
  else
    at_title "$window" "$1" || return 1
  fi
  xdotool mousemove --window "$window" 155 195 click 1
  xdotool mousemove --window "$window" 630 470
  local t0=$SECONDS
  for _ in $(seq 2400); do [ "$(saved_games)" = "$1" ] && break; sleep 0.1; done
  [ "$(saved_games)" = "$1" ] || { failed "game: no game over in the save after $(( SECONDS - t0 )) s"; return 1; }
  echo "session-check: idle game $1 over $(( SECONDS - t0 )) s after its start"
  import -window "$window" "$keep/game-over-$1.png" 2>/dev/null || true
}
kept() {  # games the save counts, what
  [ "$(saved_games)" = "$1" ] && ok "game $1: $2" || failed "game $1: no save holding the game after the logoff"
  [ -s "$game/statistics.dat" ] && ok "game $1: the statistics kept" || failed "game $1: no statistics.dat"
  local replays
  replays=$(ls "$game/Replay/" | grep -c '\.rpy$' || true)
  if [ "$replays" = "$1" ] && (cd "$game/Replay" && "$native/game/zelm-replay" verify *.rpy) >"$keep/verify-$1.txt" &&
     [ "$(grep -c '"match": *true' "$keep/verify-$1.txt")" = "$1" ]; then
    ok "game $1: its replay kept beside the earlier ones, and they verify"
  else
    failed "game $1: Replay/ holds $replays replays ($(cat "$keep/verify-$1.txt" 2>/dev/null))"
  fi
}
# The save is written at the game over; it is removed during the show to
# see it written again. A logoff without the question first (WM_ENDSESSION
# alone): the keep hook writes it before the message returns, and the
# program is ended right after.
# Every game's replay kept, not only those of the ranking (idle games score nothing).
printf '[REPLAY_SAVE]\nrankin_only=0\nmin_score=0\n' >"$game/zelm.ini"
if play_to_game_over 1; then
  rm "$game/savedata.dat"
  said=$(wine "$helper" Zelm 480 --end-only | tr -d '\r')
  ended_status 10 >/dev/null
  if [ "$said" = "query=skipped end=returned ended-by=logoff status=99" ]; then
    ok "game 1: WM_ENDSESSION during the show returned, then the program was ended"
  else
    failed "game 1: the logoff gave $said"
  fi
  kept 1 "the save written again by the keep hook holds the game"
fi
# The whole logoff: WM_QUERYENDSESSION asks the game to quit, and it ends
# through its own path (under Wine before WM_ENDSESSION can reach its window),
# or WM_ENDSESSION keeps it; either way nothing is lost.
if play_to_game_over 2; then
  rm "$game/savedata.dat"
  said=$(wine "$helper" Zelm 480 | tr -d '\r')
  ended_status 10 >/dev/null
  case "$said" in
    "query=yes end=returned ended-by=logoff status=99" | "query=yes end=none ended-by=itself status=0")
      ok "game 2: the logoff asked to quit: $said" ;;
    *) failed "game 2: the logoff gave $said" ;;
  esac
  kept 2 "the save written again holds both games"
fi
step game
exit $status

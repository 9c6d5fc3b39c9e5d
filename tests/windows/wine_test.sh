#!/usr/bin/env bash
# One check of the Windows build under Wine, in the prefix and on the display
# of the fixture (wine_fixture.sh start STATE):
#
#   wine_test.sh CASE STATE SOURCE NATIVE_BUILD WINDOWS_BUILD [WORDS...]
#
#   services      win_services_tests.exe from a folder named in Japanese, under a
#                 Japanese locale, with the code page 932 table the native iconv writes
#   libraries     zelm-sdl-check.exe: window, PNG, TTF, MP3 (to the disk sound driver), MIDI, zlib, OpenSSL
#   portable      the zip unzipped under a Japanese folder name (STATE/portable), for the cases below
#   title         the native game and the portable zelm.exe, each to its title on a first
#                 start; the two titles match; settings and save beside the program
#   verify_fixtures, verify_bots
#                 zelm-replay.exe verify gives the native tool's lines
#   installer     WORDS: CurrentUser or AllUsers
#   unit          WORDS: a test program of the Windows build (its path under it) and a GoogleTest filter
#
# Everything a case writes is in STATE/work/CASE; each Wine step has a time limit.
set -euo pipefail

case_name=$1 state=$2 src=$3 native=$4 out=$5
shift 5
[ -s "$state/env" ] || { echo "no Wine fixture in $state (wine_fixture.sh start)"; exit 1; }
# shellcheck disable=SC1091
. "$state/env"
work=$state/work/$case_name${1:+-$(basename "$1" .exe)}
rm -rf "$work" && mkdir -p "$work"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
portable="$state/portable/ポータブル 版/Zelm-$version"
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
status=0
# A Wine step: its time limit in seconds, then the command.
limited() { local seconds=$1; shift; timeout -k 5 "$seconds" "$@"; }
ok() { echo "ok $1"; }
failed() { echo "FAILED $1"; status=1; }
step_start=$SECONDS
step() { echo "wine: $1 $(( SECONDS - step_start )) s"; step_start=$SECONDS; }

# --- the game's screens -------------------------------------------------------------
# Each screen is awaited by the window's picture changing.
shot_of() { import -window "$1" "$2" 2>/dev/null; }
changed() {  # pixels that differ between two pictures, by more than a little (all, for other sizes)
  if [ "$(identify -format %wx%h "$1")" != "$(identify -format %wx%h "$2")" ]; then echo 999999; return; fi
  compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}
wait_screen() {  # window, previous picture, new picture, name: a new screen, settled
  for _ in $(seq 200); do
    shot_of "$1" "$3"
    if [ -s "$3" ] && [ "$(convert "$3" -format '%[fx:int(mean*1000)]' info:)" -gt 20 ] &&
       { [ -z "$2" ] || [ "$(changed "$2" "$3")" -gt 30000 ]; }; then
      sleep 1; shot_of "$1" "$3"; return 0
    fi
    sleep 0.2
  done
  echo "FAILED $4: the screen did not come"; return 1
}
window_sized() {  # a visible window named Zelm of this size (the question's, the game's)
  local w
  for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --name '^Zelm$' 2>/dev/null); do
      xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: $1\$" && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# The game's first start as a player sees it: the fullscreen question (answered
# No), how to play (closed with a click), the title; Escape ends the game.
to_title() {  # picture prefix, then the program and its words; sets started_seconds
  local prefix=$1 window t0=$SECONDS; shift
  SDL_AUDIODRIVER=dummy limited 120 "$@" >"$prefix.log" 2>&1 &
  local game=$!
  window=$(window_sized 380x150) || { echo "FAILED $prefix: no question"; kill $game; return 1; }
  wait_screen "$window" "" "$prefix-question.png" "the question" || { kill $game; return 1; }
  xdotool mousemove --window "$window" 265 107 click 1
  window=$(window_sized 640x480) || { echo "FAILED $prefix: no game window"; kill $game; return 1; }
  wait_screen "$window" "$prefix-question.png" "$prefix-how-to-play.png" "how to play" || { kill $game; return 1; }
  xdotool mousemove --window "$window" 320 240 click 1
  wait_screen "$window" "$prefix-how-to-play.png" "$prefix-title.png" "the title" || { kill $game; return 1; }
  started_seconds=$(( SECONDS - t0 ))
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
  wait $game
}

# The replay tool's lines, Windows' against native's (the console's CR aside).
same_verify() {  # name, folder, replays...
  local name=$1 folder=$2; shift 2
  (cd "$folder" && "$native/game/zelm-replay" verify -j 4 "$@") >"$work/$name-native.txt" || status=1
  (cd "$folder" && limited 300 wine "$portable/zelm-replay.exe" verify -j 4 "$@") | tr -d '\r' \
    >"$work/$name-windows.txt" || { echo "zelm-replay.exe ended with status ${PIPESTATUS[0]}"; status=1; }
  if [ "$(wc -l <"$work/$name-native.txt")" = $# ] && cmp -s "$work/$name-native.txt" "$work/$name-windows.txt"; then
    ok "zelm-replay.exe verify: the same $# lines as natively ($name)"
  else
    failed "zelm-replay.exe verify differs ($name):"; diff "$work/$name-native.txt" "$work/$name-windows.txt" | head
  fi
}

case $case_name in
services)
  # The user's languages from the fixture's Japanese locale.
  "$native/tests/windows/cp932_cases" "$src"/assets/script/*.txt "$src"/po/*.po >"$work/cp932-cases.txt"
  folder="$work/ゼルム テスト"
  mkdir -p "$folder"
  cp "$out/tools/windows/win_services_tests.exe" "$folder/"
  LOCPATH=$ZELM_WINE_LOCPATH LANG=ja_JP.UTF-8 ZELM_CP932_CASES="$(winepath -w "$work/cp932-cases.txt")" \
    ZELM_EXPECT_FOLDER_END="ゼルム テスト" ZELM_EXPECT_UI_LANGUAGE=ja-JP ZELM_EXPECT_LAST_WORD="リプレイ 1.rpy" \
    limited 300 wine "$folder/win_services_tests.exe" --gtest_color=no "リプレイ 1.rpy" >"$work/services.log" 2>&1 || status=1
  grep -E '^\[ +(OK|FAILED|PASSED|SKIPPED) +\]|Failure|Expected|Which is|differ|^  [A-Za-z]' "$work/services.log" || true
  grep -q '^\[  PASSED  \]' "$work/services.log" && ! grep -q '^\[  FAILED  \]' "$work/services.log" || status=1
  ;;

libraries)
  game=$native/game
  tune=$(ls "$game/bgm/"*.mp3 | head -1)
  midi=$(ls "$game/bgm/"*.mid | head -1)
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(winepath -w "$work/sdl-check.raw")" \
    limited 120 wine "$out/tools/windows/zelm-sdl-check.exe" "$(winepath -w "$game/grp/icon.dat")" \
    "$(winepath -w /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf)" "$(winepath -w "$tune")" \
    "$(winepath -w "$midi")" --shot "$(winepath -w "$work/sdl-check.png")" \
    --report "$(winepath -w "$work/sdl-check.txt")" >/dev/null 2>&1 || status=1
  cat "$work/sdl-check.txt" 2>/dev/null || failed "the library check wrote no report"
  # The tune reached the (disk) sound device: 16-bit samples, not all silent.
  python3 - "$work/sdl-check.raw" <<'PY' || status=1
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
peak = max(map(abs, samples), default=0)
print("%s sound %d samples, peak %d" % ("ok" if peak > 1000 else "FAILED", len(samples), peak))
sys.exit(0 if peak > 1000 else 1)
PY
  ;;

portable)
  rm -rf "$state/portable" && mkdir -p "$(dirname "$portable")"
  (cd "$(dirname "$portable")" && unzip -q "$out/Zelm-$version-windows.zip")
  [ -f "$portable/zelm.exe" ] && [ -f "$portable/zelm.portable" ] && ok "unzipped into $portable" ||
    failed "the zip holds no portable folder Zelm-$version"
  ;;

title)
  # The native game first, from a copy of its folder, for the title to match.
  cp -r "$native/game" "$work/native-game"
  rm -f "$work/native-game/zelm.ini" "$work/native-game/savedata.dat"
  to_title "$work/native" "$work/native-game/zelm" || status=1
  # The portable folder as a player starts it (no arguments: everything beside the program).
  rm -rf "$portable/zelm.ini" "$portable/savedata.dat" "$portable/Replay"
  if to_title "$work/portable" wine "$portable/zelm.exe"; then
    ok "portable folder: the title after ${started_seconds} s (two answers included), the game ended by Escape"
  else
    failed "portable folder"
  fi
  # The same title as the native game's, but for its animation: the rows of
  # blocks scroll (left out: the middle band only) and the two characters bob
  # by a pixel (some 6000 pixels of the band's 217600).
  convert "$work/native-title.png" -crop 640x340+0+70 +repage "$work/native-title-band.png" 2>/dev/null || true
  convert "$work/portable-title.png" -crop 640x340+0+70 +repage "$work/portable-title-band.png" 2>/dev/null || true
  differ=$(changed "$work/native-title-band.png" "$work/portable-title-band.png" 2>/dev/null || true)
  if [ -n "$differ" ] && [ "$differ" -lt 12000 ] 2>/dev/null; then
    ok "title under Wine as natively: $differ pixels differ (portable-title.png, native-title.png)"
  else
    failed "title under Wine differs from the native one: ${differ:-?} pixels"
  fi
  grep -q "^fullscreen=0" "$portable/zelm.ini" && ok "settings beside the program" || failed "settings beside the program"
  [ -s "$portable/savedata.dat" ] && ok "the save beside the program" || failed "the save beside the program"
  ;;

verify_fixtures)
  fixtures=$src/tests/fixtures/replays
  same_verify fixtures "$fixtures" $(cd "$fixtures" && ls *.rpy)
  ;;

verify_bots)
  # 100 games of the native bot, of many lengths, a third by a player who has seen ending 1.
  bots=$work/bots && mkdir -p "$bots"
  for k in $(seq 1 100); do
    "$native/game/zelm-replay" play --seed $((7919 * k)) --turns $((31 + (k * 37) % 200)) --out "$bots/g$k.rpy" \
      $([ $((k % 3)) = 0 ] && echo --ending-one-seen) >/dev/null || status=1
  done
  same_verify bots "$bots" $(cd "$bots" && ls | sort -V)
  ;;

installer)
  # Silently, for the user or for every user: the game's files, shortcut and
  # file type are there (under HKCU or HKLM), and the uninstaller takes them
  # away and leaves the player's (a save in %APPDATA%\Zelm). The uninstaller
  # runs a copy of itself from the temporary folder and returns at once: its
  # last step, the uninstall entry's removal, is awaited.
  mode=$1
  check() { if eval "$2"; then echo "ok installer $mode: $1"; else echo "FAILED installer $mode: $1"; status=1; fi; }
  user_dir() { winepath -u "$(limited 60 wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
  roaming=$(user_dir APPDATA)
  if [ "$mode" = CurrentUser ]; then
    key=HKCU menu="$roaming/Microsoft/Windows/Start Menu" under="$WINEPREFIX/drive_c/users"
  else
    key=HKLM menu="$(user_dir ProgramData)/Microsoft/Windows/Start Menu" under="$WINEPREFIX/drive_c/Program Files"
  fi
  limited 120 wine "$out/Zelm-$version-setup.exe" /S /"$mode" || failed "the installer ended with status $?"
  installed=$(dirname "$(find "$under" -path '*Zelm/zelm.exe' | head -1)")
  check "installed into $(winepath -w "$installed" 2>/dev/null)" '[ -f "$installed/zelm.exe" ] && [ -f "$installed/font/sans-ja.ttf" ] && [ -d "$installed/grp" ] && [ ! -f "$installed/zelm.portable" ]'
  check "Start-menu entry" '[ -n "$(find "$menu" -name Zelm.lnk)" ]'
  check ".rpy opened by Zelm" 'limited 60 wine reg query "$key\\Software\\Classes\\Zelm.Replay\\shell\\open\\command" 2>/dev/null | grep -q zelm.exe'
  check ".rpy icon" 'limited 60 wine reg query "$key\\Software\\Classes\\Zelm.Replay\\DefaultIcon" 2>/dev/null | grep -q "zelm.exe\",1"'
  rm -rf "$roaming/Zelm"
  check "the installed program starts to its title" 'to_title "$work/installed-$mode" wine "$installed/zelm.exe"'
  check "its settings in %APPDATA%\\Zelm" 'grep -q "^fullscreen=0" "$roaming/Zelm/zelm.ini"'
  mkdir -p "$roaming/Zelm" && echo kept >"$roaming/Zelm/save.dat"
  limited 120 wine "$installed/uninstall.exe" /S /"$mode" || failed "the uninstaller ended with status $?"
  entry="$key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zelm"
  for _ in $(seq 120); do limited 60 wine reg query "$entry" >/dev/null 2>&1 || break; sleep 0.5; done
  check "uninstalled" '[ ! -e "$installed" ] && [ -z "$(find "$menu" -name Zelm.lnk)" ]'
  check "file type removed" '! limited 60 wine reg query "$key\\Software\\Classes\\Zelm.Replay" >/dev/null 2>&1'
  check "the player's files kept" '[ "$(cat "$roaming/Zelm/save.dat")" = kept ]'
  rm -rf "$roaming/Zelm"
  ;;

unit)
  program=$out/$1
  # From its own folder, as natively; the filter leaves out what needs POSIX (see CMakeLists.txt).
  (cd "$(dirname "$program")" && limited 300 wine "$program" --gtest_color=no --gtest_filter="$2") \
    >"$work/unit.log" 2>&1 || status=1
  grep -E '^\[ +(FAILED|PASSED|SKIPPED) +\]|Failure|Skipped|Expected|Which is|^  Actual' "$work/unit.log" || true
  grep -q '^\[  PASSED  \]' "$work/unit.log" || status=1
  ;;

*)
  echo "unknown case $case_name"; exit 2
  ;;
esac
step "$case_name${1:+ $1}"
exit $status

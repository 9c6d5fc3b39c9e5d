#!/usr/bin/env bash
# Runs the Windows build's checks under Wine, in a Wine prefix of the build's
# own and an Xvfb of its own (both ended at the end):
#   - the Win32 services' tests (win_services_tests.exe), from a folder with
#     Japanese characters in its name, with the code page 932 table that the
#     native build's iconv conversion writes (cp932_cases);
#   - the library check (zelm-sdl-check.exe): window, PNG, TTF text, MP3 and
#     MIDI tunes, zlib, OpenSSL; its picture is kept as wine-check/sdl-check.png;
#   - the game from the portable folder (unzipped under a Japanese name) to its
#     title, matched against the native game's title; zelm-replay.exe verify
#     of the fixtures against the native tool's lines;
#   - the installer, for the user and for every user, the installed game
#     started to its title, the uninstaller.
#
#   tools/windows/wine-check.sh NATIVE_BUILD WINDOWS_BUILD
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
work=$out/wine-check
rm -rf "$work" && mkdir -p "$work"
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
step() { echo "wine-check: $1 $(( SECONDS - step_start )) s"; step_start=$SECONDS; }
step_start=$SECONDS

Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
[ -d "$WINEPREFIX/drive_c" ] || wineboot -i >"$work/wineboot.log" 2>&1
step "prefix (display $DISPLAY)"

# --- the services ---------------------------------------------------------------
# Wine takes the user's languages and its file names' encoding from the Unix
# locale: a Japanese UTF-8 one of the build's own (LOCPATH), so the machine's
# locales stay as they are.
if [ ! -d "$out/locale/ja_JP.UTF-8" ]; then
  mkdir -p "$out/locale" && localedef -i ja_JP -f UTF-8 "$out/locale/ja_JP.UTF-8"
fi
export LOCPATH=$out/locale
unset LC_ALL LC_MESSAGES LANGUAGE
"$native/tests/windows/cp932_cases" "$src"/assets/script/*.txt "$src"/po/*.po >"$work/cp932-cases.txt"
folder="$work/ゼルム テスト"
mkdir -p "$folder"
cp "$out/tools/windows/win_services_tests.exe" "$folder/"
status=0
LANG=ja_JP.UTF-8 ZELM_CP932_CASES="$(winepath -w "$work/cp932-cases.txt")" ZELM_EXPECT_FOLDER_END="ゼルム テスト" \
  ZELM_EXPECT_UI_LANGUAGE=ja-JP ZELM_EXPECT_LAST_WORD="リプレイ 1.rpy" \
  wine "$folder/win_services_tests.exe" --gtest_color=no "リプレイ 1.rpy" 2>&1 | tee "$work/services.log" |
  grep -E '^\[ +(OK|FAILED|PASSED) +\]|Failure|Expected|Which is|differ|^  [A-Za-z]' || true
grep -q '^\[  PASSED  \]' "$work/services.log" && ! grep -q '^\[  FAILED  \]' "$work/services.log" || status=1
step services

# The rest in a UTF-8 locale too, for the Japanese folder names.
unset LOCPATH
export LANG=C.UTF-8
# --- the libraries ----------------------------------------------------------------
game=$native/game
tune=$(ls "$game/bgm/"*.mp3 | head -1)
midi=$(ls "$game/bgm/"*.mid | head -1)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(winepath -w "$work/sdl-check.raw")" \
  wine "$out/tools/windows/zelm-sdl-check.exe" "$(winepath -w "$game/grp/icon.dat")" \
  "$(winepath -w /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf)" "$(winepath -w "$tune")" \
  "$(winepath -w "$midi")" --shot "$(winepath -w "$work/sdl-check.png")" \
  --report "$(winepath -w "$work/sdl-check.txt")" >/dev/null 2>&1 || status=1
cat "$work/sdl-check.txt" 2>/dev/null || { echo "wine-check: the library check wrote no report"; status=1; }
# The tune reached the (disk) sound device: 16-bit samples, not all silent.
python3 - "$work/sdl-check.raw" <<'PY' || status=1
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
peak = max(map(abs, samples), default=0)
print("%s sound %d samples, peak %d" % ("ok" if peak > 1000 else "FAILED", len(samples), peak))
sys.exit(0 if peak > 1000 else 1)
PY
step libraries

# --- the game ---------------------------------------------------------------------
# The game's first start as a player sees it: the fullscreen question (answered
# No), how to play (closed with a click), the title; its window is kept, and
# Escape ends the game. Each screen is awaited by the picture changing.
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
to_title() {  # picture prefix, then the program and its words; sets started_seconds
  local prefix=$1 window t0=$SECONDS; shift
  SDL_AUDIODRIVER=dummy "$@" >"$prefix.log" 2>&1 &
  local game=$!
  # The question is a window of its own, before the game's.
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

# The native game first, from a copy of its folder, for the title to match.
rm -rf "$work/native-game" && cp -r "$native/game" "$work/native-game"
rm -f "$work/native-game/zelm.ini" "$work/native-game/savedata.dat"
to_title "$work/native" "$work/native-game/zelm" || status=1

# The portable folder unzipped under a Japanese name and started as a player
# would (no arguments: everything beside the program).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
portable="$work/ポータブル 版"
mkdir -p "$portable"
(cd "$portable" && unzip -q "$out/Zelm-$version-windows.zip")
if to_title "$work/portable" wine "$portable/Zelm-$version/zelm.exe"; then
  echo "ok portable folder: the title after ${started_seconds} s (two answers included), the game ended by Escape"
else
  echo "FAILED portable folder"; status=1
fi
# The same title as the native game's, but for its animation: the rows of
# blocks scroll (left out: the middle band only) and the two characters bob
# by a pixel (a few thousand pixels of the band's 217600).
convert "$work/native-title.png" -crop 640x340+0+70 +repage "$work/native-title-band.png" 2>/dev/null || true
convert "$work/portable-title.png" -crop 640x340+0+70 +repage "$work/portable-title-band.png" 2>/dev/null || true
differ=$(changed "$work/native-title-band.png" "$work/portable-title-band.png" 2>/dev/null || true)
if [ -n "$differ" ] && [ "$differ" -lt 12000 ] 2>/dev/null; then
  echo "ok title under Wine as natively: $differ pixels differ (portable-title.png, native-title.png)"
else
  echo "FAILED title under Wine differs from the native one: ${differ:-?} pixels"; status=1
fi
check_portable() { if eval "$2"; then echo "ok portable folder: $1"; else echo "FAILED portable folder: $1"; status=1; fi; }
check_portable "settings beside the program" 'grep -q "^fullscreen=0" "$portable/Zelm-$version/zelm.ini"'
check_portable "the save beside the program" '[ -s "$portable/Zelm-$version/savedata.dat" ]'

# --- the replay tool --------------------------------------------------------------------
# The fixtures verified by the Windows tool give the native tool's lines (the
# console's line ends aside).
fixtures=$src/tests/fixtures/replays
(cd "$fixtures" && "$native/game/zelm-replay" verify -j 2 *.rpy) >"$work/verify-native.txt" || status=1
(cd "$fixtures" && wine "$portable/Zelm-$version/zelm-replay.exe" verify -j 2 *.rpy) | tr -d '\r' >"$work/verify-windows.txt" || status=1
if [ -s "$work/verify-native.txt" ] && cmp -s "$work/verify-native.txt" "$work/verify-windows.txt"; then
  echo "ok zelm-replay.exe verify: the same $(wc -l <"$work/verify-native.txt") lines as natively"
else
  echo "FAILED zelm-replay.exe verify differs:"; diff "$work/verify-native.txt" "$work/verify-windows.txt" | head; status=1
fi
# And 100 games of the native bot, of many lengths, a third by a player who
# has seen ending 1.
bots=$work/bots && mkdir -p "$bots"
for k in $(seq 1 100); do
  "$native/game/zelm-replay" play --seed $((7919 * k)) --turns $((31 + (k * 37) % 200)) --out "$bots/g$k.rpy" \
    $([ $((k % 3)) = 0 ] && echo --ending-one-seen) >/dev/null || status=1
done
names=$(cd "$bots" && ls | sort -V)
(cd "$bots" && "$native/game/zelm-replay" verify -j 4 $names) >"$work/bots-native.txt" || status=1
(cd "$bots" && wine "$portable/Zelm-$version/zelm-replay.exe" verify -j 4 $names) | tr -d '\r' >"$work/bots-windows.txt" || status=1
if [ "$(wc -l <"$work/bots-native.txt")" = 100 ] && cmp -s "$work/bots-native.txt" "$work/bots-windows.txt"; then
  echo "ok zelm-replay.exe verify: the same lines as natively for 100 bot games"
else
  echo "FAILED zelm-replay.exe verify of the bot games differs:"; diff "$work/bots-native.txt" "$work/bots-windows.txt" | head; status=1
fi
step game

# --- the packages -----------------------------------------------------------------
# The installer, silently, for the user and then for every user: the game's
# files, shortcut and file type are there (under HKCU or HKLM), and the
# uninstaller takes them away and leaves the player's (a save in
# %APPDATA%\Zelm). The uninstaller runs a copy of itself from the temporary
# folder: wineserver -w waits for it.
check() { if eval "$2"; then echo "ok installer $mode: $1"; else echo "FAILED installer $mode: $1"; status=1; fi; }
user_dir() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
roaming=$(user_dir APPDATA)
for mode in CurrentUser AllUsers; do
  if [ $mode = CurrentUser ]; then
    key=HKCU menu="$roaming/Microsoft/Windows/Start Menu" under="$WINEPREFIX/drive_c/users"
  else
    key=HKLM menu="$(user_dir ProgramData)/Microsoft/Windows/Start Menu" under="$WINEPREFIX/drive_c/Program Files"
  fi
  wine "$out/Zelm-$version-setup.exe" /S /$mode; wineserver -w
  installed=$(dirname "$(find "$under" -path '*Zelm/zelm.exe' | head -1)")
  check "installed into $(winepath -w "$installed" 2>/dev/null)" '[ -f "$installed/zelm.exe" ] && [ -f "$installed/font/sans-ja.ttf" ] && [ -d "$installed/grp" ] && [ ! -f "$installed/zelm.portable" ]'
  check "Start-menu entry" '[ -n "$(find "$menu" -name Zelm.lnk)" ]'
  check ".rpy opened by Zelm" 'wine reg query "$key\\Software\\Classes\\Zelm.Replay\\shell\\open\\command" 2>/dev/null | grep -q zelm.exe'
  check ".rpy icon" 'wine reg query "$key\\Software\\Classes\\Zelm.Replay\\DefaultIcon" 2>/dev/null | grep -q "zelm.exe\",1"'
  rm -rf "$roaming/Zelm"
  check "the installed program starts to its title" 'to_title "$work/installed-$mode" wine "$installed/zelm.exe"'
  check "its settings in %APPDATA%\\Zelm" 'grep -q "^fullscreen=0" "$roaming/Zelm/zelm.ini"'
  mkdir -p "$roaming/Zelm" && echo kept >"$roaming/Zelm/save.dat"
  wine "$installed/uninstall.exe" /S /$mode; wineserver -w
  check "uninstalled" '[ ! -e "$installed" ] && [ -z "$(find "$menu" -name Zelm.lnk)" ]'
  check "file type removed" '! wine reg query "$key\\Software\\Classes\\Zelm.Replay" >/dev/null 2>&1'
  check "the player's files kept" '[ "$(cat "$roaming/Zelm/save.dat")" = kept ]'
  rm -rf "$roaming/Zelm"
done
step packages
exit $status

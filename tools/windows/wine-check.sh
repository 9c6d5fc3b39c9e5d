#!/usr/bin/env bash
# Runs the Windows build's checks under Wine, in a Wine prefix of the build's
# own and an Xvfb of its own (both ended at the end):
#   - the Win32 services' tests (win_services_tests.exe), from a folder with
#     Japanese characters in its name, with the code page 932 table that the
#     native build's iconv conversion writes (cp932_cases);
#   - the library check (zelm-sdl-check.exe): window, PNG, TTF text, MP3 and
#     MIDI tunes, zlib, OpenSSL; its picture is kept as wine-check/sdl-check.png.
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

# --- the packages -----------------------------------------------------------------
# The portable folder unzipped under a Japanese name and started as a player
# would (no arguments: everything beside the program).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
portable="$work/ポータブル 版"
mkdir -p "$portable"
(cd "$portable" && unzip -q "$out/Zelm-$version-windows.zip")
# Its window as the X server shows it, kept as wine-check/portable-window.png,
# once the program has drawn 30 frames (it writes its own picture then).
SDL_AUDIODRIVER=dummy wine "$portable/Zelm-$version/zelm.exe" --report "$(winepath -w "$work/portable.txt")" \
  --shot "$(winepath -w "$work/portable-shot.png")" --frames 600 >/dev/null 2>&1 &
game=$!
for _ in $(seq 400); do [ -s "$work/portable-shot.png" ] && break; sleep 0.05; done
import -window root "$work/portable-window.png" 2>/dev/null || true
wait $game || status=1
failed=$(grep -vc '^ok ' "$work/portable.txt" 2>/dev/null || true)
[ -s "$work/portable.txt" ] && [ "$failed" = 0 ] && echo "ok portable folder: $(grep -c '^ok ' "$work/portable.txt") checks" ||
  { echo "FAILED portable folder"; cat "$work/portable.txt" 2>/dev/null; status=1; }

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
  rm -f "$work/installed.txt"
  wine "$out/Zelm-$version-setup.exe" /S /$mode; wineserver -w
  installed=$(dirname "$(find "$under" -path '*Zelm/zelm.exe' | head -1)")
  check "installed into $(winepath -w "$installed" 2>/dev/null)" '[ -f "$installed/zelm.exe" ] && [ -f "$installed/font/sans-ja.ttf" ] && [ -d "$installed/grp" ] && [ ! -f "$installed/zelm.portable" ]'
  check "Start-menu entry" '[ -n "$(find "$menu" -name Zelm.lnk)" ]'
  check ".rpy opened by Zelm" 'wine reg query "$key\\Software\\Classes\\Zelm.Replay\\shell\\open\\command" 2>/dev/null | grep -q zelm.exe'
  check ".rpy icon" 'wine reg query "$key\\Software\\Classes\\Zelm.Replay\\DefaultIcon" 2>/dev/null | grep -q "zelm.exe\",1"'
  SDL_AUDIODRIVER=dummy wine "$installed/zelm.exe" --report "$(winepath -w "$work/installed.txt")" >/dev/null 2>&1 || true
  check "the installed program starts" '! grep -qv "^ok " "$work/installed.txt" && [ -s "$work/installed.txt" ]'
  mkdir -p "$roaming/Zelm" && echo kept >"$roaming/Zelm/save.dat"
  wine "$installed/uninstall.exe" /S /$mode; wineserver -w
  check "uninstalled" '[ ! -e "$installed" ] && [ -z "$(find "$menu" -name Zelm.lnk)" ]'
  check "file type removed" '! wine reg query "$key\\Software\\Classes\\Zelm.Replay" >/dev/null 2>&1'
  check "the player's files kept" '[ "$(cat "$roaming/Zelm/save.dat")" = kept ]'
  rm -rf "$roaming/Zelm"
done
step packages
exit $status

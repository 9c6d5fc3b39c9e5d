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

unset LOCPATH LANG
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
exit $status

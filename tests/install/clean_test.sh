#!/bin/sh
# make clean on a scratch build folder: the player's save, replays and settings
# in its game folder stay; the program, the data and the rest of the build go.
set -eu
source=$1
work=$(mktemp -d /tmp/zelm-clean-XXXXXX)
trap 'rm -rf "$work"' EXIT
b=$work/build
# Every folder make clean removes is a scratch one here (OTHER_BUILDS replaces
# the whole list): the real sanitizer and browser builds may be in use beside
# this test.
mkdir -p "$b/game/grp" "$b/game/Replay" "$b/CMakeFiles" "$work/asan" "$work/tsan" "$work/web"
for f in game/zelm game/zelm.portable game/grp/a.dat game/savedata.dat game/zelm.ini game/zelm.log \
         game/Replay/zelm1.rpy CMakeCache.txt; do
  echo x >"$b/$f"
done
make --no-print-directory -C "$source" clean BUILD="$b" OTHER_BUILDS="$work/asan $work/tsan $work/web" >/dev/null
left=$(cd "$b" && find . | sort | tr '\n' ' ')
expected=". ./game ./game/Replay ./game/Replay/zelm1.rpy ./game/savedata.dat ./game/zelm.ini "
[ "$left" = "$expected" ] || { echo "FAILED: left after make clean: $left"; exit 1; }
[ ! -e "$work/asan" ] && [ ! -e "$work/tsan" ] && [ ! -e "$work/web" ] || { echo "FAILED: another build folder stayed"; exit 1; }
# Nothing of the player's: the whole build folder goes.
rm -rf "$b/game/Replay" "$b/game/savedata.dat" "$b/game/zelm.ini"
make --no-print-directory -C "$source" clean BUILD="$b" OTHER_BUILDS="$work/asan $work/tsan $work/web" >/dev/null
[ ! -e "$b" ] || { echo "FAILED: an empty build folder stayed"; exit 1; }
echo passed

#!/usr/bin/env bash
# make windows's checks under Wine: the native build's CTest tests labelled
# windows (tests/windows/CMakeLists.txt), which make test runs too. They share
# a Wine prefix in the native build (tests/windows/wine/prefix) and an X server
# of their own, both ended at the end; what each writes is in
# tests/windows/wine/work/.
#
#   tools/windows/wine-check.sh NATIVE_BUILD WINDOWS_BUILD
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
start=$SECONDS
cmake -S "$src" -B "$native" -DZELM_WINDOWS_DIR="$out" >/dev/null
cmake --build "$native" -j"${JOBS:-4}" --target zelm zelm-replay cp932_cases close_window grab_area >/dev/null
ctest --test-dir "$native" -L '^windows$' --output-on-failure -j4 --timeout 600
echo "wine-check: $(( SECONDS - start )) s"

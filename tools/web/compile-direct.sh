#!/bin/bash
# A compiler launcher for the libraries' builds (CMake's
# CMAKE_<LANG>_COMPILER_LAUNCHER): runs an `emcc -c` or `em++ -c` as the clang
# command emcc itself would run: its clang (ZELM_EMCC_CC, ZELM_EMCC_CXX) with
# the flags `emcc --cflags` printed (ZELM_EMCC_CFLAGS). The same object file,
# without emcc's Python start, which costs most of a small compile.
#
#   compile-direct.sh EMCC_OR_EMXX ARGS...
#
# Anything that emcc would turn into other clang flags (a setting, -Os, -g1,
# exceptions, threads, sanitizers, LTO, PIC, target features, its own
# warnings, assembly, no -c) goes to emcc as it came.
compiler=$1
shift
[ -n "${ZELM_EMCC_CFLAGS:-}" ] && [ -z "${EMCC_CFLAGS:-}" ] || exec "$compiler" "$@"
cflags=" $ZELM_EMCC_CFLAGS "
direct=no
args=()
for a in "$@"; do
  case $a in
    -c) direct=yes ;;
    # emcc's own warning, which it takes off the line: so do we.
    -Wno-warn-absolute-paths | -Wwarn-absolute-paths) continue ;;
    # As emcc: the line's visibility instead of its default.
    -fvisibility=*) cflags=${cflags/ -fvisibility=default / } ;;
    -s | -s[A-Z]* | --* | -O[sz] | -g?* | -jsD* | -shared | -r | -pthread | -fexceptions | -fwasm-exceptions | \
      -fsanitize* | -flto* | -fPIC | -fpic | -m* | -nostdinc* | -E | -M | -MM | -x* | -emit-llvm | -Wl,* | -l* | \
      -L* | -W*absolute-paths | -W*almost-asm | -W*experimental | -W*invalid-input | -W*legacy-settings | \
      -W*linkflags | -W*emcc | -W*undefined | -W*version-check | -W*export-main | -W*map-unrecognized-libraries | \
      -W*pthreads-mem-growth | -W*transpile | *.s | *.S)
      exec "$compiler" "$@" ;;
  esac
  args+=("$a")
done
[ "$direct" = yes ] || exec "$compiler" "$@"
case $compiler in
  *em++) clang=$ZELM_EMCC_CXX ;;
  *) clang=$ZELM_EMCC_CC ;;
esac
set -f # the flags are split at spaces and never globbed
# shellcheck disable=SC2086
exec "$clang" $cflags "${args[@]}"

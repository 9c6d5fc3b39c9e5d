#!/usr/bin/env bash
# The Wine tests' fixture: a Wine prefix in the build folder and an X server of
# their own, on a free display, shared by the tests between the two calls.
#
#   wine_fixture.sh start STATE   the prefix (STATE/prefix, made once), Xvfb, a wineserver
#                                 kept running; STATE/env holds what the tests source
#   wine_fixture.sh stop STATE    ends the wineserver and the X server
set -euo pipefail

state=$(mkdir -p "$2" && cd "$2" && pwd)
export WINEPREFIX=$state/prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer prompts: nothing here needs them. No debugger
# either: a program that crashes ends, and its test fails, rather than wait.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

stop() {
  timeout 30 wineserver -k 2>/dev/null || true
  if [ -s "$state/xvfb.pid" ]; then
    pid=$(cat "$state/xvfb.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$state/xvfb.pid"
  fi
  rm -f "$state/env"
}

case $1 in
start)
  stop
  # A start that fails ends what it started: no cleanup may follow it.
  trap 'status=$?; [ $status -eq 0 ] || stop; exit $status' EXIT
  t0=$SECONDS
  # Its own session, its output in a file: ctest waits for nothing it holds.
  rm -f "$state/display"
  setsid Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$state/display" >"$state/xvfb.log" 2>&1 </dev/null &
  echo $! >"$state/xvfb.pid"
  for _ in $(seq 200); do [ -s "$state/display" ] && break; sleep 0.1; done
  [ -s "$state/display" ] || { echo "Xvfb gave no display"; cat "$state/xvfb.log"; exit 1; }
  export DISPLAY=:$(cat "$state/display")
  # One wineserver for every test, kept until stop: not one started (and
  # waited for) by each.
  mkdir -p "$WINEPREFIX"
  timeout -k 10 60 wineserver -p </dev/null >"$state/wineserver.log" 2>&1 ||
    { echo "wineserver did not start"; cat "$state/wineserver.log"; exit 1; }
  if [ ! -d "$WINEPREFIX/drive_c" ]; then
    timeout -k 10 300 wineboot -i >"$state/wineboot.log" 2>&1 || { echo "wineboot failed"; tail "$state/wineboot.log"; exit 1; }
  fi
  # Wine's own services (started by the first program) stay with the
  # wineserver and keep the descriptors they were born with: started here,
  # writing to a file, they hold no test's output open.
  timeout -k 10 120 wine cmd /c exit </dev/null >"$state/services.log" 2>&1 ||
    { echo "wine did not start"; tail "$state/services.log"; exit 1; }
  # Wine reads the command line and the user's languages in the Unix locale's
  # encoding, and takes C.UTF-8 for ASCII: a Japanese UTF-8 locale of the
  # tests' own (LOCPATH), so the machine's locales stay as they are.
  if [ ! -d "$state/locale/ja_JP.UTF-8" ]; then
    mkdir -p "$state/locale" && localedef -i ja_JP -f UTF-8 "$state/locale/ja_JP.UTF-8" || true
  fi
  [ -d "$state/locale/ja_JP.UTF-8" ] || { echo "localedef made no ja_JP.UTF-8"; exit 1; }
  cat >"$state/env" <<ENV
export DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX WINEDEBUG=$WINEDEBUG WINEARCH=$WINEARCH
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES"
export ZELM_WINE_LOCPATH=$state/locale
ENV
  echo "wine: prefix $WINEPREFIX, display $DISPLAY, $(( SECONDS - t0 )) s"
  ;;
stop)
  stop
  echo "wine: ended"
  ;;
*)
  echo "usage: $0 start|stop STATE" >&2; exit 2
  ;;
esac

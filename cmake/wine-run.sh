#!/usr/bin/env bash
# Runs a Windows program under wine in the given prefix: wine-run.sh PREFIX PROGRAM [ARGS...]
# `wine-run.sh PREFIX --init` only makes sure the prefix exists. The prefix is
# created on first use; parallel first uses wait for each other.
set -euo pipefail
prefix="$1"
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko installers, no desktop menu entries: nothing leaves the prefix.
# KOMBA_WINE_DLLOVERRIDES adds a caller's own (tests that need one sound driver).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${KOMBA_WINE_DLLOVERRIDES:+;$KOMBA_WINE_DLLOVERRIDES}"
# No display: the tests draw on Qt's offscreen platform. KOMBA_WINE_DISPLAY=1 keeps the
# caller's (the screenshots and the bench, under xvfb-run).
if [ "${KOMBA_WINE_DISPLAY:-0}" != 1 ]; then
  unset DISPLAY
fi
mkdir -p "$prefix"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # The wine server and its service processes outlive a program by a few
  # seconds. Started here, they hold no output of the caller (a build step or a
  # test, which would wait for them); a running server is reused as it is.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
) 9>"$prefix.lock"
if [ "${1:-}" = "--init" ]; then
  exit 0
fi
exec wine "$@"

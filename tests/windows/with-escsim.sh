#!/usr/bin/env bash
# Runs a command while escsim serves COM<N> of a wine prefix:
#   with-escsim.sh ESCSIM PREFIX N WINE-RUN PREFIX PROGRAM [ARGS...]
# The command sees the port's name in KOMBA_TEST_COM; the registry maps the
# bridge 0xFE10/0x7E01 with serial number KOMBA_TEST_SERIAL to it. escsim leaves
# 217 unanswered and cuts the 218 reply to 3 bytes, for the read deadline tests.
set -euo pipefail
escsim="$1"
prefix="$2"
number="$3"
shift 3
"$1" "$prefix" --init
link="$prefix/dosdevices/com$number"
"$escsim" --link "$link" --no-reply 217 --short-reply 218:3 >/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -L "$link" ] && break
  sleep 0.05
done
[ -L "$link" ] || { echo "escsim did not serve $link" >&2; exit 1; }
# The registry names the port for a bridge, as the bridge's driver would.
key="HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_fe10&Pid_7e01\\PTY$number\\Device Parameters"
"$1" "$prefix" reg add "$key" /v PortName /d "COM$number" /f >/dev/null
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true
  "$1" "$prefix" reg delete "${key%\\PTY*}" /f >/dev/null 2>&1 || true' EXIT
KOMBA_TEST_COM="COM$number" KOMBA_TEST_SERIAL="PTY$number" "$@"

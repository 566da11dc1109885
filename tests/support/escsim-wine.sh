#!/usr/bin/env bash
# Serves escsim as a COM port of a wine prefix for a Windows program running under
# that wine: wine starts a Linux program for it but hands back nothing to wait on
# or to end it with, so the two talk through files in the folder CONTROL:
#   port     written here: "COM<n>" once escsim serves it, "-" when it did not start
#   stop     made by the program: end escsim now
#   status   written here: escsim's exit status once it has ended
#   escsim-wine.sh CONTROL PREFIX ESCSIM [ARGS...]
# A program that ends without a word leaves escsim running until its CONTROL folder
# is gone or an hour has passed.
set -u
ctl="$1"
prefix="$2"
shift 2
# Nothing of the caller's output is held: a test runner waits for it to close.
exec </dev/null >"$ctl/launcher.log" 2>&1

publish() { printf '%s\n' "$2" >"$ctl/$1.tmp" && mv -f "$ctl/$1.tmp" "$ctl/$1"; }

mkdir -p "$prefix/dosdevices"
# COM40 to COM99, each held by a lock for as long as its escsim runs (the lock's
# descriptor goes with escsim), so parallel tests never share one.
for n in $(seq 40 99); do
  exec 9>"$prefix/komba-com$n.lock"
  flock -n 9 || continue
  link="$prefix/dosdevices/com$n"
  "$@" --link "$link" >"$ctl/out" 2>"$ctl/err" &
  sim=$!
  exec 9>&-
  # Its first line comes once the port's link is in place.
  for _ in $(seq 400); do
    [ -s "$ctl/out" ] && break
    kill -0 "$sim" 2>/dev/null || break
    sleep 0.025
  done
  if [ -s "$ctl/out" ]; then publish port "COM$n"; else publish port -; fi
  (
    deadline=$((SECONDS + 3600))
    while [ ! -e "$ctl/stop" ] && [ -d "$ctl" ] && [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.05
    done
    kill -TERM "$sim" 2>/dev/null
  ) &
  watcher=$!
  wait "$sim"
  status=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  [ -d "$ctl" ] && publish status "$status"
  exit 0
done
echo "no free COM port among COM40 to COM99" >"$ctl/err"
publish port -

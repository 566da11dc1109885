#!/usr/bin/env bash
# komba.exe under wine against escsim through a COM port, side by side with the
# Linux komba against its own escsim with the same profile: read, send and flash
# must print the same and leave the simulated ESCs in the same state.
#   komba-e2e.sh WINE-RUN PREFIX KOMBA.EXE HOST-BUILD WORKDIR [SHEETS]
# SHEETS is 1 when komba.exe was built with setup sheets (a Qt with its PDF writer).
set -uo pipefail
run="$1"
prefix="$2"
exe="$3"
host="$4"
work="$5"
sheets="${6:-0}"
escsim="$host/sim/escsim"
mkspg="$host/sim/mkspg"
komba="$host/komba"
com=14

"$run" "$prefix" --init || exit 1
rm -rf "$work"
mkdir -p "$work"
failures=0
sims=()
trap 'for p in "${sims[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done' EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# start SIDE PROFILE-TEXT: escsim for one side; its port is a link the side opens.
start() {
  local side="$1" link
  printf '%b' "$2" >"$work/$side.profile"
  if [ "$side" = win ]; then link="$prefix/dosdevices/com$com"; else link="$work/lin.tty"; fi
  "$escsim" --profile "$work/$side.profile" --state "$work/$side.state" --link "$link" \
    >/dev/null &
  sims+=($!)
  for _ in $(seq 100); do
    [ -L "$link" ] && return 0
    sleep 0.05
  done
  fail "escsim did not start for $side"
  return 1
}

stop() {
  for p in "${sims[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  sims=()
}

# both NAME ARGS...: the same komba command on both sides; output and exit status compared.
both() {
  local name="$1"
  shift
  "$komba" --port "$work/lin.tty" --assets "$work/lin-assets" "$@" \
    >"$work/$name.lin.out" 2>"$work/$name.lin.err"
  local lin=$?
  "$run" "$prefix" "$exe" --port "COM$com" --assets "Z:$work/win-assets" "$@" \
    >"$work/$name.win.raw" 2>"$work/$name.win.err"
  local win=$?
  # Text written on Windows ends its lines with CR LF.
  tr -d '\r' <"$work/$name.win.raw" >"$work/$name.win.out"
  tr -d '\r' <"$work/$name.win.err" >"$work/$name.win.errlf"
  if [ "$lin" -ne 0 ] || [ "$win" -ne 0 ]; then
    fail "$name: exit status linux $lin, windows $win"
    sed 's/^/  linux: /' "$work/$name.lin.err"
    sed 's/^/  windows: /' "$work/$name.win.errlf"
  fi
  if ! cmp -s "$work/$name.lin.out" "$work/$name.win.out"; then
    fail "$name: output differs"
    diff "$work/$name.lin.out" "$work/$name.win.out" | head -20
  fi
  if [ ! -s "$work/$name.lin.out" ] && [ "${EMPTY_OK:-0}" != 1 ]; then
    fail "$name: printed nothing"
  fi
  echo "ok so far: $name"
}

same_state() {
  sleep 0.2  # escsim saves its state right after the exchange that changed it
  if ! cmp -s "$work/lin.state" "$work/win.state"; then
    fail "$1: the simulated ESCs differ afterwards"
    diff "$work/lin.state" "$work/win.state" | head -20
  fi
}

mkdir -p "$work/lin-assets" "$work/win-assets"

# Read and send on the default ESC.
start lin "" && start win "" || exit 1
both read read --json
grep -q '"firmwareName"' "$work/read.win.out" || fail "read: no identification in the JSON"
EMPTY_OK=1 both send send --set ABS=3 --set 2=5 --rotation CW
same_state send
both read-after-send read --json
grep -q '"key": "ABS", "label": "Brake Strength", "option": 3' "$work/read-after-send.win.out" ||
  fail "send: the new brake strength was not read back"
stop

# Flash a generated image into a Solvanta R.
race='version = "Solvanta-R"\nproduct_id = 0xd8\n'
start lin "$race" && start win "$race" || exit 1
"$mkspg" --blocks 40 "$work/lin-assets/r-drift V31.spg" >/dev/null || fail "mkspg"
cp "$work/lin-assets/r-drift V31.spg" "$work/win-assets/"
EMPTY_OK=1 both flash --yes flash "Drift V31 - for Solvanta R"
grep -q "OK: Download Success" "$work/flash.win.errlf" || fail "flash: no success on Windows"
same_state flash
stop

# Setup sheets: a build without them says so plainly and writes nothing; a build
# with them writes a PDF of a setup saved from the simulated ESC.
start win "" || exit 1
"$run" "$prefix" "$exe" --port "COM$com" --data "Z:$work/win-data" setups save wet \
  >/dev/null 2>"$work/sheet-save.err" || fail "setups save: $(cat "$work/sheet-save.err")"
"$run" "$prefix" "$exe" --data "Z:$work/win-data" setups sheet wet "Z:$work/wet.pdf" \
  >/dev/null 2>"$work/sheet.err"
status=$?
if [ "$sheets" = 1 ]; then
  [ "$status" -eq 0 ] && head -c 5 "$work/wet.pdf" | grep -q '%PDF-' ||
    fail "setups sheet: no PDF ($(cat "$work/sheet.err"))"
else
  [ "$status" -eq 1 ] && grep -q "cannot write setup sheets" "$work/sheet.err" &&
    [ ! -e "$work/wet.pdf" ] || fail "setups sheet: not refused plainly ($(cat "$work/sheet.err"))"
fi
stop

if [ "$failures" -ne 0 ]; then
  echo "$failures end-to-end checks failed"
  exit 1
fi
echo "komba.exe and komba agree on read, send and flash"

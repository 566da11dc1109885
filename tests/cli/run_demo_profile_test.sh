#!/usr/bin/env bash
# scripts/run --demo-cli with a simulator profile given relative to the folder the
# script is started from, and given as it would be from inside the checkout. The
# script runs in a copy of the checkout whose setup, build and install steps are
# stand-ins that use the programs already built, so only its own logic is tested.
#   run_demo_profile_test.sh SOURCE_DIR ESCSIM KOMBA MKSPG
set -euo pipefail
src="$1"; escsim="$2"; komba="$3"; mkspg="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/build/sim" "$repo/sim/profiles" "$work/bin" "$work/elsewhere/mine"
cp "$src/scripts/run" "$repo/scripts/run"
cp "$src/sim/profiles/race.esc" "$repo/sim/profiles/race.esc"
printf '#!/bin/sh\nexit 0\n' >"$repo/scripts/setup"
printf '#!/bin/sh\nexit 0\n' >"$repo/scripts/build"
chmod +x "$repo/scripts/"*
ln -s "$escsim" "$repo/build/sim/escsim"
ln -s "$mkspg" "$repo/build/sim/mkspg"
# `cmake --install BUILD --prefix DIR` puts komba into DIR/bin.
cat >"$work/bin/cmake" <<STUB
#!/bin/sh
[ "\$1" = "--install" ] && [ "\$3" = "--prefix" ] || exit 1
mkdir -p "\$4/bin" && cp "$komba" "\$4/bin/komba"
STUB
chmod +x "$work/bin/cmake"
# A profile of its own, so that the run shows it was the one taken.
sed 's/^version = .*/version = "V9.9-test"/' "$src/sim/profiles/race.esc" >"$work/elsewhere/mine/own.esc"

failures=0
check() {  # NAME FOLDER PROFILE-ARGUMENT EXPECTED-STATUS EXPECTED-TEXT
  local name="$1" folder="$2" profile="$3" want_status="$4" want_text="$5" out status
  set +e
  out="$(cd "$folder" && PATH="$work/bin:$PATH" timeout 60 "$repo/scripts/run" --demo-cli "$profile" 2>&1)"
  status=$?
  set -e
  if [ "$status" -ne "$want_status" ] || ! grep -qF -- "$want_text" <<<"$out"; then
    echo "FAIL: $name: status $status (wanted $want_status), output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}
check "relative to the starting folder" "$work/elsewhere" "mine/own.esc" 0 "V9.9-test"
check "with dots" "$work/elsewhere/mine" "../mine/own.esc" 0 "V9.9-test"
check "absolute" "/" "$work/elsewhere/mine/own.esc" 0 "V9.9-test"
check "from inside the checkout" "$repo" "sim/profiles/race.esc" 0 "(profile race.esc)"
check "a profile that is not there" "$work/elsewhere" "mine/none.esc" 2 "no simulator profile $work/elsewhere/mine/none.esc"
exit $((failures > 0))

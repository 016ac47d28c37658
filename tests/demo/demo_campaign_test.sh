#!/usr/bin/env bash
# A campaign on the demo data as a new user runs it: the transceiver simulator on a pty, the
# setup list of one station sent with varnek-cli, the campaign received and saved. Every sensor
# of the list must come back with its resistive and total reading stored and shown.
# Usage: demo_campaign_test.sh VARNEK_DEMO VARNEK_CLI VARNEK_TRANSCEIVER_SIM
set -euo pipefail

make_demo=$1
varnek_cli=$2
transceiver_sim=$3
work=$(mktemp -d)
sim_pid=

cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in sim.err setup.err receive.out receive.err; do
    [ -s "$work/$f" ] && { echo "--- $f" >&2; cat "$work/$f" >&2; }
  done
  exit 1
}

demo=$work/demo
cli() { "$varnek_cli" --data-dir "$demo" "$@"; }
shown() { cli history "$1" --resistive | tail -n 1 | cut -d' ' -f1; }

"$make_demo" make "$demo" --seed 5 >/dev/null || fail "varnek-demo make"

"$transceiver_sim" --state "$demo/sim-state.json" --log "$work/sim.log" \
  >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
dev=
for _ in $(seq 200); do
  dev=$(head -n 1 "$work/sim.out" 2>/dev/null || true)
  [ -n "$dev" ] && break
  kill -0 "$sim_pid" 2>/dev/null || fail "the simulator stopped"
  sleep 0.05
done
[ -c "$dev" ] || fail "no pty from the simulator (got '$dev')"

station=Harwick
mapfile -t serials < <(cli sensors --csv | awk -F, -v s="$station" 'NR > 1 && $2 == s { print $1 }')
[ "${#serials[@]}" -eq 3 ] || fail "expected three sensors at $station, got ${#serials[@]}"
declare -A before
for s in "${serials[@]}"; do before[$s]=$(shown "$s"); done

cli setup --port "$dev" "${serials[@]}" >"$work/setup.out" 2>"$work/setup.err" || fail "setup"
[ "$(grep -c 'accepted' "$work/setup.out")" -eq 3 ] || fail "setup entries not all accepted"

cli receive --port "$dev" --save >"$work/receive.out" 2>"$work/receive.err" || fail "receive"
[ "$(wc -l <"$work/receive.out")" -eq 3 ] || fail "expected three received rows"
while IFS=$'\t' read -r id resistive total surges serial row; do
  [ "$resistive" = OK ] && [ "$total" = OK ] || fail "row $row ($id $serial): $resistive $total"
  case "$surges" in OK|NONE) ;; *) fail "row $row ($id $serial): surges $surges" ;; esac
  [[ $id == Har_* ]] || fail "row $row: station $id"
done <"$work/receive.out"
# The save question is the only message; anything else is a refused reading.
if grep -v 'Do you want to save the measured arrester' "$work/receive.err"; then fail "receive said more"; fi

for s in "${serials[@]}"; do
  after=$(shown "$s")
  [ "$after" -eq $((before[$s] + 1)) ] || fail "sensor $s shows $after readings, had ${before[$s]}"
done
if grep -q 'PROTOCOL ERROR' "$work/sim.log"; then fail "$(grep 'PROTOCOL ERROR' "$work/sim.log")"; fi
echo "demo campaign: ${#serials[@]} sensors set up, received and saved"

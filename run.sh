#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program.
#
# ./run.sh --demo [ARGS]: the same on demo data, without hardware. The data directory build/demo/
# is made when it has no database (delete it to start afresh), and the transceiver simulator
# stands in for the transceiver on a pseudo-terminal for as long as the program runs.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
if [ "${1:-}" != "--demo" ]; then
  exec ./build/varnek "$@"
fi
shift

demo=build/demo
if [ ! -f "$demo/lcmdata/arrester.DB" ]; then
  rm -rf "$demo"
  ./build/varnek-demo make "$demo"
fi

./build/varnek-transceiver-sim --state "$demo/sim-state.json" >"$demo/sim.out" 2>"$demo/sim.err" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT

# The simulator prints its device path as its first line.
device=
for _ in $(seq 200); do
  device=$(head -n 1 "$demo/sim.out" 2>/dev/null || true)
  [ -n "$device" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "run.sh: the transceiver simulator did not start:" >&2
    cat "$demo/sim.err" >&2
    exit 1
  fi
  sleep 0.05
done
if [ -z "$device" ]; then
  echo "run.sh: the transceiver simulator gave no device path" >&2
  exit 1
fi
echo "Demo data in $demo/, transceiver simulator on $device"
./build/varnek --data-dir "$demo" --port "$device" "$@"

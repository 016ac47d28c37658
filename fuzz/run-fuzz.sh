#!/usr/bin/env bash
# Runs fuzz targets of a fuzz build for a while each, two at a time.
#
#   fuzz/run-fuzz.sh BUILD_DIR SECONDS [TARGET...]      (default: every target in targets.txt)
#
# Corpora grow in BUILD_DIR/fuzz/corpus/<target> (seeded from tests/data by fuzz_seeds), crash
# inputs land in BUILD_DIR/fuzz/artifacts/<target>/, logs in BUILD_DIR/fuzz/logs/<target>.log.
# Prints one line per target with its executions and time; the exit status is 1 when any target
# found a crash or failed to run.
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
seconds=${2:?seconds}
shift 2
fuzzdir="$build/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then mapfile -t targets < "$fuzzdir/targets.txt"; fi
parallel=${VARNEK_FUZZ_PARALLEL:-2}

mkdir -p "$fuzzdir/seeds" "$fuzzdir/corpus" "$fuzzdir/artifacts" "$fuzzdir/logs"
rm -rf "$fuzzdir/seeds"
"$fuzzdir/fuzz_seeds" "$fuzzdir/seeds" || exit 1

# Qt and the engine keep some allocations until exit; leaks of the code under test would show as
# growing memory, which -rss_limit_mb catches.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

run_one() {
  local t=$1
  local corpus="$fuzzdir/corpus/$t" artifacts="$fuzzdir/artifacts/$t/" log="$fuzzdir/logs/$t.log"
  mkdir -p "$corpus" "$artifacts"
  local regression="$(dirname "$0")/../tests/data/fuzz/$t"
  local extra=()
  [ -d "$fuzzdir/seeds/$t" ] && extra+=("$fuzzdir/seeds/$t")
  [ -d "$regression" ] && extra+=("$regression")
  local start=$(date +%s)
  "$fuzzdir/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$corpus" "${extra[@]}" > "$log" 2>&1
  local rc=$? end=$(date +%s)
  local runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  local crashes=$(ls "$artifacts" 2>/dev/null | grep -cE '^(crash|timeout|oom|leak)-')
  printf '%-20s %7s s %10s executions  %s crash inputs  exit %s\n' "$t" "$((end - start))" "${runs:-?}" "$crashes" "$rc"
  return $rc
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status

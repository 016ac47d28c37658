#!/bin/bash
# Every benchmark runs once, briefly, on a small utility database: a benchmark that no longer
# starts or reports an error fails here, long before anyone needs its figures.
# Usage: smoke.sh BUILD_DIR VARNEK_DEMO
set -u
build=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$demo" utility "$work/utility" --sensors 30 --years 2 --surges 200 > "$work/demo.log" 2>&1; then
    echo "smoke: varnek-demo utility failed:"; cat "$work/demo.log"; exit 1
fi
export VARNEK_UTILITY_DIR="$work/utility" QT_QPA_PLATFORM=offscreen
failed=0
for bench in "$build"/*_bench; do
    [ -x "$bench" ] || continue
    name=$(basename "$bench")
    if ! timeout 600 "$bench" --benchmark_min_time=0.001 > "$work/$name.log" 2>&1 ||
        grep -q "ERROR OCCURRED" "$work/$name.log"; then
        echo "smoke: $name failed:"; grep -v "propagateSizeHints" "$work/$name.log" | tail -20
        failed=1
    else
        echo "smoke: $name ran"
    fi
done
exit $failed

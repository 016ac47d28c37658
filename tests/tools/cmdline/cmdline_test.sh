#!/usr/bin/env bash
# cmdline_test.sh BUILD_DIR: the shared command-line behaviour of the program and its tools.
set -uo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# No display at all: --help must not need one, and nothing may try to open one.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CACHE_HOME="$scratch/home/cache"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in varnek varnek-cli varnek-mfrdb varnek-demo varnek-screenshot varnek-transceiver-sim; do
  exe="$build/$tool"
  [ -x "$exe" ] || { fail "$tool not built"; continue; }
  for asked in --help -h; do
    (cd "$scratch" && "$exe" "$asked" >"$scratch/out" 2>"$scratch/err"); status=$?
    [ "$status" -eq 0 ] || fail "$tool $asked: status $status: $(cat "$scratch/err")"
    [ -s "$scratch/err" ] && fail "$tool $asked wrote to standard error: $(cat "$scratch/err")"
    grep -q "^Usage: " "$scratch/out" || fail "$tool $asked: no usage line"
    # The synopsis names the command itself, and no line is wider than a terminal.
    head -n 1 "$scratch/out" | grep -Eq "^Usage: ([^ ]*/)?$tool( |$)" || fail "$tool $asked: $(head -n 1 "$scratch/out")"
    awk 'length > 79 { bad = 1 } END { exit bad }' "$scratch/out" || fail "$tool $asked: a line over 79 columns"
  done
  "$exe" --version >"$scratch/out" 2>"$scratch/err"; status=$?
  [ "$status" -eq 0 ] || fail "$tool --version: status $status"
  grep -Eq "^$tool \\(VARNEK II\\) [0-9]+\\.[0-9]+\\.[0-9]+$" <(head -n 1 "$scratch/out") \
    || fail "$tool --version: $(head -n 1 "$scratch/out")"

  "$exe" --no-such-option >"$scratch/out" 2>"$scratch/err"; status=$?
  [ "$status" -eq 2 ] || fail "$tool --no-such-option: status $status"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$tool --no-such-option: not one line: $(cat "$scratch/err")"
  grep -q "^$tool: " "$scratch/err" || fail "$tool --no-such-option: $(cat "$scratch/err")"
  [ -s "$scratch/out" ] && fail "$tool --no-such-option wrote to standard output"
done

# Nothing above wrote a file anywhere, not even in the working directory (the screenshot tool used
# to take --help for its output folder).
[ -z "$(ls -A "$scratch" | grep -v -e '^out$' -e '^err$')" ] || fail "files left: $(ls -A "$scratch")"
[ "$failures" -eq 0 ] && echo "command lines ok"
exit $((failures > 0))

#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test (arguments go to ctest), then
# runs each fuzz target for a short smoke in build-fuzz/ (VARNEK_FUZZ_SMOKE=0 leaves it out;
# VARNEK_FUZZ_SECONDS sets its length, default 20 s a target).
#
#   ./test.sh --sanitize [ctest args]   builds everything into build-asan/ with the address and
#                                       undefined-behaviour sanitizers and runs ctest there instead
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1
export QT_QPA_PLATFORM=offscreen

if [ "${1:-}" = "--sanitize" ]; then
  shift
  flags="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
  if [ ! -f build-asan/build.ninja ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEK_BUILD_BENCH=OFF \
      "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
      "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" || exit 1
  fi
  # Qt and the test frameworks keep some allocations until exit; leaks are not what this run is for.
  # Set before the build: it runs the program to take the manual's window pictures.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  cmake --build build-asan --parallel "$(nproc)" || exit 1
  cd build-asan
  ctest --output-on-failure --parallel "$(nproc)" "$@"
  exit $?
fi

./scripts/build.sh || exit 1
(cd build && ctest --output-on-failure --parallel "$(nproc)" "$@")
status=$?

if [ "${VARNEK_FUZZ_SMOKE:-1}" != "0" ]; then
  echo "== fuzz smoke (build-fuzz)"
  if [ ! -f build-fuzz/build.ninja ]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEK_FUZZ=ON \
      -DVARNEK_BUILD_TESTS=OFF -DVARNEK_BUILD_BENCH=OFF > /dev/null || exit 1
  fi
  if cmake --build build-fuzz --parallel "$(nproc)" --target varnek_fuzz > build-fuzz/fuzz-build.log 2>&1; then
    fuzz/run-fuzz.sh build-fuzz "${VARNEK_FUZZ_SECONDS:-20}" || status=1
  else
    tail -30 build-fuzz/fuzz-build.log
    status=1
  fi
fi
exit $status

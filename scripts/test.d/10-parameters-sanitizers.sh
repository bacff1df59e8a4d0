#!/usr/bin/env bash
# The parameter listener-list stress test under ThreadSanitizer and under AddressSanitizer with
# UndefinedBehaviorSanitizer, each in its own build folder with only the test suite it needs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
jobs="${ARVO_JOBS:-8}"
filter='ListenerListStress.*'
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

run_sanitized() {
  local dir="$1" sanitize="$2"
  cmake -S "$root" -B "$root/$dir" -G Ninja "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DARVO_SANITIZE="$sanitize" \
    -DARVO_BUILD_PLUGIN=OFF -DARVO_BUILD_TOOLS=OFF -DARVO_BUILD_BENCH=OFF > /dev/null
  ninja -C "$root/$dir" -j"$jobs" test_movra_parameters
  # A bounded run: the stress tests end after a fixed time budget; the time-out only guards a hang.
  timeout 300 "$root/$dir/tests/movra_parameters/test_movra_parameters" --gtest_filter="$filter"
}

echo "== ThreadSanitizer: $filter"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_sanitized build-tsan thread

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: $filter"
ASAN_OPTIONS="halt_on_error=1 abort_on_error=1 detect_leaks=1" \
UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
  run_sanitized build-asan "address;undefined"

echo "parameter sanitizer runs: clean"

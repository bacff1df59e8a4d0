#!/usr/bin/env bash
# The parameter listener-list stress tests under ThreadSanitizer (build-tsan/) and under
# AddressSanitizer with UndefinedBehaviorSanitizer (build-asan/). Builds only the parameter test
# suite in each and runs only its stress tests, which end after a fixed time budget.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
filter='ListenerListStress.*'
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-/work}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Some kernels randomise mappings more than ThreadSanitizer accepts; run without ASLR there.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi

build_suite() {
  local build="$1" sanitize="$2"
  timeout 1800 cmake -S "${root}" -B "${build}" -G Ninja "${launcher[@]}" \
    -DARVO_SANITIZE="${sanitize}" -DARVO_BUILD_PLUGIN=OFF -DARVO_BUILD_TOOLS=OFF -DARVO_BUILD_BENCH=OFF \
    >/dev/null
  timeout 1800 ninja -C "${build}" -j8 test_movra_parameters
}

echo "-- ThreadSanitizer: ${filter}"
build_suite "${root}/build-tsan" thread
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" timeout 600 "${runner[@]}" \
  "${root}/build-tsan/tests/movra_parameters/test_movra_parameters" --gtest_filter="${filter}"

echo "-- AddressSanitizer and UndefinedBehaviorSanitizer: ${filter}"
build_suite "${root}/build-asan" "address;undefined"
ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1 ${ASAN_OPTIONS:-}" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1 ${UBSAN_OPTIONS:-}" \
  timeout 600 "${root}/build-asan/tests/movra_parameters/test_movra_parameters" --gtest_filter="${filter}"

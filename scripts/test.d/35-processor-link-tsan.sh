#!/usr/bin/env bash
# The editor link's queues under ThreadSanitizer: reports from other threads, links destroyed while
# another thread reports, several producers against the message thread; and the product editor
# opened and closed while the host prepares on another thread. Builds only the processor link and
# processing suites in build-tsan/ and runs only their tests that cross threads.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${root}/build-tsan"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-/work}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

timeout 1800 cmake -S "${root}" -B "${build}" -G Ninja "${launcher[@]}" \
  -DARVO_SANITIZE=thread -DARVO_BUILD_PLUGIN=OFF -DARVO_BUILD_TOOLS=OFF -DARVO_BUILD_BENCH=OFF \
  >/dev/null
timeout 1800 ninja -C "${build}" -j8 test_movra_processor_link test_processing

# Some kernels randomise mappings more than this ThreadSanitizer accepts; run without ASLR there.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi

TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" timeout 600 "${runner[@]}" \
  "${build}/tests/movra_processor_link/test_movra_processor_link" \
  --gtest_filter='*AnotherThread*:*ManyProducers*:*WhileAnotherThread*:*HostThread*:*Thousands*:*QueueFull*' --gtest_repeat=3

TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" timeout 600 "${runner[@]}" \
  "${build}/tests/processing/test_processing" --gtest_filter='EditorTest.*'

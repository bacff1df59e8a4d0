#!/usr/bin/env bash
# The target controller across threads under ThreadSanitizer: state restores on a host thread
# while the message thread reads the current target and the track slots, and target parameters
# automated from another thread. Builds only the targets suite in build-tsan/ and runs only its
# tests that cross threads.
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
timeout 1800 ninja -C "${build}" -j8 test_targets

# Some kernels randomise mappings more than this ThreadSanitizer accepts; run without ASLR there.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi

TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" timeout 600 "${runner[@]}" \
  "${build}/tests/targets/test_targets" --gtest_filter='*OtherThreads*:*HostThread*' --gtest_repeat=3
# Closing the loader and the whole processor while reference tracks decode on their threads.
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" timeout 600 "${runner[@]}" \
  "${build}/tests/targets/test_targets" --gtest_filter='ReferenceFileLoaderModel.DestroyedWhileLoading:ReferenceTrackLoading.ClosingWhileLoading' 

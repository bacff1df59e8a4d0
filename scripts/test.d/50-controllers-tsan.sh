#!/usr/bin/env bash
# ThreadSanitizer run of the processing controllers: the audio thread analysing and publishing to
# subscribed streams, a host thread automating parameters and saving and restoring the state, the
# activity timer, the stream delivery and the message thread answering requests, all at once.
# Builds only test_processing in build-tsan/ and runs only its concurrency test.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${root}/build-tsan"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "${root}")}"

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

timeout 300 cmake -S "${root}" -B "${build}" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DARVO_SANITIZE=thread \
  -DARVO_BUILD_PLUGIN=OFF -DARVO_BUILD_TOOLS=OFF -DARVO_BUILD_BENCH=OFF > /dev/null

timeout 2400 ninja -C "${build}" -j "${ARVO_JOBS:-8}" test_processing

# Some kernels randomise mappings more than this ThreadSanitizer accepts; run without ASLR there.
runner=()
if command -v setarch > /dev/null && setarch "$(uname -m)" -R true 2> /dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=7 ${TSAN_OPTIONS:-}" timeout 900 "${runner[@]}" \
  "${build}/tests/processing/test_processing" --gtest_filter='ProcessingConcurrency.*' --gtest_repeat=3

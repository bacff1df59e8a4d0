#!/usr/bin/env bash
# ThreadSanitizer run of the asynchronous foundation utilities: the invoker's hand-off to the
# message thread, the listener adaptors and the background audio-file reader, including a reader
# destroyed while files are decoding. Builds only test_zuvo_async in build-tsan/.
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

timeout 2400 ninja -C "${build}" -j "${ARVO_JOBS:-8}" test_zuvo_async

# Each test in its own process, as ctest runs them; the first report fails the run.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
timeout 900 ctest --test-dir "${build}" --output-on-failure --timeout 300 \
  -R '^(AsyncInvoker|AsyncParameterInvoker|AsyncParameterListener|AsyncValueTreeListener|AsyncActionListener|ThreadAwareListenerList|NotificationHub|AsyncAudioFileReader|Formats/ReaderOnGeneratedFiles)'

#!/usr/bin/env bash
# ThreadSanitizer run of the asynchronous foundation utilities: the invoker's hand-off to the
# message thread, the listener adaptors and the background audio-file reader, including a reader
# destroyed while files are decoding. Builds only test_zuvo_async in build-tsan/.
# sanitizer_build: build-tsan thread test_zuvo_async zuvo_audio_decoder test_fake_decoder
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan

# Each test in its own process, as ctest runs them; the first report fails the run.
without_aslr timeout 900 ctest --test-dir "${build}" --output-on-failure --timeout 300 \
  -R '^(AsyncInvoker|AsyncParameterInvoker|AsyncParameterListener|AsyncValueTreeListener|AsyncActionListener|ThreadAwareListenerList|NotificationHub|AsyncAudioFileReader|Formats/ReaderOnGeneratedFiles)'

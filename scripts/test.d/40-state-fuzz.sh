#!/usr/bin/env bash
# libFuzzer over the processor's setStateInformation, over the preset file reader and over the
# reference-track loader's decode and analysis, over the decoder process's decode of MP3 files,
# and over the reader's parser of the decoder's reply (tests/fuzz), built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, each for a bounded time (ARVO_FUZZ_SECONDS, 60 by default). Any crash, leak,
# sanitizer report or slow input fails.
# sanitizer_build: build-fuzz fuzzer;address;undefined fuzz_plugin_state fuzz_preset_file fuzz_reference_track fuzz_audio_file_reader fuzz_decoder_reply zuvo_audio_decoder
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-fuzz"
seconds="${ARVO_FUZZ_SECONDS:-60}"
sanitizer_build_declared build-fuzz

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
# Every processor writes preferences and the preset "default": keep them in a throw-away home.
export HOME="${work}"
cd "${work}"

# fuzz <target> <maximum input length>: seeds written by the target itself, then mutations.
fuzz() {
  local target="$1" max_len="$2"
  mkdir -p "${work}/${target}"
  echo "-- ${target}"
  ARVO_FUZZ_SEED_DIR="${work}/${target}" \
    timeout $((seconds + 300)) "${build}/tests/fuzz/${target}" "${work}/${target}" \
      -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=4096 -max_len="${max_len}" -print_final_stats=1 \
      > "${work}/${target}.log" 2>&1 || { status=$?; tail -n 80 "${work}/${target}.log"; exit "${status}"; }
  # The parsers' complaints about broken inputs are expected; show only the summary.
  grep -E "^(stat::|Done|INFO: .*corpus)" "${work}/${target}.log" | tail -n 12 || true
}

fuzz fuzz_plugin_state 65536
fuzz fuzz_preset_file 65536
fuzz fuzz_reference_track 131072
fuzz fuzz_audio_file_reader 131072
fuzz fuzz_decoder_reply 1048576

#!/usr/bin/env bash
# The spectral analysis across threads under AddressSanitizer with UndefinedBehaviorSanitizer
# (build-asan/): target changes on one thread, state restores on another and the audio thread
# analysing, all at once. ThreadSanitizer cannot see an index stepping past a buffer's end; this
# run can. Builds the processing suite for its cross-thread analysis tests, and the suites of the
# reference-track loader below.
# sanitizer_build: build-asan address;undefined test_processing test_targets test_zuvo_async zuvo_audio_decoder test_fake_decoder
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"
build="${ARVO_ROOT}/build-asan"
sanitizer_build_declared build-asan
timeout 900 "${build}/tests/processing/test_processing" \
  --gtest_filter='SpectralAnalysisModel.*OtherThreads*' --gtest_repeat=5
# Forged, truncated and valid reference-track files through the loader and its audio-file reader
# (our chunk parser, the clean header, our MP3 frame walker and the frames it hands JUCE's MP3
# decoder, checked again as they are read, our Ogg page walker, reads that outlive a closed
# reader, the decoder process's reply and its parser), and a path that is not UTF-8 through the
# loader's request: no read or write past a buffer either.
timeout 900 "${build}/tests/targets/test_targets" --gtest_filter='ReferenceFileLoaderModel.*:ReferenceTrackLoading.ANameThatIsNotUtf8Loads'
timeout 900 "${build}/tests/zuvo_async/test_zuvo_async" \
  --gtest_filter='AsyncAudioFileReader.*:AudioFileChunkTable.*:Mp3FrameTable.*:OggVorbisPageWalker.*:WaveFormatTag.*:Formats/ReaderOnGeneratedFiles.*:DecoderReplyParser.*:DecoderConfinement.*'

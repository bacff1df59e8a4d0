#!/usr/bin/env bash
# The analysis kernels (packed weight runs read past the last bin into padding, frames windowed in
# place as samples arrive, dispatched AVX2 and SSE2 versions) under AddressSanitizer with
# UndefinedBehaviorSanitizer (build-asan/): the transform, band and analyzer suites, and the
# analysis model with its regression fixture on both kernel versions.
# sanitizer_build: build-asan address;undefined test_zuvo_dsp test_processing
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

sanitizer_build_declared build-asan

timeout 600 "${ARVO_ROOT}/build-asan/tests/zuvo_dsp/test_zuvo_dsp"
timeout 600 "${ARVO_ROOT}/build-asan/tests/processing/test_processing" \
  --gtest_filter='*AnalysisRegression*:SpectralAnalysisModel.*:OfflineAnalysis.*:StereoAnalysis.*:BandQuality.*:LongTermAverage.*'

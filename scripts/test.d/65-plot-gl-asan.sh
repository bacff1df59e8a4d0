#!/usr/bin/env bash
# The plot renderer on a real OpenGL context (Xvfb, Mesa's llvmpipe) under AddressSanitizer with
# its leak check, and UBSan: editors opened and closed while frames render, OpenGL switched off
# and on, the fallbacks. Builds only test_zuvo_plot_gui in build-asan/.
# sanitizer_build: build-asan address;undefined test_zuvo_plot_gui
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-asan"
sanitizer_build_declared build-asan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit

# JUCE never frees the X visual it picks for each context (640 bytes per attach, allocated by
# libX11); Mesa's software driver keeps memory of its own past the contexts it served (seen after
# contexts that failed the version check); the X and font libraries' caches are theirs.
suppressions="${build}/lsan-plot-gl.txt"
printf '%s\n' 'leak:juce::OpenGLContext::CachedImage::CachedImage' 'leak:libX11' 'leak:libxcb' \
  'leak:swrast_dri.so' 'leak:libfontconfig' 'leak:libfreetype' > "${suppressions}"

LSAN_OPTIONS="suppressions=${suppressions}:print_suppressions=0 ${LSAN_OPTIONS:-}" \
  timeout 900 ctest --test-dir "${build}" --output-on-failure --timeout 300 -R '^OpenGLRendererTest\.'

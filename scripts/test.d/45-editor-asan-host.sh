#!/usr/bin/env bash
# The plug-in's editor under AddressSanitizer (with its leak check) and UndefinedBehaviorSanitizer
# while audio runs: as the VST3 in JUCE's hosting (plots following the streams with OpenGL on and
# off, view state with forged sizes, closed and reopened) and in process (test_editor_gui:
# "UseOpenGL" switched while frames render, closing while frames render), and the VST3 loaded,
# shown, played and unloaded twenty times in one host and run beside a second copy of itself
# (test_host_bundle; its resident-memory measurement is the Release build's: the sanitizer's
# quarantine holds freed memory). Builds only the VST3 and those suites, instrumented, in
# build-asan/.
# sanitizer_build: build-asan address;undefined test_host_editor test_editor_gui test_host_bundle
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-asan"
sanitizer_build_declared build-asan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit
export MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=2

# Leaks of the system's X and font libraries are theirs, not the plug-in's.
suppressions="${build}/lsan-editor-host.txt"
# JUCE never frees the visual info of an OpenGL context it attaches (one small block per attach).
printf '%s\n' 'leak:libX11' 'leak:libfontconfig' 'leak:libfreetype' 'leak:libxcb' \
  'leak:juce::OpenGLContext::CachedImage::CachedImage' 'leak:swrast_dri' 'leak:libGLX_mesa' > "${suppressions}"

# JUCE's GIF decoder reads its code table at a negative index when it decodes the dragging-hand
# cursor, which the reference-track overlay shows (cmake/ArvoJuce.cmake): that read is JUCE's.
ubsan_suppressions="${build}/ubsan-editor-host.txt"
printf '%s\n' 'bounds:juce_GIFLoader.cpp' > "${ubsan_suppressions}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS} suppressions=${ubsan_suppressions}"

LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${build}/tests/host/editor/test_host_editor"
LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${build}/tests/editor_gui/test_editor_gui"
# The instrumented module too offers its entry points only.
bash "${ARVO_ROOT}/tests/host/bundle_exports.sh" \
  "${build}/arvoquintel_artefacts/RelWithDebInfo/VST3/arvoquintel.vst3/Contents/x86_64-linux/arvoquintel.so"
LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${build}/tests/host/bundle/test_host_bundle" --gtest_filter='HostedBundle.LoadsPlays*'


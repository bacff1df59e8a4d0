#!/usr/bin/env bash
# The plug-in's editor under AddressSanitizer (with its leak check) while audio runs: as the VST3
# in JUCE's hosting (plots following the streams with OpenGL on and off, view state with forged
# sizes, closed and reopened) and in process (test_editor_gui: "UseOpenGL" switched while frames
# render, closing while frames render). Builds only the VST3 and those suites, instrumented, in
# build-asan-host/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${root}/build-asan-host"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-/work}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

timeout 1800 cmake -S "${root}" -B "${build}" -G Ninja "${launcher[@]}" \
  -DARVO_SANITIZE=address -DARVO_BUILD_PLUGIN=ON -DARVO_BUILD_TOOLS=ON -DARVO_BUILD_BENCH=OFF \
  >/dev/null
# About 2 GB per instrumented compiler, bounded by the memory available now.
source "${root}/scripts/jobs.sh"
timeout 1800 ninja -C "${build}" -j "$(arvo_jobs 2)" test_host_editor test_editor_gui

source "${root}/scripts/xvfb.sh"
trap stop_display EXIT
start_display
export MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=2

# Leaks of the system's X and font libraries are theirs, not the plug-in's.
suppressions="${build}/lsan-suppressions.txt"
# JUCE never frees the visual info of an OpenGL context it attaches (one small block per attach).
printf '%s\n' 'leak:libX11' 'leak:libfontconfig' 'leak:libfreetype' 'leak:libxcb' \
  'leak:juce::OpenGLContext::CachedImage::CachedImage' 'leak:swrast_dri' 'leak:libGLX_mesa' > "${suppressions}"

ASAN_OPTIONS="detect_leaks=1:halt_on_error=1 ${ASAN_OPTIONS:-}" \
LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${build}/tests/host/editor/test_host_editor"
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1 ${ASAN_OPTIONS:-}" \
LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${build}/tests/editor_gui/test_editor_gui"

#!/usr/bin/env bash
# The plug-in's editor in the VST3 host under AddressSanitizer (with its leak check): opened while
# audio runs, closed and reopened. Builds only the VST3 and the hosted-editor suite, both
# instrumented, in build-asan-host/.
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
timeout 1800 ninja -C "${build}" -j "$(arvo_jobs 2)" test_host_editor

source "${root}/scripts/xvfb.sh"
trap stop_display EXIT
start_display

# Leaks of the system's X and font libraries are theirs, not the plug-in's.
suppressions="${build}/lsan-suppressions.txt"
printf '%s\n' 'leak:libX11' 'leak:libfontconfig' 'leak:libfreetype' 'leak:libxcb' > "${suppressions}"

ASAN_OPTIONS="detect_leaks=1:halt_on_error=1 ${ASAN_OPTIONS:-}" \
LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${build}/tests/host/editor/test_host_editor"

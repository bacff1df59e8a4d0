#!/usr/bin/env bash
# libFuzzer over the preset file reader (tests/fuzz/PresetFileFuzzer.cpp): arbitrary bytes as a
# preset file, listed and selected through the preset requests. Shares build-fuzz/ with the state
# fuzzer; bounded by ARVO_FUZZ_SECONDS (30 by default for this target).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${root}/build-fuzz"
seconds="${ARVO_PRESET_FUZZ_SECONDS:-30}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-/work}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

CC=clang CXX=clang++ timeout 1800 cmake -S "${root}" -B "${build}" -G Ninja "${launcher[@]}" \
  -DARVO_FUZZ=ON -DARVO_SANITIZE="address;undefined" \
  -DARVO_BUILD_PLUGIN=OFF -DARVO_BUILD_TOOLS=OFF -DARVO_BUILD_BENCH=OFF >/dev/null
timeout 1800 ninja -C "${build}" -j "${ARVO_JOBS:-$(nproc)}" fuzz_preset_file

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
mkdir -p "${work}/corpus"
# The preset folder lives in the user's documents: keep it in a throw-away home.
export HOME="${work}"

cd "${work}"
ARVO_FUZZ_SEED_DIR="${work}/corpus" \
ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1 ${ASAN_OPTIONS:-}" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1 ${UBSAN_OPTIONS:-}" \
  timeout $((seconds + 300)) "${build}/tests/fuzz/fuzz_preset_file" "${work}/corpus" \
    -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
    > "${work}/fuzz.log" 2>&1 || { status=$?; tail -n 80 "${work}/fuzz.log"; exit "${status}"; }
grep -E "^(stat::|Done|INFO: .*corpus)" "${work}/fuzz.log" | tail -n 12 || true

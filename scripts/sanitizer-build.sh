# Sourced by the sanitizer steps in scripts/test.d. Every step that shares a build folder
# configures it the same way, so the folder is never rebuilt back and forth between steps.

ARVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "${ARVO_ROOT}/scripts/jobs.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-${ARVO_ROOT}}"

# sanitizer_build <build folder> <sanitizers> <targets...>
# Configures the folder with the sanitizers (no plug-in, tools or benchmarks) and builds only the
# given targets.
sanitizer_build() {
  local build="$1" sanitize="$2"
  shift 2
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  mkdir -p "${build}"
  (
    # Steps running side by side may share this folder: one configures and builds it at a time.
    flock 9
    timeout 1800 cmake -S "${ARVO_ROOT}" -B "${build}" -G Ninja "${launcher[@]}" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARVO_SANITIZE="${sanitize}" \
      -DARVO_BUILD_PLUGIN=OFF -DARVO_BUILD_TOOLS=OFF -DARVO_BUILD_BENCH=OFF >/dev/null
    timeout 2400 ninja -C "${build}" -j "$(arvo_jobs 2)" "$@"
  ) 9> "${build}/.build.lock"
}

# without_aslr <command...>
# Some kernels randomise mappings more than ThreadSanitizer accepts; run without ASLR there.
without_aslr() {
  if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    setarch "$(uname -m)" -R "$@"
  else
    "$@"
  fi
}

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1 ${UBSAN_OPTIONS:-}"

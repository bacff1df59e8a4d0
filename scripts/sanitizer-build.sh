# Sourced by the sanitizer steps in scripts/test.d. There is one build folder per instrumentation,
# and it serves every step that needs that instrumentation, the suites in process and the plug-in
# in a host alike: build-asan/ (AddressSanitizer with UndefinedBehaviorSanitizer), build-tsan/
# (ThreadSanitizer) and build-fuzz/ (libFuzzer, clang, AddressSanitizer with UBSan). Every step
# that shares a folder configures it the same way, so the folder is never rebuilt back and forth
# between steps, and JUCE, the modules and the product are compiled once per instrumentation.
#
# scripts/test.sh builds each folder once, before its steps run, with every target that the
# steps name on their sanitizer_build lines (sanitizer_builds_named_in reads those lines without
# running the step); a step's own sanitizer_build then finds its targets built, and builds them
# itself when the step runs alone. So a step names everything it runs on a sanitizer_build line,
# with the folder written as "${ARVO_ROOT}/build-..." or as "${build}" from a `build=` line above.

ARVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "${ARVO_ROOT}/scripts/jobs.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-${ARVO_ROOT}}"

# sanitizer_build <build folder> <sanitizers> <targets...>
# Configures the folder with the sanitizers (the plug-in and the tools configured too, for the
# hosted steps; no benchmarks) and builds only the given targets. "fuzzer" among the sanitizers
# makes a libFuzzer folder: clang, coverage instrumentation everywhere, the rest as sanitizers.
sanitizer_build() {
  local build="$1"
  mkdir -p "${build}"
  (
    # Steps running side by side may share this folder: one configures and builds it at a time.
    flock 9
    sanitizer_build_unlocked "$@"
  ) 9> "${build}/.build.lock"
}

# sanitizer_build_unlocked: sanitizer_build for a caller that holds the folder's lock.
sanitizer_build_unlocked() {
  local build="$1" sanitize="$2"
  shift 2
  local args=(-G Ninja -DARVO_BUILD_PLUGIN=ON -DARVO_BUILD_TOOLS=ON -DARVO_BUILD_BENCH=OFF)
  if command -v ccache >/dev/null 2>&1; then
    args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  local compilers=()
  if [[ ";${sanitize};" == *";fuzzer;"* ]]; then
    sanitize=$(echo ";${sanitize};" | sed -e 's/;fuzzer;/;/' -e 's/^;//' -e 's/;$//')
    # Fully optimised (Release): the most inputs in the fuzzing's time budget.
    args+=(-DARVO_FUZZ=ON -DCMAKE_BUILD_TYPE=Release)
    compilers=(CC=clang CXX=clang++)
  else
    args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  fi
  args+=(-DARVO_SANITIZE="${sanitize}")
  # Configured once; later changes to the CMake files are picked up by ninja itself.
  local stamp="${build}/.sanitizer-configure"
  if [[ ! -f "${build}/build.ninja" || "$(cat "${stamp}" 2>/dev/null)" != "${compilers[*]} ${args[*]}" ]]; then
    env "${compilers[@]}" timeout 1800 cmake -S "${ARVO_ROOT}" -B "${build}" "${args[@]}" >/dev/null || return
    echo "${compilers[*]} ${args[*]}" > "${stamp}"
  fi
  # About 2 GB per instrumented compiler, bounded by the memory available now.
  timeout 2400 ninja -C "${build}" -j "$(arvo_jobs 2)" "$@"
}

# sanitizer_builds_named_in <step script>
# Prints, without running the step, one line per sanitizer_build line in it: the folder, the
# sanitizers and the targets, separated by tabs (the targets by spaces).
sanitizer_builds_named_in() {
  local step="$1"
  (
    sanitizer_build() { printf '%s\t%s\t%s\n' "$1" "$2" "${*:3}"; }
    # Lines continued with a backslash are joined first.
    eval "$(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "${step}" |
      grep -E '^[[:space:]]*build=|^[[:space:]]*sanitizer_build[[:space:]]')"
  )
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

# Sourced by the sanitizer steps in scripts/test.d. There is one build folder per instrumentation,
# and it serves every step that needs that instrumentation, the suites in process and the plug-in
# in a host alike: build-asan/ (AddressSanitizer with UndefinedBehaviorSanitizer), build-tsan/
# (ThreadSanitizer) and build-fuzz/ (libFuzzer, clang, AddressSanitizer with UBSan). Every step
# that shares a folder configures it the same way, so the folder is never rebuilt back and forth
# between steps, and JUCE, the modules and the product are compiled once per instrumentation.
#
# A step declares what it builds in lines of data, one per folder, which are read and never run:
#   # sanitizer_build: <folder> <sanitizers> <targets...>
# such as "# sanitizer_build: build-tsan thread test_zuvo_async", and builds it with
# sanitizer_build_declared <folder>. scripts/test.sh reads those lines of every step and builds
# each folder once, before its steps run, with every target they declare; a step's own build then
# finds its targets built, and builds them itself when the step runs alone.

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
# Prints, without running the step, one line per "# sanitizer_build:" line in it: the folder (a
# full path), the sanitizers and the targets, separated by tabs (the targets by spaces). A line
# with that start that is not a folder name, sanitizers and target names is refused: the status
# is then 1.
sanitizer_builds_named_in() {
  local step="$1" line status=0
  local -a words
  local folder_pattern='^build-[A-Za-z0-9_-]+$' sanitizers_pattern='^[a-z]+(;[a-z]+)*$' target_pattern='^[A-Za-z0-9_]+$'
  while IFS= read -r line || [[ -n "${line}" ]]; do
    [[ "${line}" == "# sanitizer_build:"* ]] || continue
    read -r -a words <<< "${line#"# sanitizer_build:"}"
    local target bad=0
    (( ${#words[@]} >= 3 )) || bad=1
    [[ "${words[0]:-}" =~ ${folder_pattern} ]] || bad=1
    [[ "${words[1]:-}" =~ ${sanitizers_pattern} ]] || bad=1
    for target in "${words[@]:2}"; do
      [[ "${target}" =~ ${target_pattern} ]] || bad=1
    done
    if (( bad )); then
      echo "${step}: not a folder, its sanitizers and target names: ${line}" >&2
      status=1
      continue
    fi
    printf '%s\t%s\t%s\n' "${ARVO_ROOT}/${words[0]}" "${words[1]}" "${words[*]:2}"
  done < "${step}"
  return "${status}"
}

# sanitizer_build_declared <folder name>
# For the step that calls it: builds the folder (build-asan, build-tsan, ...) as the step's
# "# sanitizer_build:" lines for it declare.
sanitizer_build_declared() {
  local step="${BASH_SOURCE[1]}" wanted="${ARVO_ROOT}/$1" declared folder sanitizers targets found=0
  declared=$(sanitizer_builds_named_in "${step}") || return 1
  while IFS=$'\t' read -r folder sanitizers targets; do
    [[ "${folder}" == "${wanted}" ]] || continue
    found=1
    # shellcheck disable=SC2086 # the targets are words
    sanitizer_build "${folder}" "${sanitizers}" ${targets} || return
  done <<< "${declared}"
  if (( ! found )); then
    echo "${step} declares no sanitizer_build line for $1" >&2
    return 1
  fi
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

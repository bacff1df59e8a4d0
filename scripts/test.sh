#!/usr/bin/env bash
# Builds everything and runs every test: the extra steps in scripts/test.d (sanitizer builds,
# fuzzing), then the CTest suites, display tests under a private Xvfb. Ends with a summary of the
# steps that failed: exit code, the lines that name a failure and the last lines of each log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Paths relative to the checkout: builds of another clone (CI's) hit the same compiler cache.
export CCACHE_BASEDIR="$root"
# Debug builds would otherwise hash the build folder's absolute path, and another clone would
# miss the cache for every instrumented object.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# Five instrumented builds with debug information do not fit ccache's default 5 GB.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

source scripts/jobs.sh
source scripts/steps.sh
echo "Step logs: ${ARVO_STEP_LOGS}"

run_step "build" bash scripts/build.sh
if (( ${#arvo_failed_steps[@]} != 0 )); then
  print_step_summary || exit 1
fi

source scripts/xvfb.sh
trap stop_display EXIT
start_display

# Three workers run the steps side by side, so that one step's tests and fuzzing overlap the
# others' compiling. The steps with build folders of their own (fuzzing, hosted editor) are the
# longest and go first; steps sharing a build folder take turns through the folder's lock
# (scripts/sanitizer-build.sh). The instrumented compilers take about 2 GB each, so the workers
# share the job count the memory allows.
workers=3
ARVO_JOBS="$(arvo_jobs 2)"
export ARVO_JOBS=$(( ARVO_JOBS / workers > 0 ? ARVO_JOBS / workers : 1 ))

shopt -s nullglob
steps=(scripts/test.d/*.sh)
ordered=()
for step in "${steps[@]}"; do [[ "${step}" == *-fuzz.sh || "${step}" == *-host.sh ]] && ordered+=("${step}"); done
for step in "${steps[@]}"; do [[ "${step}" == *-fuzz.sh || "${step}" == *-host.sh ]] || ordered+=("${step}"); done

next_step="${ARVO_STEP_LOGS}/next-step"
echo 0 > "${next_step}"
# take_step: prints the index of the next step to run (past the end when none is left).
take_step() {
  (
    flock 9
    local index
    index=$(< "${next_step}")
    echo $(( index + 1 )) > "${next_step}"
    echo "${index}"
  ) 9> "${next_step}.lock"
}

worker_pids=()
for worker in $(seq 1 "${workers}"); do
  (
    export ARVO_STEP_QUIET=1
    arvo_failed_steps=()
    while index=$(take_step) && (( index < ${#ordered[@]} )); do
      run_step "${ordered[index]}" bash "${ordered[index]}"
    done
    printf '%s\n' "${arvo_failed_steps[@]}" > "${ARVO_STEP_LOGS}/worker-${worker}.failed"
  ) &
  worker_pids+=($!)
done
# Only the workers: the display server is a background job of this shell too.
wait "${worker_pids[@]}"
# The steps' output, whole and in order, then what failed.
for step in "${steps[@]}"; do
  echo "=== ${step}"
  cat "${ARVO_STEP_LOGS}/$(echo "${step}" | tr -c 'A-Za-z0-9._-' '_').log" 2>/dev/null || echo "(no log)"
done
for worker in $(seq 1 "${workers}"); do
  while IFS= read -r entry; do
    [[ -n "${entry}" ]] && arvo_failed_steps+=("${entry}")
  done < "${ARVO_STEP_LOGS}/worker-${worker}.failed"
done

run_step "CTest" ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

print_step_summary

#!/usr/bin/env bash
# Builds everything and runs every test: the Release build and its CTest suites (display tests
# under a private Xvfb), and the extra steps in scripts/test.d (sanitizer builds, fuzzing). Ends
# with a summary of the steps that failed: exit code, the lines that name a failure and the last
# lines of each log.
#
# The instrumented folders (build-asan, build-tsan, build-fuzz; scripts/sanitizer-build.sh) are
# built one after the other, each once with every target its steps declare, beside the Release
# build, with all the jobs the memory they share allows,
# while the steps whose folder is ready, and the CTest suites, run beside the builds. A step that
# did not run, or left no log, fails the run. INT or TERM stops everything the command started
# (scripts/steps.sh, stop_processes_below) and ends it with 130 or 143.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Paths relative to the checkout: builds of another clone (CI's) hit the same compiler cache.
export CCACHE_BASEDIR="$root"
# Debug builds would otherwise hash the build folder's absolute path, and another clone would
# miss the cache for every instrumented object.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# Three instrumented builds with debug information do not fit ccache's default 5 GB.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

source scripts/jobs.sh
source scripts/steps.sh
source scripts/sanitizer-build.sh
echo "Step logs: ${ARVO_STEP_LOGS}"
# A folder of logs used before: what is in it says nothing of this run.
rm -f "${ARVO_STEP_LOGS}"/*.log "${ARVO_STEP_LOGS}"/*.failed "${ARVO_STEP_LOGS}"/*.done "${ARVO_STEP_LOGS}"/next-step*

interrupted() {
  trap - INT TERM
  echo "=== Interrupted by $1: stopping everything this run started"
  stop_processes_below "$$"
  exit "$2"
}
trap 'interrupted INT 130' INT
trap 'interrupted TERM 143' TERM

# What the builds need is installed first: the Release build and the instrumented builds then
# run side by side.
run_step "setup" bash scripts/setup.sh
if (( ${#arvo_failed_steps[@]} != 0 )); then
  print_step_summary || exit 1
fi

shopt -s nullglob
steps=(scripts/test.d/*.sh)

# The instrumented folders, in the order they are built: the smallest first, so that its steps
# start early; folders not listed here follow in the order the steps name them.
trees=("${root}/build-fuzz" "${root}/build-tsan" "${root}/build-asan")
declare -A tree_sanitizers=() tree_targets=() step_trees=()
for step in "${steps[@]}"; do
  if ! declared=$(sanitizer_builds_named_in "${step}"); then
    record_failure "${step}" "its sanitizer_build lines could not be read"
  fi
  while IFS=$'\t' read -r folder sanitizers targets; do
    [[ -z "${folder}" ]] && continue
    if [[ -n "${tree_sanitizers[${folder}]:-}" && "${tree_sanitizers[${folder}]}" != "${sanitizers}" ]]; then
      echo "FAILED: ${step} builds ${folder} with \"${sanitizers}\", another step with \"${tree_sanitizers[${folder}]}\""
      arvo_failed_steps+=("${step}|2|/dev/null")
    fi
    tree_sanitizers[${folder}]="${sanitizers}"
    for target in ${targets}; do
      [[ " ${tree_targets[${folder}]:-} " == *" ${target} "* ]] || tree_targets[${folder}]+=" ${target}"
    done
    step_trees[${step}]+=" ${folder}"
    [[ " ${trees[*]} " == *" ${folder} "* ]] || trees+=("${folder}")
  done <<< "${declared}"
done
built_trees=()
for folder in "${trees[@]}"; do [[ -n "${tree_targets[${folder}]:-}" ]] && built_trees+=("${folder}"); done

# The folders' locks are taken before any step starts and each is released when its folder is
# built: a step waits for its folder in its own sanitizer_build, which then has nothing to do.
declare -A tree_locks=()
close_fd() { eval "exec $1>&-"; }
for folder in "${built_trees[@]}"; do
  mkdir -p "${folder}"
  exec {fd}> "${folder}/.build.lock"
  flock "${fd}"
  tree_locks[${folder}]=${fd}
done
# The Release build and the instrumented builds beside it share the machine: the Release build
# takes at most five eighths of its cores and the instrumented build the rest, and the two
# together no more memory than is available when they start (about 1 GB a Release job, 2 GB an
# instrumented one; scripts/jobs.sh, arvo_shared_jobs). A folder built while the Release build
# still runs has that share; one started after it, the memory available then; and when the
# memory does not hold a job of each, the instrumented builds wait for the Release build. A
# caller's ARVO_JOBS bounds each build.
cores=$(nproc)
most_release_jobs=$(( cores * 5 / 8 )); (( most_release_jobs < 1 )) && most_release_jobs=1
most_instrumented_jobs=$(( cores - most_release_jobs )); (( most_instrumented_jobs < 1 )) && most_instrumented_jobs=1
if [[ "${ARVO_JOBS:-}" =~ ^[0-9]+$ ]] && (( ARVO_JOBS > 0 )); then
  (( most_release_jobs > ARVO_JOBS )) && most_release_jobs=${ARVO_JOBS}
  (( most_instrumented_jobs > ARVO_JOBS )) && most_instrumented_jobs=${ARVO_JOBS}
fi
read -r release_jobs instrumented_jobs < <(arvo_shared_jobs 1 "${most_release_jobs}" 2 "${most_instrumented_jobs}")
echo "Jobs while the Release build runs: ${release_jobs} Release, ${instrumented_jobs} instrumented"
release_done="${ARVO_STEP_LOGS}/release-build.done"
(
  export ARVO_STEP_QUIET=1
  arvo_failed_steps=()
  for folder in "${built_trees[@]}"; do
    if [[ ! -e "${release_done}" ]] && (( instrumented_jobs == 0 )); then
      # A failed Release build stops this wait with everything else.
      until [[ -e "${release_done}" ]]; do sleep 1; done
    fi
    if [[ -e "${release_done}" ]]; then
      jobs_bound=${ARVO_JOBS:-}
    else
      jobs_bound=${instrumented_jobs}
    fi
    # shellcheck disable=SC2086 # the targets are words
    ARVO_JOBS=${jobs_bound} run_step "instrumented build ${folder#"${root}"/}" \
      sanitizer_build_unlocked "${folder}" "${tree_sanitizers[${folder}]}" ${tree_targets[${folder}]}
    close_fd "${tree_locks[${folder}]}"
  done
  printf '%s\n' "${arvo_failed_steps[@]}" > "${ARVO_STEP_LOGS}/instrumented-builds.failed"
) &
builder_pid=$!
for folder in "${built_trees[@]}"; do close_fd "${tree_locks[${folder}]}"; done

failures_before_build=${#arvo_failed_steps[@]}
ARVO_JOBS=${release_jobs} run_step "build" bash scripts/build.sh
if (( ${#arvo_failed_steps[@]} != failures_before_build )); then
  echo "=== The Release build failed: stopping the instrumented builds"
  stop_processes_below "$$"
  wait "${builder_pid}" 2>/dev/null || true
  print_step_summary || exit 1
fi
touch "${release_done}"

source scripts/xvfb.sh
start_display_until_exit

# The CTest suites first: they need no instrumented folder and run beside the builds, starting
# no new test while the machine's load is above its core count. Then the steps in the order
# their folders are built (a step waits for the last of its folders).
ordered=("CTest")
for rank in $(seq 0 "${#built_trees[@]}"); do
  for step in "${steps[@]}"; do
    last=0
    for folder in ${step_trees[${step}]:-}; do
      for i in "${!built_trees[@]}"; do
        [[ "${built_trees[i]}" == "${folder}" ]] && (( i + 1 > last )) && last=$(( i + 1 ))
      done
    done
    (( last == rank )) && ordered+=("${step}")
  done
done

next_step="${ARVO_STEP_LOGS}/next-step"
echo 0 > "${next_step}"
# take_step: prints the index of the next step to run (past the end when none is left); fails
# when the lock or the counter cannot be had (it runs in a command substitution, where a failed
# command would not end it by itself).
take_step() {
  (
    flock 9 || exit 1
    local index
    index=$(< "${next_step}") || exit 1
    [[ "${index}" =~ ^[0-9]+$ ]] || exit 1
    echo $(( index + 1 )) > "${next_step}" || exit 1
    echo "${index}"
  ) 9> "${next_step}.lock"
}

# Four workers: the CTest suites take one for most of the build, the steps share the others.
workers=4
worker_pids=() worker_lists=()
for worker in $(seq 1 "${workers}"); do
  worker_lists+=("${ARVO_STEP_LOGS}/worker-${worker}.failed")
  (
    export ARVO_STEP_QUIET=1
    arvo_failed_steps=()
    status=0
    while true; do
      if ! index=$(take_step); then
        record_failure "worker ${worker}" "could not take its next step"
        status=1
        break
      fi
      (( index < ${#ordered[@]} )) || break
      if [[ "${ordered[index]}" == "CTest" ]]; then
        run_step "CTest" ctest --test-dir build --output-on-failure -j "$(nproc)" --test-load "$(nproc)" --timeout 600
      else
        run_step "${ordered[index]}" bash "${ordered[index]}"
      fi
    done
    printf '%s\n' "${arvo_failed_steps[@]}" > "${ARVO_STEP_LOGS}/worker-${worker}.failed"
    exit "${status}"
  ) &
  worker_pids+=($!)
done
# Only the workers and the builder: the display server is a background job of this shell too. A
# worker or builder that ended badly, and left no list of what failed, fails the run.
for job in "${builder_pid}" "${worker_pids[@]}"; do
  wait "${job}" || echo "a worker or builder (process ${job}) ended with status $?"
done
# The output of the builds and the steps, whole and in order, then what failed.
names=()
for folder in "${built_trees[@]}"; do names+=("instrumented build ${folder#"${root}"/}"); done
for name in "${names[@]}" "${steps[@]}" "CTest"; do
  echo "=== ${name}"
  log="${ARVO_STEP_LOGS}/$(echo "${name}" | tr -c 'A-Za-z0-9._-' '_').log"
  if [[ -f "${log}" ]]; then
    cat "${log}"
  else
    echo "(no log)"
    record_failure "${name}" "it did not run, or left no log"
  fi
done
for failed in "${ARVO_STEP_LOGS}/instrumented-builds.failed" "${worker_lists[@]}"; do
  if [[ ! -f "${failed}" ]]; then
    record_failure "${failed##*/}" "its worker or builder ended without saying what failed"
    continue
  fi
  while IFS= read -r entry; do
    [[ -n "${entry}" ]] && arvo_failed_steps+=("${entry}")
  done < "${failed}"
done

print_step_summary

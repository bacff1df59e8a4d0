#!/usr/bin/env bash
# Checks the job count of the builds against made-up memory figures, and that the test command's
# summary names a failed step with its exit code and the end of its log.
#   scripts-test.sh <scripts folder>
set -uo pipefail
scripts="$1"
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

source "${scripts}/jobs.sh"

# gigabytes per job | MemAvailable in kB ("" = no such line) | ARVO_JOBS | expected, on 8 cores
cases=(
  "2|24117248||8"
  "2|5242880||2"
  "2|1048576||1"
  "1|5242880||5"
  "2|24117248|3|3"
  "2|5242880|6|2"
  "2|||1"
)
for c in "${cases[@]}"; do
  IFS='|' read -r per_job available limit expected <<< "${c}"
  meminfo="${work}/meminfo"
  echo "MemTotal:       24117248 kB" > "${meminfo}"
  [[ -n "${available}" ]] && echo "MemAvailable:   ${available} kB" >> "${meminfo}"
  got=$(OMP_NUM_THREADS=8 ARVO_MEMINFO="${meminfo}" ARVO_JOBS="${limit}" bash -c "source '${scripts}/jobs.sh'; arvo_jobs ${per_job}")
  [[ "${got}" == "${expected}" ]] || fail "jobs for case ${c}: got ${got}"
done

summary=$(
  set -e
  ARVO_STEP_LOGS="${work}/logs"
  mkdir -p "${ARVO_STEP_LOGS}"
  source "${scripts}/steps.sh"
  run_step "passes" true
  run_step "scripts/test.d/99-breaks.sh" bash -c 'echo early line; echo "cc1plus: out of memory"; exit 3'
  run_step "still runs" echo "after the failure"
  status=0
  print_step_summary || status=$?
  echo "summary returned ${status}"
)
grep -q "after the failure" <<< "${summary}" || fail "a failed step stopped the steps after it"
grep -q -- "--- FAILED: scripts/test.d/99-breaks.sh, exit code 3" <<< "${summary#*=== Summary}" || fail "summary lacks the failed step and its code"
grep -q "cc1plus: out of memory" <<< "${summary#*=== Summary}" || fail "summary lacks the end of the step's log"
grep -q "FAILED: passes\|FAILED: still runs" <<< "${summary}" && fail "a step that passed is reported as failed"
grep -q "summary returned 1" <<< "${summary}" || fail "summary does not report the failure in its status"

exit $(( failures > 0 ))

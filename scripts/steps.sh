# Sourced by scripts/test.sh: runs named steps, keeps each one's output in a log, and at the end
# says which steps failed and why, so a failure in a long run is not lost in its scroll-back.

ARVO_STEP_LOGS="${ARVO_STEP_LOGS:-$(mktemp -d)}"
mkdir -p "${ARVO_STEP_LOGS}"
arvo_failed_steps=()

# run_step <name> <command...>
# Runs the command with its output shown and kept in the step's log; records a failure. With
# ARVO_STEP_QUIET set the output goes to the log only (steps running side by side).
run_step() {
  local name="$1"
  shift
  local log="${ARVO_STEP_LOGS}/$(echo "${name}" | tr -c 'A-Za-z0-9._-' '_').log"
  local code=0 errexit=0
  [[ $- == *e* ]] && errexit=1
  local started=${SECONDS}
  [[ -z "${ARVO_STEP_QUIET:-}" ]] && echo "=== ${name}"
  set +e
  if [[ -n "${ARVO_STEP_QUIET:-}" ]]; then
    "$@" > "${log}" 2>&1
    code=$?
  else
    "$@" 2>&1 | tee "${log}"
    code=${PIPESTATUS[0]}
  fi
  echo "=== ${name}: $(( SECONDS - started )) s" >> "${log}"
  [[ -z "${ARVO_STEP_QUIET:-}" ]] && tail -n 1 "${log}"
  (( errexit )) && set -e
  if (( code != 0 )); then
    echo "FAILED: ${name} (exit code ${code})"
    arvo_failed_steps+=("${name}|${code}|${log}")
  fi
  return 0
}

# print_step_summary: one block per failed step (exit code, the lines of its log that name a
# failure, its last lines); returns 1 when a step failed.
print_step_summary() {
  echo "=== Summary"
  if (( ${#arvo_failed_steps[@]} == 0 )); then
    echo "All steps passed."
    return 0
  fi
  local entry name code log
  for entry in "${arvo_failed_steps[@]}"; do
    IFS='|' read -r name code log <<< "${entry}"
    echo "--- FAILED: ${name}, exit code ${code}$( (( code == 124 )) && echo ' (timed out)')$( (( code == 137 )) && echo ' (killed, often for lack of memory)'); its log: ${log}"
    # A test suite repeated several times, or a sanitizer report followed by more output, ends
    # with lines that do not say what failed: first the lines that do.
    local marked
    marked=$(grep -n -E '^\[  FAILED  \]|: Failure$|WARNING: ThreadSanitizer|ERROR: (Address|Leak)Sanitizer|runtime error:|^SUMMARY: ' "${log}" | head -n 20 || true)
    if [[ -n "${marked}" ]]; then
      echo "  failure lines (line number: text):"
      echo "${marked}" | sed 's/^/    /'
    fi
    echo "  last lines:"
    tail -n "${ARVO_SUMMARY_LINES:-15}" "${log}" | sed 's/^/    /'
  done
  return 1
}

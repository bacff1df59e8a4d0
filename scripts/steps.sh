# Sourced by scripts/test.sh: runs named steps, keeps each one's output in a log, and at the end
# says which steps failed and why, so a failure in a long run is not lost in its scroll-back.

ARVO_STEP_LOGS="${ARVO_STEP_LOGS:-$(mktemp -d)}"
mkdir -p "${ARVO_STEP_LOGS}"
arvo_failed_steps=()

# run_step <name> <command...>
# Runs the command with its output shown and kept in the step's log; records a failure. With
# ARVO_STEP_QUIET set the output goes to the log only (steps running side by side). The command
# runs as a job of its own that the shell waits for, so a trapped INT or TERM is handled at once
# rather than when the command ends.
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
    "$@" > "${log}" 2>&1 &
    wait "$!"
    code=$?
  else
    { "$@"; echo "$?" > "${log}.status"; } 2>&1 | tee "${log}" &
    wait "$!"
    code=$(cat "${log}.status" 2>/dev/null || echo 1)
    rm -f "${log}.status"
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

# record_failure <name> <what went wrong>: a failure that has no exit code or log of its own (a
# step that never ran, a worker that could not take its next step).
record_failure() {
  echo "FAILED: $1 ($2)"
  arvo_failed_steps+=("$1|1|/dev/null|$2")
}

# stop_processes_below <pid>: stops every process that pid started, and theirs (the builders, the
# workers, ninja and its compilers, the test programs, the displays of the steps), also those that
# moved to a process group of their own, as timeout(1) does. They are frozen in rounds, parents
# before their children, until a round finds none new, so none can start another unseen; then all
# are sent TERM and let go, and what is left five seconds later is killed. Reads /proc with the
# shell's own builtins: a command started for it would be one of the processes below.
stop_processes_below() {
  local top="$1" stat line pid round fresh current
  local -a fields queue stopped=()
  local -A children_of seen=()
  for round in 1 2 3 4 5 6 7 8; do
    children_of=()
    for stat in /proc/[0-9]*/stat; do
      read -r line 2>/dev/null < "${stat}" || continue
      read -r -a fields <<< "${line##*) }"
      pid=${stat#/proc/}
      children_of[${fields[1]}]+=" ${pid%/stat}"
    done
    fresh=0
    queue=("${top}")
    while (( ${#queue[@]} )); do
      current=${queue[0]}
      queue=("${queue[@]:1}")
      for pid in ${children_of[${current}]:-}; do
        queue+=("${pid}")
        [[ -n "${seen[${pid}]:-}" ]] && continue
        seen[${pid}]=1
        stopped+=("${pid}")
        kill -STOP "${pid}" 2>/dev/null && fresh=1
      done
    done
    (( fresh )) || break
  done
  (( ${#stopped[@]} )) || return 0
  kill -TERM "${stopped[@]}" 2>/dev/null
  kill -CONT "${stopped[@]}" 2>/dev/null
  local waited alive
  for (( waited = 0; waited < 50; ++waited )); do
    alive=0
    for pid in "${stopped[@]}"; do
      read -r line 2>/dev/null < "/proc/${pid}/stat" || continue
      [[ "${line##*) }" == Z* ]] && continue
      alive=1
      break
    done
    (( alive )) || return 0
    sleep 0.1
  done
  kill -KILL "${stopped[@]}" 2>/dev/null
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
  local entry name code log note
  for entry in "${arvo_failed_steps[@]}"; do
    IFS='|' read -r name code log note <<< "${entry}"
    if [[ -n "${note}" ]]; then
      echo "--- FAILED: ${name}: ${note}"
      continue
    fi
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

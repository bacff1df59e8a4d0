#!/usr/bin/env bash
# Checks the job count of the builds against made-up memory figures, that the test command's
# summary names a failed step with its exit code and the end of its log, and how the test command
# runs the steps: in a copy of the scripts with made-up steps and stand-ins for the tools, each
# instrumented folder is built once with every target its steps declare, before those steps run;
# a step whose declaration is not plain data, or that never ran, fails the run; and INT or TERM
# stops every process the command started.
#   scripts-test.sh <scripts folder>
set -uo pipefail
scripts="$1"
# The test command runs CTest from one of its quiet workers: what it exports for its own steps
# must not change how the steps checked here print.
unset ARVO_STEP_QUIET ARVO_STEP_LOGS ARVO_SUMMARY_LINES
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

# Two builds at once share one reading of the memory: gigabytes per job and most jobs of each |
# MemAvailable in kB ("" = no such line) | expected "A B". B has no job when the memory does not
# hold one of each.
shared_cases=(
  "1 10 2 6|24117248|10 6"
  "1 10 2 6|20971520|8 6"
  "1 5 2 3|6291456|2 2"
  "1 5 2 3|3145728|1 1"
  "1 5 2 3|2097152|1 0"
  "1 5 2 3||1 0"
)
for c in "${shared_cases[@]}"; do
  IFS='|' read -r sizes available expected <<< "${c}"
  meminfo="${work}/meminfo"
  echo "MemTotal:       24117248 kB" > "${meminfo}"
  [[ -n "${available}" ]] && echo "MemAvailable:   ${available} kB" >> "${meminfo}"
  got=$(ARVO_MEMINFO="${meminfo}" bash -c "source '${scripts}/jobs.sh'; arvo_shared_jobs ${sizes}")
  [[ "${got}" == "${expected}" ]] || fail "shared jobs for case ${c}: got ${got}"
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

# The test command on made-up steps. cmake, ninja, ctest, xdpyinfo and the Release build are
# stand-ins that log what they were asked to do.
fake="${work}/checkout"
mkdir -p "${fake}/scripts/test.d" "${work}/bin"
cp "${scripts}"/{test.sh,jobs.sh,steps.sh,sanitizer-build.sh,xvfb.sh} "${fake}/scripts/"
trace="${work}/trace"
export ARVO_TEST_TRACE="${trace}"
printf '%s\n' '#!/usr/bin/env bash' 'echo "release build" >> "${ARVO_TEST_TRACE}"' > "${fake}/scripts/build.sh"
printf '%s\n' '#!/usr/bin/env bash' 'echo "setup" >> "${ARVO_TEST_TRACE}"' > "${fake}/scripts/setup.sh"
cat > "${work}/bin/cmake" <<'STUB'
#!/usr/bin/env bash
while (( $# )); do [[ "$1" == -B ]] && build="$2"; shift; done
touch "${build}/build.ninja"
echo "configure ${build##*/} CC=${CC:-} $(cat /proc/$$/cmdline | tr '\0' ' ')" >> "${ARVO_TEST_TRACE}"
STUB
cat > "${work}/bin/ninja" <<'STUB'
#!/usr/bin/env bash
dir="$2"; jobs="$4"; shift 4
echo "ninja ${dir##*/} $*" >> "${ARVO_TEST_TRACE}"
echo "jobs ${dir##*/} ${jobs}" >> "${ARVO_TEST_TRACE}"
sleep 1
for target in "$@"; do touch "${dir}/${target}"; done
STUB
printf '%s\n' '#!/usr/bin/env bash' 'echo "ctest $*" >> "${ARVO_TEST_TRACE}"' > "${work}/bin/ctest"
printf '%s\n' '#!/usr/bin/env bash' 'exit 0' > "${work}/bin/xdpyinfo"
chmod +x "${work}/bin/"*
cat > "${fake}/scripts/test.d/10-both.sh" <<'STEP'
# sanitizer_build: build-tsan thread test_one
# sanitizer_build: build-asan address;undefined test_one
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"
sanitizer_build_declared build-tsan
[[ -f "${ARVO_ROOT}/build-tsan/test_two" ]] || echo "10-both: build-tsan not built before the step" >> "${ARVO_TEST_TRACE}"
sanitizer_build_declared build-asan
echo "step 10-both" >> "${ARVO_TEST_TRACE}"
STEP
cat > "${fake}/scripts/test.d/20-tsan.sh" <<'STEP'
# sanitizer_build: build-tsan thread   test_two test_one
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"
sanitizer_build_declared build-tsan
echo "step 20-tsan" >> "${ARVO_TEST_TRACE}"
STEP
cat > "${fake}/scripts/test.d/30-fuzz.sh" <<'STEP'
# sanitizer_build: build-fuzz fuzzer;address;undefined fuzz_one
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"
sanitizer_build_declared build-fuzz
echo "step 30-fuzz" >> "${ARVO_TEST_TRACE}"
STEP
cat > "${fake}/scripts/test.d/40-breaks.sh" <<'STEP'
# sanitizer_build: build-asan address;undefined test_three
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"
sanitizer_build_declared build-asan
echo "the step's last words"
exit 3
STEP
# A declaration with a command chained to it is refused, and nothing of it runs.
cat > "${fake}/scripts/test.d/45-forged.sh" <<'STEP'
# sanitizer_build: build-asan address;undefined test_four; touch "${ARVO_TEST_TRACE}.forged"
echo "step 45-forged" >> "${ARVO_TEST_TRACE}"
STEP
output=$(PATH="${work}/bin:${PATH}" OMP_NUM_THREADS=8 ARVO_STEP_LOGS="${work}/test-logs" DISPLAY=:0 \
  timeout 120 bash "${fake}/scripts/test.sh" 2>&1)
status=$?
[[ -n "${ARVO_SCRIPTS_TEST_VERBOSE:-}" ]] && echo "${output}" && cat "${trace}"
(( status == 1 )) || fail "test command on a failing step returned ${status}"
grep -q -- "--- FAILED: scripts/test.d/40-breaks.sh, exit code 3" <<< "${output}" || fail "summary lacks the failed step"
grep -q "the step's last words" <<< "${output#*=== Summary}" || fail "summary lacks the failed step's log"
for step in 10-both 20-tsan 30-fuzz; do
  grep -qx "step ${step}" "${trace}" || fail "step ${step} did not run"
done
grep -q "not built before the step" "${trace}" && fail "a step ran before its folder was built"
grep -q "^ctest --test-dir build" "${trace}" || fail "the CTest suites did not run"
# Each folder built once, first the fuzzing one, with every target its steps name; the steps' own
# builds come after.
builds=$(grep '^ninja' "${trace}" | awk '!seen[$2]++')
expected=$'ninja build-fuzz fuzz_one\nninja build-tsan test_one test_two\nninja build-asan test_one test_three'
[[ "${builds}" == "${expected}" ]] || fail "instrumented builds were, first for each folder: ${builds}"
grep -q "^configure build-fuzz CC=clang .*-DARVO_FUZZ=ON.*-DARVO_SANITIZE=address;undefined" "${trace}" || fail "the fuzzing folder is not configured for clang and libFuzzer"
(( $(grep -c "^configure build-tsan" "${trace}") == 1 )) || fail "build-tsan was configured more than once"
grep -q "^configure build-asan CC= .*-DARVO_BUILD_PLUGIN=ON" "${trace}" || fail "build-asan is not configured with the plug-in"
grep -q -- "--- FAILED: scripts/test.d/45-forged.sh: its sanitizer_build lines could not be read" <<< "${output}" \
  || fail "a forged sanitizer_build line did not fail the run"
[[ -e "${trace}.forged" ]] && fail "a command chained to a sanitizer_build line ran"
grep -q "test_four" "${trace}" && fail "a forged sanitizer_build line was built"

# On a machine with little memory, the builds that run at once share what is available when they
# start: 6 GB on 8 cores give the Release build two jobs of about 1 GB and the instrumented
# builds beside it two of about 2 GB, also a folder that starts while the Release build still
# runs; a folder started after it has the memory to itself (three jobs). With 2 GB there is no
# room for one job of each: the instrumented builds wait for the Release build.
cp "${fake}/scripts/build.sh" "${work}/build.sh.passing"
cat > "${fake}/scripts/build.sh" <<'STUB'
#!/usr/bin/env bash
echo "release build with ${ARVO_JOBS} jobs" >> "${ARVO_TEST_TRACE}"
# Runs on until the second instrumented folder has started beside it (or gives up).
for _ in $(seq 1 100); do
  (( $(grep -c "^ninja" "${ARVO_TEST_TRACE}") >= ${ARVO_TEST_RELEASE_RUNS_UNTIL:-0} )) && break
  sleep 0.1
done
echo "release build done" >> "${ARVO_TEST_TRACE}"
STUB
for c in "6291456|2|release build with 2 jobs|jobs build-fuzz 2,jobs build-tsan 2,jobs build-asan 3" \
         "2097152|0|release build with 1 jobs|jobs build-fuzz 1,jobs build-tsan 1,jobs build-asan 1"; do
  IFS='|' read -r available runs_until release expected <<< "${c}"
  rm -rf "${fake}"/build-* "${trace}"
  printf 'MemTotal:       24117248 kB\nMemAvailable:   %s kB\n' "${available}" > "${work}/meminfo"
  PATH="${work}/bin:${PATH}" OMP_NUM_THREADS=8 ARVO_STEP_LOGS="${work}/test-logs" DISPLAY=:0 ARVO_MEMINFO="${work}/meminfo" \
    ARVO_TEST_RELEASE_RUNS_UNTIL="${runs_until}" timeout 120 bash "${fake}/scripts/test.sh" > /dev/null 2>&1
  [[ -n "${ARVO_SCRIPTS_TEST_VERBOSE:-}" ]] && cat "${trace}"
  grep -qx "${release}" "${trace}" || fail "with ${available} kB: $(grep '^release build with' "${trace}")"
  got=$(grep '^jobs' "${trace}" | awk '!seen[$2]++' | paste -sd, -)
  [[ "${got}" == "${expected}" ]] || fail "with ${available} kB the instrumented builds had: ${got}"
  # The Release build runs on until the second folder has started: the first two ran beside it.
  beside=$(awk '/^release build done/ { exit } /^ninja/ { n++ } END { print n + 0 }' "${trace}")
  (( beside == runs_until )) || fail "with ${available} kB, ${beside} instrumented builds started beside the Release build"
done
cp "${work}/build.sh.passing" "${fake}/scripts/build.sh"

# A worker that cannot take its next step fails the run, and so does every step left without a
# log: here no worker can take any step.
real_flock=$(command -v flock)
cat > "${work}/bin/flock" <<STUB
#!/usr/bin/env bash
if [[ -n "\${ARVO_TEST_BREAK_STEP_PICK:-}" && "\$(readlink "/proc/\$\$/fd/9" 2>/dev/null)" == *next-step.lock ]]; then
  exit 1
fi
exec "${real_flock}" "\$@"
STUB
chmod +x "${work}/bin/flock"
rm -rf "${fake}"/build-* "${trace}"
output=$(PATH="${work}/bin:${PATH}" OMP_NUM_THREADS=8 ARVO_STEP_LOGS="${work}/test-logs" DISPLAY=:0 ARVO_TEST_BREAK_STEP_PICK=1 \
  timeout 120 bash "${fake}/scripts/test.sh" 2>&1)
status=$?
[[ -n "${ARVO_SCRIPTS_TEST_VERBOSE:-}" ]] && echo "${output}"
(( status == 1 )) || fail "test command without steps taken returned ${status}"
grep -q -- "--- FAILED: worker 1: could not take its next step" <<< "${output#*=== Summary}" || fail "a worker's failed pick went unreported"
for name in CTest scripts/test.d/10-both.sh scripts/test.d/30-fuzz.sh; do
  grep -q -- "--- FAILED: ${name}: it did not run, or left no log" <<< "${output#*=== Summary}" || fail "${name} did not run and was not reported"
done
grep -q "^step " "${trace}" && fail "a step ran although no worker could take one"

# A Release build that fails ends the run: the instrumented build beside it is stopped, and no
# step runs.
rm -rf "${fake}"/build-* "${trace}"
cp "${fake}/scripts/build.sh" "${work}/build.sh.passing"
cp "${work}/bin/ninja" "${work}/ninja.quick"
printf '%s\n' '#!/usr/bin/env bash' 'echo "slow ninja $$" >> "${ARVO_TEST_TRACE}"' 'exec sleep 300' > "${work}/bin/ninja"
cat > "${fake}/scripts/build.sh" <<'STUB'
#!/usr/bin/env bash
for _ in $(seq 1 100); do grep -q "^slow ninja" "${ARVO_TEST_TRACE}" 2>/dev/null && break; sleep 0.1; done
exit 2
STUB
output=$(PATH="${work}/bin:${PATH}" OMP_NUM_THREADS=8 ARVO_STEP_LOGS="${work}/test-logs" DISPLAY=:0 \
  timeout 120 bash "${fake}/scripts/test.sh" 2>&1)
status=$?
[[ -n "${ARVO_SCRIPTS_TEST_VERBOSE:-}" ]] && echo "${output}"
(( status == 1 )) || fail "test command after a failed Release build returned ${status}"
grep -q -- "--- FAILED: build, exit code 2" <<< "${output#*=== Summary}" || fail "the failed Release build went unreported"
grep -q "^slow ninja" "${trace}" || fail "the instrumented build did not start beside the Release build"
sleep 0.5
while read -r _ _ pid; do
  read -r line 2>/dev/null < "/proc/${pid}/stat" && [[ "${line##*) }" != Z* ]] && fail "the instrumented build ran on after the Release build failed"
  kill -KILL "${pid}" 2>/dev/null
done < <(grep "^slow ninja" "${trace}")
grep -q "^step \|^ctest" "${trace}" && fail "a step ran after the Release build failed"
cp "${work}/build.sh.passing" "${fake}/scripts/build.sh"
cp "${work}/ninja.quick" "${work}/bin/ninja"

# INT (as a terminal sends it to the whole process group) and TERM (to the command alone) stop
# everything the command started: a step's own child, a step waiting for its folder, the
# instrumented build's ninja (which timeout(1) runs in a process group of its own) and CTest.
rm -f "${fake}"/scripts/test.d/*.sh
cat > "${fake}/scripts/test.d/10-long.sh" <<'STEP'
sleep 300 &
echo "running $!" >> "${ARVO_TEST_TRACE}"
wait
STEP
cat > "${fake}/scripts/test.d/20-waits.sh" <<'STEP'
# sanitizer_build: build-tsan thread test_one
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"
echo "running $$" >> "${ARVO_TEST_TRACE}"
sanitizer_build_declared build-tsan
echo "step 20-waits" >> "${ARVO_TEST_TRACE}"
STEP
printf '%s\n' '#!/usr/bin/env bash' 'echo "running $$" >> "${ARVO_TEST_TRACE}"' 'exec sleep 300' > "${work}/bin/ninja"
printf '%s\n' '#!/usr/bin/env bash' 'echo "running $$" >> "${ARVO_TEST_TRACE}"' 'exec sleep 300' > "${work}/bin/ctest"
alive() { local line; read -r line 2>/dev/null < "/proc/$1/stat" && [[ "${line##*) }" != Z* ]]; }
started() { local n; n=$(grep -c "^running" "${trace}" 2>/dev/null); echo "${n:-0}"; }
for signal in INT TERM; do
  rm -rf "${fake}"/build-* "${trace}"
  # A process group of its own, as a terminal's foreground job has, and INT at its default: under
  # the test command this test runs from a background worker, whose children start with INT
  # ignored.
  set -m
  PATH="${work}/bin:${PATH}" OMP_NUM_THREADS=8 ARVO_STEP_LOGS="${work}/test-logs" DISPLAY=:0 \
    env --default-signal=INT bash "${fake}/scripts/test.sh" > "${work}/interrupted.out" 2>&1 &
  command_pid=$!
  set +m
  for _ in $(seq 1 300); do
    (( $(started) >= 4 )) && break
    sleep 0.1
  done
  (( $(started) >= 4 )) || fail "${signal}: not everything started"
  if [[ "${signal}" == INT ]]; then kill -INT -- "-${command_pid}"; else kill -TERM "${command_pid}"; fi
  for _ in $(seq 1 300); do
    alive "${command_pid}" || break
    sleep 0.1
  done
  if alive "${command_pid}"; then
    fail "${signal}: the test command did not end"
    kill -KILL -- "-${command_pid}" 2>/dev/null
  fi
  wait "${command_pid}"
  status=$?
  expected=$([[ "${signal}" == INT ]] && echo 130 || echo 143)
  (( status == expected )) || fail "${signal}: the test command returned ${status}"
  sleep 0.5
  while read -r _ pid; do
    if alive "${pid}"; then
      fail "${signal}: process ${pid} ($(tr '\0' ' ' < "/proc/${pid}/cmdline")) still runs"
      kill -KILL "${pid}" 2>/dev/null
    fi
  done < <(grep "^running" "${trace}")
  grep -q "^step 20-waits" "${trace}" && fail "${signal}: a step went on after the interruption"
  [[ -n "${ARVO_SCRIPTS_TEST_VERBOSE:-}" ]] && cat "${work}/interrupted.out"
done

exit $(( failures > 0 ))

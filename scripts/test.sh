#!/usr/bin/env bash
# Builds everything and runs every test: the extra steps in scripts/test.d (sanitizer builds,
# fuzzing), then the CTest suites, display tests under a private Xvfb. Ends with a summary of the
# steps that failed: exit code and the last lines of each one's log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Paths relative to the checkout: builds of another clone (CI's) hit the same compiler cache.
export CCACHE_BASEDIR="$root"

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

# The instrumented builds of the steps take about 2 GB per compiler; steps that do not bound
# their own job count take this one.
export ARVO_JOBS="$(arvo_jobs 2)"

shopt -s nullglob
for step in scripts/test.d/*.sh; do
  run_step "${step}" bash "$step"
done

run_step "CTest" ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

print_step_summary

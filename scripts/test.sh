#!/usr/bin/env bash
# Builds everything and runs every test: the extra steps in scripts/test.d (sanitizer builds,
# fuzzing), then the CTest suites, display tests under a private Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh

source scripts/xvfb.sh
trap stop_display EXIT
start_display

failed=0
shopt -s nullglob
for step in scripts/test.d/*.sh; do
  echo "=== ${step}"
  if ! bash "$step"; then
    echo "FAILED: ${step}"
    failed=1
  fi
done

echo "=== CTest"
if ! ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600; then
  failed=1
fi
exit $failed

#!/usr/bin/env bash
# Installs what is missing, configures and builds everything (plug-ins, tools, tests, benchmarks).
#   scripts/build.sh [extra cmake arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
# About 1 GB per compiler for the Release build; more jobs than that would swap or be killed.
source "$root/scripts/jobs.sh"
cmake --build build -j "$(arvo_jobs 1)"

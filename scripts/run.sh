#!/usr/bin/env bash
# The main job: builds the plug-ins and runs the offline host on an audio file (or on a generated
# test programme when none is given), printing what it measured and where the editor's screenshot is.
#   scripts/run.sh [AUDIO_FILE] [offline-host options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh >/tmp/arvoquintel-build.log 2>&1 || { tail -n 60 /tmp/arvoquintel-build.log; exit 1; }

source scripts/xvfb.sh
trap stop_display EXIT
start_display

mkdir -p out
args=()
for a in "$@"; do
  # Paths given relative to where the caller stood.
  if [ -e "$a" ]; then args+=("$(realpath "$a")"); else args+=("$a"); fi
done
build/tools/offline_host/arvo_offline_host --screenshot "$root/out/arvoquintel-editor.png" "${args[@]}"

#!/usr/bin/env bash
# Starts the Standalone under the test display with a throw-away home folder, lets it run for a
# few seconds and checks that it is still alive (it has no audio device here).
set -u
app="$1"
if [ -z "${DISPLAY:-}" ]; then
  echo "no display"; exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" "$app" > "$home/out.log" 2>&1 &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"; rc=$?
  echo "the Standalone exited early with status $rc"; cat "$home/out.log"; exit 1
fi
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null || true
echo "the Standalone ran for 4 s"

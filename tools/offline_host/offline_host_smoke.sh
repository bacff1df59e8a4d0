#!/usr/bin/env bash
# Runs the offline host on the generated programme and on a generated 5.1 WAV file.
set -euo pipefail
host="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The plug-in writes preferences and presets into the user's folders: use a throw-away home.
export HOME="$work"
"$host" --screenshot "$work/editor.png"
test -s "$work/editor.png"
sox -n -r 44100 -c 6 -b 24 "$work/surround.wav" synth 2 pinknoise vol 0.3
"$host" --no-editor --block 333 "$work/surround.wav"

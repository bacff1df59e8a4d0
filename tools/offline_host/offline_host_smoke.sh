#!/usr/bin/env bash
# Runs the offline host on the generated programme and on a generated 5.1 WAV file.
set -euo pipefail
host="$1"
work=$(mktemp -d)
# A display of its own: the screenshot is taken from the X server, and windows of tests running
# beside this one on a shared display would cover the editor.
source "$(dirname "$0")/../../scripts/xvfb.sh"
unset DISPLAY
start_display
trap 'stop_display; rm -rf "$work"' EXIT
# The plug-in writes preferences and presets into the user's folders: use a throw-away home.
export HOME="$work"
"$host" --screenshot "$work/editor.png"
test -s "$work/editor.png"
# The screenshot shows the measured spectrum: the middle band of the editor holds the curve in the
# spectrum colour (an empty plot holds none of it).
spectrum=$(/usr/bin/convert "$work/editor.png" -gravity center -crop 100%x50%+0+0 +repage \
  -fuzz 15% -fill black +opaque "#00c79c" -fill white -opaque "#00c79c" -format "%[fx:mean]" info:)
awk -v f="$spectrum" 'BEGIN { if (f > 0.001) exit 0; print "no spectrum in the screenshot (" f ")"; exit 1 }'
sox -n -r 44100 -c 6 -b 24 "$work/surround.wav" synth 2 pinknoise vol 0.3
"$host" --no-editor --block 333 "$work/surround.wav"

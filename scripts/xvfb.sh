# Sourced by the run and test scripts: start_display starts a private Xvfb (unless a display is
# already set) and exports DISPLAY; stop_display stops the one it started, by PID;
# start_display_until_exit does both for a script, the display stopped when the script exits.
ARVO_XVFB_PID=""

start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      Xvfb ":${n}" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
      ARVO_XVFB_PID=$!
      export DISPLAY=":${n}"
      local _
      for _ in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
      done
      echo "Xvfb did not start on :${n}" >&2
      return 1
    fi
  done
  echo "no free display number for Xvfb" >&2
  return 1
}

stop_display() {
  if [ -n "$ARVO_XVFB_PID" ]; then
    kill "$ARVO_XVFB_PID" 2>/dev/null || true
    wait "$ARVO_XVFB_PID" 2>/dev/null || true
    ARVO_XVFB_PID=""
  fi
}

# start_display_until_exit: start_display for the calling script, whose exit stops the display.
# The trap is set first: a display that starts while the script is already on its way out is
# stopped too.
start_display_until_exit() {
  trap stop_display EXIT
  start_display
}

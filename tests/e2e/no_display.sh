#!/usr/bin/env bash
# The desktop program started where there is no display: it says so and what to use instead on
# standard error, and ends with status 1, instead of the window system's abort.
# Usage: no_display.sh PROGRAM
set -uo pipefail
program=$1
errors=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1 >/dev/null)
status=$?
expected="quorvane: cannot open a window (no display); quorvane-cli does the same work without one"
if [ "$status" != 1 ] || [ "$errors" != "$expected" ]; then
  echo "no_display: status $status, standard error: $errors" >&2
  exit 1
fi

#!/usr/bin/env bash
# The desktop program under Xvfb: its window has the title and the fixed 640 x 480 size, sits
# in the middle of the screen and paints its list; Escape ends the program with status 0.
# Usage: start_and_escape.sh PROGRAM SCREENSHOT
set -euo pipefail
program=$(realpath "$1")
screenshot=$2
source "$(dirname "$0")/x_session.sh"

start_x_server
start_program "$program"
window=$(wait_for_window "Quorvane 0.9a")

geometry=$(xwininfo -id "$window")
width=$(awk '/^  Width:/ {print $2}' <<<"$geometry")
height=$(awk '/^  Height:/ {print $2}' <<<"$geometry")
left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "window is ${width}x${height}"
[ "$left" = $(((screen_width - 640) / 2)) ] && [ "$top" = $(((screen_height - 480) / 2)) ] ||
  fail "window at $left,$top is not centred"

# No sizing: the window manager is told that the smallest and largest size are both 640 x 480.
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q "minimum size: 640 by 480" <<<"$hints" || fail "no fixed minimum size: $hints"
grep -q "maximum size: 640 by 480" <<<"$hints" || fail "no fixed maximum size: $hints"

# The first paint can take a while on a busy machine: look again until it shows.
list_is_white() {
  import -window root "$screenshot"
  list_colour=$(pixel_colour "$screenshot" $((left + 320)) $((top + 240)))
  [ "$list_colour" = "#FFFFFF" ] || [ "$list_colour" = white ]
}
within_10s list_is_white ||
  fail "the list is not painted white in the middle of the window: $list_colour"

xdotool windowfocus --sync "$window"
# Held down, as a user ends the program: a press already released when the program looks at
# the key does nothing, and on a busy machine a quick tap can be over before it looks.
xdotool keydown Escape
wait_for_program_end
xdotool keyup Escape
[ "$exit_status" = 0 ] || fail "exit status $exit_status after Escape"
echo "passed; screenshot in $screenshot"

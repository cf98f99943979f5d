#!/usr/bin/env bash
# "Tools > Resizable window" under Xvfb: the window manager is told the window may grow; grown
# to the whole screen, as a window manager maximises it, the list fills it with the memory map
# at its right edge; the choice holds in the next run.
# Usage: window_session.sh PROGRAM PASMO ROM_SOURCE SCREENSHOT
set -euo pipefail
program=$1
pasmo=$2
rom_source=$3
screenshot=$4
source "$(dirname "$0")/x_session.sh"


main_window() { visible_window "$main_title" | head -n 1; }
# The smallest size is half the fixed one, and no largest size is set.
may_grow() {
  local hints
  hints=$(xprop -id "$(main_window)" WM_NORMAL_HINTS) || return 1
  grep -q "minimum size: 320 by 240" <<<"$hints" && ! grep -q "maximum size: 640 by 480" <<<"$hints"
}
is_colour() {
  local colour
  colour=$(pixel_colour "$screenshot" "$1" "$2")
  shift 2
  for wanted in "$@"; do [ "$colour" = "$wanted" ] && return 0; done
  return 1
}
# Where the list does not reach, the window's grey shows, and outside the window the screen's
# black.
in_list() { ! is_colour "$1" "$2" "#000000" black "#EFEFEF"; }
# The list's rows reach the screen's bottom-left and run to the strip; the strip shows the
# ROM's bytes at its top and memory not loaded at its bottom.
fills_screen() {
  import -window root "$screenshot"
  in_list 10 760 && in_list 900 760 &&
    is_colour 1016 760 "#E0E0E0" && is_colour 1016 40 "#707070" "#4080E0" "#30A030"
}

"$pasmo" --bin "$rom_source" "$session_dir/rom" >/dev/null || fail "pasmo could not assemble the ROM"
start_x_server
start_and_focus "$program"
ask ctrl+o "Please choose file to load" "rom"
list_again ctrl+t
may_grow && fail "the window may grow before it is chosen"
choose_from_menu alt+t 27                   # Resizable window
within_10s may_grow || fail "the window may not grow: $(xprop -id "$(main_window)" WM_NORMAL_HINTS)"
xdotool windowmove "$(main_window)" 0 0 windowsize "$(main_window)" "$screen_width" "$screen_height"
within_10s fills_screen || fail "the list does not fill the screen (screen in $screenshot)"
press ctrl+q
wait_for_program_end
[ "$exit_status" = 0 ] || fail "exit status $exit_status after Ctrl+Q"

start_and_focus "$program"
within_10s may_grow || fail "the choice did not hold in the next run"
press ctrl+q
wait_for_program_end
echo "passed; screenshot in $screenshot"

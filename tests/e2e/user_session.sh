#!/usr/bin/env bash
# A whole session with the desktop program, driven from outside as a user would: open a file
# through the Open requester, Disassemble, mark the first line as byte data with the pop-up
# menu, Disassemble again, comment that line, save through the Save requester, leave with
# Escape. The saved file must hold exactly the expected bytes, and the exit status must be 0.
# Usage: user_session.sh PROGRAM SCREENSHOT
set -euo pipefail
program=$1
screenshot=$2
source "$(dirname "$0")/x_session.sh"

# Click the title, then walk down to the item. A click that comes while the window is still
# busy may go nowhere; then it is repeated.
choose_from_file_menu() {
  local steps=$1
  for _ in 1 2 3; do
    xdotool mousemove --window "$window" 15 10 click 1
    within 3 menu_window && break
  done
  menu_window >/dev/null || fail_with_screen "the File menu did not open"
  for _ in $(seq "$steps"); do xdotool key Down; done
  xdotool key Return
  within_10s no_menu_window || fail_with_screen "the File menu did not close"
}

# The list's white begins below the menu bar; the first line sits at its top.
first_line_y() {
  local shot="$session_dir/rows.png" y colour
  import -window "$window" "$shot"
  for y in $(seq 0 80); do
    colour=$(pixel_colour "$shot" 600 "$y")
    if [ "$colour" = "#FFFFFF" ] || [ "$colour" = white ]; then
      echo $((y + 8))
      return 0
    fi
  done
  fail_with_screen "no list below the menu bar"
}

select_first_line() {
  local before
  before=$(list_picture)
  xdotool mousemove --window "$window" 100 "$first_line" click 1
  await_list_change "$before" "a click on the first line"
}

# Disassemble from the File menu; the next step waits for the list to show its result.
disassemble() {
  local before
  before=$(list_picture)
  choose_from_file_menu 3
  await_list_change "$before" "Disassemble"
}

start_x_server
# $0000: LD B,C   $0001: LD A,$01
printf '\x41\x3E\x01' >"$session_dir/rom"
# The requesters start in the folder the program was started from, so the name alone will do.
start_program "$program"
window=$(wait_for_window "Quorvane 0.9a")

choose_from_file_menu 1                     # Open...
answer "Please choose file to load" "rom"
disassemble
first_line=$(first_line_y)

select_first_line
xdotool click 3
within_10s menu_window || fail_with_screen "the pop-up menu did not open"
eval "$(xdotool getwindowgeometry --shell "$(menu_window)")"
# Three items of equal height: the middle one is "Mark as byte".
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
within_10s no_menu_window || fail_with_screen "the pop-up menu did not close"

disassemble
select_first_line
choose_from_file_menu 4                     # Comment...
answer "Comment" "letter"                   # replaces the proposed "A", which is selected

choose_from_file_menu 2                     # Save...
answer "Please choose file to save" "session"

import -window root "$screenshot"
# Held down, as a user ends the program: a press already released when the program looks at
# the key does nothing, and on a busy machine a quick tap can be over before it looks.
xdotool keydown Escape
wait_for_program_end
xdotool keyup Escape
[ "$exit_status" = 0 ] || fail "exit status $exit_status after Escape"

saved="$session_dir/session.asm"
[ -f "$saved" ] || fail "no session.asm; the folder holds: $(ls "$session_dir")"
expected=$(printf '0000          41   DEFB $41;letter\r\n0001       3E 01   LD A,$01\r\n' | od -An -c)
actual=$(od -An -c "$saved")
[ "$actual" = "$expected" ] || fail "the saved listing differs:
expected:
$expected
saved:
$actual"
echo "passed; screenshot in $screenshot"

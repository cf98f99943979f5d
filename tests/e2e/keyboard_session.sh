#!/usr/bin/env bash
# A whole session with the desktop program driven by the keyboard alone: open a file, list it,
# go to an address and mark it as byte data by its key, go to another and mark it as word data
# through the pop-up menu opened by the menu key, list again, find a text and comment its line,
# save through the File menu opened with Alt+F, and quit with Ctrl+Q. The saved file must hold
# what the batch tool lists for the same marks, with the comment on the line found.
# Usage: keyboard_session.sh PROGRAM BATCH_TOOL SCREENSHOT
set -euo pipefail
program=$1
batch_tool=$2
screenshot=$3
source "$(dirname "$0")/x_session.sh"

start_x_server
# $0000 LD HL,$8000  $0003 LD A,$41  $0005 LD (HL),A  $0006 INC HL  $0007 JP $0003  $000A 48 69
printf '\x21\x00\x80\x3E\x41\x77\x23\xC3\x03\x00\x48\x69' >"$session_dir/rom"
start_and_focus "$program"

ask ctrl+o "Please choose file to load" "rom"
list_again F5
go_to '$4'            # inside LD A,$41: its line, $0003
press b
go_to '$A'
press Menu
within_10s menu_window || fail_with_screen "the menu key opened no pop-up menu"
import -window root "${screenshot%.png}-popup.png"
xdotool key Down Down Return                # from "Mark as code" to "Mark as word"
within_10s no_menu_window || fail_with_screen "the pop-up menu did not close"
list_again F5
ask_and_list ctrl+f "Find" "jp"
ask ctrl+semicolon "Comment" "again"
choose_from_menu alt+f 1                    # Save...
answer "Please choose file to save" "session"

import -window root "$screenshot"
press ctrl+q
wait_for_program_end
[ "$exit_status" = 0 ] || fail "exit status $exit_status after Ctrl+Q"

saved="$session_dir/session.asm"
[ -f "$saved" ] || fail "no session.asm; the folder holds: $(ls "$session_dir")"
expected=$("$batch_tool" --byte 3 --word 10 "$session_dir/rom" |
  sed 's/JP \$0003\r$/JP $0003;again\r/' | od -An -c)
actual=$(od -An -c "$saved")
grep -q 'DEFW $6948' "$saved" || fail "no word at \$000A in the saved listing"
grep -q ';again' "$saved" || fail "no comment in the saved listing"
[ "$actual" = "$expected" ] || fail "the saved listing differs from the batch tool's:
expected:
$expected
saved:
$actual"
echo "passed; screenshots in $screenshot and ${screenshot%.png}-popup.png"

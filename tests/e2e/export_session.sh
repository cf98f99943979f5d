#!/usr/bin/env bash
# Exporting a source from the desktop program, driven from outside: open a file, list it, mark
# a word by its key, list again, comment a line, export for pasmo through the Tools menu and
# for z80asm with Ctrl+E and the requester's second entry, quit. Both sources must assemble
# with the real assemblers to the file's bytes and carry the mark and the comment.
# Usage: export_session.sh PROGRAM SCREENSHOT
set -euo pipefail
program=$1
screenshot=$2
source "$(dirname "$0")/x_session.sh"

export_title="Please choose file to export"

start_x_server
write_little_rom
start_and_focus "$program"
open_mark_and_comment_little_rom

# Through the menu: from its first item the Up key goes round to the last, "Export source...".
press alt+t
within_10s menu_window || fail_with_screen "Alt+T opened no menu"
xdotool key Up
import -window root "${screenshot%.png}-menu.png"
xdotool key Return
within_10s no_menu_window || fail_with_screen "the Tools menu did not close"
answer "$export_title" "session"

# By its key, with the requester's second entry: Tab leads from the name to the list of types.
press ctrl+e
within_10s has_focus "$export_title" || fail_with_screen "Ctrl+E showed no requester"
within_10s drawn "$export_title" || fail_with_screen "the requester is not drawn"
xdotool type --delay 20 "session"
xdotool key Tab Down
import -window root "$screenshot"
xdotool key Return
within_10s no_window "$export_title" || fail_with_screen "the requester did not close"

press ctrl+q
wait_for_program_end
[ "$exit_status" = 0 ] || fail "exit status $exit_status after Ctrl+Q"

check_source() {
  local source=$1 assembler=$2 shift_text=$3
  [ -f "$source" ] || fail "no $(basename "$source"); the folder holds: $(ls "$session_dir")"
  grep -q "JP L0000  *; again"$'\r'"\$" "$source" || fail "no comment on the jump in $source"
  grep -q 'DEFW $6948' "$source" || fail "no word at \$000A in $source"
  grep -q "        $shift_text"$'\r'"\$" "$source" || fail "no $shift_text in $source"
  grep -q 'DEFB $ED,$4C  *; NEG' "$source" || fail "ED 4C not written as bytes in $source"
  if [ "$assembler" = pasmo ]; then
    pasmo "$source" "$session_dir/$assembler.bin" >"$session_dir/$assembler.log" 2>&1 ||
      fail "pasmo refused $source: $(cat "$session_dir/$assembler.log")"
  else
    z80asm -i "$source" -o "$session_dir/$assembler.bin" >"$session_dir/$assembler.log" 2>&1 ||
      fail "z80asm refused $source: $(cat "$session_dir/$assembler.log")"
  fi
  cmp "$session_dir/rom" "$session_dir/$assembler.bin" ||
    fail "$assembler does not give back the file's bytes from $source"
}

check_source "$session_dir/session.asm" pasmo "SLL (HL)"
check_source "$session_dir/session.z80" z80asm "SLI (HL)"
echo "passed; screenshots in $screenshot and ${screenshot%.png}-menu.png"

#!/usr/bin/env bash
# Reading a ROM in the desktop program, from the keyboard: open the test ROM, trace it, name the
# routine that prints a text, follow a call to it and come back, list who calls it and go to
# one, mark two bytes as a text, undo and redo that, then save the listing, the source and a
# project. The batch tool must list and export the project exactly as the window saved them,
# every call of the routine must show its name, and the source must assemble back to the ROM.
# Usage: interactive_session.sh PROGRAM BATCH_TOOL PASMO ROM_SOURCE SCREENSHOT
set -euo pipefail
program=$1
batch_tool=$2
pasmo=$3
rom_source=$4
screenshot=$5
source "$(dirname "$0")/x_session.sh"

"$pasmo" --bin "$rom_source" "$session_dir/rom" >/dev/null || fail "pasmo could not assemble the ROM"
start_x_server
start_and_focus "$program"

# The ROM's routine that prints the text HL points at starts at $0122; $0119 calls it.
ask ctrl+o "Please choose file to load" "rom"
tell_rom_call_arguments
list_again ctrl+t
go_to '$122'
ask_and_list l "Label" "print"

# Follow the call at $0119 to the routine, comment there, and come back to comment the call.
go_to '$119'
press_and_list Return
ask ctrl+semicolon "Comment" "callee"
press_and_list alt+Left
ask ctrl+semicolon "Comment" "caller"

# Who calls the routine, found by its name: the first is the CALL in RST $18's routine.
go_to print
before=$(list_picture)
press ctrl+r
within_10s has_focus "References" || fail_with_screen "no References box"
import -window root "${screenshot%.png}-references.png"
xdotool key Return
within_10s no_window "References" || fail_with_screen "the References box did not close"
await_list_change "$before" "Return in the References box"
ask ctrl+semicolon "Comment" "first caller"

# The "OK" that the table of messages points at, two lines from $019E that the trace left as
# bytes, as a text; undone, exported, redone.
go_to '$19E'
press_and_list shift+Down
press t
press_and_list ctrl+z
ask ctrl+e "Please choose file to export" "undone"
press_and_list ctrl+shift+z

import -window root "$screenshot"
choose_from_menu alt+f 1                    # Save...
answer "Please choose file to save" "session"
ask ctrl+e "Please choose file to export" "source"
ask ctrl+shift+s "Please choose project file to save" "session"
press ctrl+q
wait_for_program_end
[ "$exit_status" = 0 ] || fail "exit status $exit_status after Ctrl+Q"

for file in session.asm source.asm undone.asm session.qvp; do
  [ -f "$session_dir/$file" ] || fail "no $file; the folder holds: $(ls "$session_dir")"
done
saved="$session_dir/session.asm"
grep -q $'^print:\r$' "$saved" || fail "no line of its own for the name"
grep -q $'^0122 .*LD A,(HL);callee\r$' "$saved" || fail "Return did not follow the call"
grep -q $'^0119 .*CALL print;caller\r$' "$saved" || fail "Alt+Left did not come back"
grep -q $'^0019 .*CALL print;first caller\r$' "$saved" || fail "References did not go to a caller"
# Every CALL of $0122 that the batch tool lists without names shows the name in the window.
calls=$("$batch_tool" --trace --rst 8:byte --rst '$18:string' --no-names "$session_dir/rom" |
  grep -c 'CALL \$0122')
named=$(grep -c 'CALL print' "$saved")
[ "$calls" -ge 2 ] && [ "$calls" = "$named" ] || fail "$calls calls of \$0122, $named named"
grep -q '^user-text \$019E-\$019F$' "$session_dir/session.qvp" ||
  fail "the project holds no text \$019E-\$019F: $(cat "$session_dir/session.qvp")"

# The export from the window's requester: the undone one has no text there, the redone one has.
exported="$session_dir/source.asm"
undone="$session_dir/undone.asm"
# The trace finds the other "OK", behind a RST $18, by itself.
[ "$(grep -c 'DEFM "OK"' "$exported")" = 2 ] || fail "the export has no text \"OK\" at \$019E"
[ "$(grep -c 'DEFM "OK"' "$undone")" = 1 ] || fail "Undo left the text \"OK\" at \$019E"

listed=$("$batch_tool" --project "$session_dir/session.qvp" | od -An -c)
[ "$listed" = "$(od -An -c "$saved")" ] || fail "the batch tool lists the project otherwise:
$(diff <("$batch_tool" --project "$session_dir/session.qvp") "$saved" | head -20)"
source=$("$batch_tool" --project "$session_dir/session.qvp" --export pasmo | od -An -c)
[ "$source" = "$(od -An -c "$exported")" ] || fail "the batch tool exports the project otherwise:
$(diff <("$batch_tool" --project "$session_dir/session.qvp" --export pasmo) "$exported" | head -20)"
"$pasmo" --bin "$exported" "$session_dir/again" >/dev/null || fail "pasmo refused the export"
cmp -s "$session_dir/rom" "$session_dir/again" || fail "the export assembles to other bytes"
echo "passed; screenshots in $screenshot and ${screenshot%.png}-references.png"

#!/usr/bin/env bash
# Tracing in the desktop program, driven by the keyboard: open the test ROM, tell it what
# follows RST $08 and RST $18 through "Tools > Call arguments...", trace it with Ctrl+T, and
# save. The saved file must hold what the batch tool lists with --trace and the same rules,
# with the comment on the one line where the flow is lost.
# Usage: trace_session.sh PROGRAM BATCH_TOOL PASMO ROM_SOURCE SCREENSHOT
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

press ctrl+o
answer "Please choose file to load" "rom"
tell_rom_call_arguments
list_again ctrl+t
import -window root "$screenshot"
choose_from_menu alt+f 1                    # Save...
answer "Please choose file to save" "traced"
press ctrl+q
wait_for_program_end
[ "$exit_status" = 0 ] || fail "exit status $exit_status after Ctrl+Q"

saved="$session_dir/traced.asm"
[ -f "$saved" ] || fail "no traced.asm; the folder holds: $(ls "$session_dir")"
report=$("$batch_tool" --trace --rst 8:byte --rst '$18:string' --trace-report \
  "$session_dir/rom" 2>&1 >/dev/null)
# The lost flows come first, then the regions "$FIRST-$LAST: KIND, REASON" from the first byte
# of the ROM to its last, each behind the one before.
lost=$(sed '/^\$/,$d' <<<"$report")
[ "$lost" = "00AA: flow lost: jump to an address computed at run time" ] ||
  fail "the batch tool reports: $lost"
regions=$(sed -n '/^\$/,$p' <<<"$report")
behind=0
while read -r region; do
  [[ $region =~ ^\$([0-9A-F]{4})-\$([0-9A-F]{4}):\ (code|data|text),\  ]] ||
    fail "not a region: $region"
  (( 16#${BASH_REMATCH[1]} == behind )) || fail "not behind the region before: $region"
  behind=$(( 16#${BASH_REMATCH[2]} + 1 ))
done <<<"$regions"
(( behind == $(stat -c %s "$session_dir/rom") )) || fail "the regions end at $behind"
grep -q '^\$00AF-\$00B6: data, a table of 4 addresses of code, loaded at \$009E$' <<<"$regions" ||
  fail "the table of commands is not a region of its own: $regions"
grep -q ': code, reached from \$0082 (RST)$' <<<"$regions" ||
  fail "no region says which restart reached it: $regions"
expected=$("$batch_tool" --trace --rst 8:byte --rst '$18:string' "$session_dir/rom" |
  sed 's/JP (HL)\r$/JP (HL);flow lost: jump to an address computed at run time\r/' | od -An -c)
actual=$(od -An -c "$saved")
grep -q 'DEFW \$00B7' "$saved" || fail "the table of commands is not listed as words"
[ "$actual" = "$expected" ] || fail "the saved listing differs from the batch tool's:
$(diff <(echo "$expected") <(echo "$actual") | head -20)"
echo "passed; screenshot in $screenshot"

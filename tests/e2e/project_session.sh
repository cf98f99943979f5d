#!/usr/bin/env bash
# A project kept across two runs of the desktop program, driven from outside. The first run
# opens a file, lists it, marks a word, comments a line, names an address, saves the listing,
# exports it and saves a project. The second run opens the project, saves the listing and
# exports again: both must be byte for byte those of the first run, and those the batch tool
# makes of the project.
# Usage: project_session.sh PROGRAM BATCH_TOOL SCREENSHOT
set -euo pipefail
program=$1
batch_tool=$2
screenshot=$3
source "$(dirname "$0")/x_session.sh"

quit_program() {
  press ctrl+q
  wait_for_program_end
  [ "$exit_status" = 0 ] || fail "exit status $exit_status after Ctrl+Q"
}

# The listing and the exported source, under names that end in the run's number.
save_listing_and_source() {
  ask ctrl+s "Please choose file to save" "listing$1"
  ask ctrl+e "Please choose file to export" "source$1"
}

start_x_server
write_little_rom

start_and_focus "$program"
open_mark_and_comment_little_rom
go_to '$0'
ask_and_list l "Label" "START"
save_listing_and_source 1
ask ctrl+shift+s "Please choose project file to save" "session"
quit_program
[ -f "$session_dir/session.qvp" ] || fail "no session.qvp; the folder holds: $(ls "$session_dir")"

start_and_focus "$program"
ask_and_list ctrl+shift+o "Please choose project to open" "session.qvp"
import -window root "$screenshot"
save_listing_and_source 2
quit_program

for name in listing1.asm listing2.asm source1.asm source2.asm; do
  [ -f "$session_dir/$name" ] || fail "no $name; the folder holds: $(ls "$session_dir")"
done
# The label shows in the listing on its own line and at the jump.
grep -q 'JP START;again'$'\r'"\$" "$session_dir/listing1.asm" ||
  fail "no name and comment on the jump in the listing: $(cat "$session_dir/listing1.asm")"
grep -q "^START:"$'\r'"\$" "$session_dir/listing1.asm" || fail "no line of START in the listing"
grep -q 'DEFW \$6948' "$session_dir/listing1.asm" || fail "no word at \$000A in the listing"
grep -q "^START:"$'\r'"\$" "$session_dir/source1.asm" || fail "no label START in the source"
grep -q "JP START  *; again"$'\r'"\$" "$session_dir/source1.asm" ||
  fail "the jump neither goes to START nor carries the comment in the source"
cmp "$session_dir/listing1.asm" "$session_dir/listing2.asm" ||
  fail "the reopened project lists otherwise: $(diff "$session_dir/listing1.asm" "$session_dir/listing2.asm")"
cmp "$session_dir/source1.asm" "$session_dir/source2.asm" ||
  fail "the reopened project exports otherwise: $(diff "$session_dir/source1.asm" "$session_dir/source2.asm")"
(cd "$session_dir" && "$batch_tool" --project session.qvp >cli.asm) ||
  fail "the batch tool refused the project"
cmp "$session_dir/listing2.asm" "$session_dir/cli.asm" ||
  fail "the batch tool lists the project otherwise: $(diff "$session_dir/listing2.asm" "$session_dir/cli.asm")"
(cd "$session_dir" && "$batch_tool" --project session.qvp --export pasmo >cli-source.asm) ||
  fail "the batch tool refused to export the project"
cmp "$session_dir/source2.asm" "$session_dir/cli-source.asm" ||
  fail "the batch tool exports the project otherwise: $(diff "$session_dir/source2.asm" "$session_dir/cli-source.asm")"
echo "passed; screenshot in $screenshot"

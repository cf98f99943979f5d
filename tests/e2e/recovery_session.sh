#!/usr/bin/env bash
# The work kept in the user's state folder, driven from outside. The same work on the test ROM
# (a trace with the rules of its restarts, two routines named, a call commented) is done in
# each run: saved as a project in the first, which then keeps nothing; cut short by SIGKILL
# once the state folder holds it in the second; reopened in the third with "Tools > Reopen last
# session" and saved as a project, which must be the first run's byte for byte. Escape and
# SIGTERM keep the same work as the state folder held at the kill, and a run of the original
# commands alone, with nothing unsaved, keeps nothing.
# Usage: recovery_session.sh PROGRAM PASMO ROM_SOURCE SCREENSHOT
set -euo pipefail
program=$1
pasmo=$2
rom_source=$3
screenshot=$4
source "$(dirname "$0")/x_session.sh"

kept="$XDG_STATE_HOME/quorvane/last-session.qvp"
kept_image="$XDG_STATE_HOME/quorvane/last-session.image"

work_on_rom() {
  ask ctrl+o "Please choose file to load" "rom"
  tell_rom_call_arguments
  list_again ctrl+t
  go_to '$0122'
  ask_and_list l "Label" "print_line"
  go_to '$0186'
  ask_and_list l "Label" "read_key"
  go_to '$0019'
  ask ctrl+semicolon "Comment" "prints the banner"
}

ended_with() {
  local how=$1
  wait_for_program_end
  xdotool keyup Escape
  [ "$exit_status" = 0 ] || fail "exit status $exit_status after $how"
}

# Held down, as start_and_escape.sh holds it: a tap can be over before the program looks.
hold_escape() {
  within_10s has_focus "$main_title" || fail_with_screen "the main window did not get the focus"
  xdotool keydown Escape
}

holds_the_work() { grep -q '^comment \$0019 "prints the banner"$' "$kept"; }

"$pasmo" --bin "$rom_source" "$session_dir/rom" >/dev/null || fail "pasmo could not assemble the ROM"
start_x_server

start_and_focus "$program"
work_on_rom
ask ctrl+shift+s "Please choose project file to save" "saved"
press ctrl+q
ended_with Ctrl+Q
[ -f "$session_dir/saved.qvp" ] || fail "no saved.qvp; the folder holds: $(ls "$session_dir")"
[ ! -e "$kept" ] || fail "work saved as a project, yet kept: $(cat "$kept")"

start_and_focus "$program"
work_on_rom
within_10s holds_the_work || fail_with_screen "the state folder did not take the work"
kill -KILL "$program_pid"
wait "$program_pid" || true
program_pid=""
cp "$kept" "$session_dir/killed.qvp"
cmp -s "$kept_image" "$session_dir/rom" || fail "the image kept is not the ROM"
grep -q '^label \$0122 print_line$' "$kept" || fail "no first name kept: $(cat "$kept")"
grep -q '^label \$0186 read_key$' "$kept" || fail "no second name kept: $(cat "$kept")"
grep -q '^traced ' "$kept" || fail "no trace kept: $(cat "$kept")"

mv "$session_dir/rom" "$session_dir/rom.away"  # the copy serves
start_and_focus "$program"
before=$(list_picture)
choose_from_menu alt+t 26                   # Reopen last session
await_list_change "$before" "Reopen last session"
import -window root "$screenshot"
ask ctrl+shift+s "Please choose project file to save" "reopened"
press ctrl+q
ended_with Ctrl+Q
mv "$session_dir/rom.away" "$session_dir/rom"
cmp "$session_dir/saved.qvp" "$session_dir/reopened.qvp" ||
  fail "the reopened session saves otherwise: $(diff "$session_dir/saved.qvp" "$session_dir/reopened.qvp")"
[ ! -e "$kept" ] || fail "the reopened work, saved, is still kept"

leave_by_escape() { hold_escape; }
leave_by_sigterm() { kill -TERM "$program_pid"; }
for leave in leave_by_escape leave_by_sigterm; do
  start_and_focus "$program"
  work_on_rom
  "$leave"
  ended_with "$leave"
  cmp "$kept" "$session_dir/killed.qvp" ||
    fail "$leave keeps otherwise: $(diff "$session_dir/killed.qvp" "$kept")"
  rm -r "$XDG_STATE_HOME"
done

start_and_focus "$program"
ask ctrl+o "Please choose file to load" "rom"
list_again F5
ask ctrl+s "Please choose file to save" "listing"
hold_escape
ended_with Escape
[ -f "$session_dir/listing.asm" ] || fail "no listing.asm; the folder holds: $(ls "$session_dir")"
[ ! -e "$XDG_STATE_HOME/quorvane/last-session.qvp" ] && [ ! -e "$kept_image" ] ||
  fail "a session without work kept: $(ls -R "$XDG_STATE_HOME")"
echo "passed; screenshot in $screenshot"

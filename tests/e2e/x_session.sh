# Shared by the end-to-end tests: a private Xvfb server for the real program, and helpers to
# start it, find its window, drive it and collect its exit status. Source it; it cleans up on
# exit.

# In the sanitizer build, leaks inside system libraries would fail the program's exit status.
export LSAN_OPTIONS="suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")")/system_leaks.supp"

screen_width=1024
screen_height=768
session_dir=$(mktemp -d)
# The program keeps its state (the work of the last session, the window's settings) here, not
# in the user's own folder.
export XDG_STATE_HOME="$session_dir/state"
xvfb_pid=""
program_pid=""

end_session() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$session_dir"
}
trap end_session EXIT

fail() {
  echo "FAILED: $*" >&2
  [ -s "$session_dir/program.log" ] && sed 's/^/program: /' "$session_dir/program.log" >&2
  exit 1
}

start_x_server() {
  # -noreset: by default the server resets whenever its last client leaves (each xdotool or
  # xdpyinfo call), and a program that connects during the reset is refused.
  Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp -noreset \
    3>"$session_dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$session_dir/display" ] && break
    sleep 0.1
  done
  [ -s "$session_dir/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$session_dir/display")"
  # The program must find the server answering, not only named.
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
  export QT_QPA_PLATFORM=xcb
}

# start_program PROGRAM [ARGS...]: runs it in the background from the session folder.
start_program() {
  (cd "$session_dir" && exec "$@") >"$session_dir/program.log" 2>&1 &
  program_pid=$!
}

# Prints the id of the window with that exact title once it is mapped.
wait_for_window() {
  local title=$1 id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window titled '$title'"
  echo "$id"
}

# Waits up to 10 s for the program to end; its exit status is then in exit_status.
wait_for_program_end() {
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program_pid" 2>/dev/null; then fail "the program did not end"; fi
  exit_status=0
  wait "$program_pid" || exit_status=$?
  program_pid=""
}

# The colour of one pixel of a screenshot, as ImageMagick names it ("#FFFFFF" or "white").
pixel_colour() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | awk '{print $3}'
}

# ---- Driving the program: these expect $screenshot, the path for a screenshot on failure.

# within SECONDS COMMAND...: runs the command until it succeeds, for at most that long.
within() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
within_10s() { within 10 "$@"; }

fail_with_screen() {
  import -window root "$screenshot" 2>/dev/null || true
  fail "$* (screen in $screenshot)"
}

visible_window() { xdotool search --onlyvisible --name "^$1\$"; }
no_window() { ! visible_window "$1"; }
has_focus() { [ "$(xdotool getwindowfocus)" = "$(visible_window "$1")" ]; }

# An open menu is a window of its own without a title: it goes by the program's name.
menu_window() {
  local window
  for window in $(xdotool search --onlyvisible --class quorvane); do
    if [ "$(xdotool getwindowname "$window")" = quorvane ]; then
      echo "$window"
      return 0
    fi
  done
  return 1
}
no_menu_window() { ! menu_window; }

# A window is drawn once its picture holds more than its background: a box that has the
# focus but is not drawn yet may not take keys.
drawn() {
  local window colours
  window=$(visible_window "$1" | head -n 1) && [ -n "$window" ] || return 1
  colours=$(import -window "$window" -format '%k' info: 2>/dev/null) || return 1
  [ "${colours:-0}" -gt 2 ]
}

# Types into the requester or box that has the focus and confirms. The name field's completer
# may take the first Return for itself, so Return is pressed until the window has gone.
answer() {
  local title=$1 text=$2
  within_10s has_focus "$title" || fail_with_screen "no window \"$title\" with the focus"
  within_10s drawn "$title" || fail_with_screen "the window \"$title\" is not drawn"
  xdotool type --delay 20 "$text"
  for _ in 1 2 3; do
    xdotool key Return
    if within_10s no_window "$title"; then
      # The completer's pop-up can outlive its requester for a moment, holding the keyboard.
      within_10s no_menu_window || fail_with_screen "a pop-up of \"$title\" stayed open"
      return 0
    fi
  done
  fail_with_screen "\"$title\" did not close"
}

# Driving the program from the keyboard: the title of its main window; a key for the main
# window once it has the focus back from a box or menu; a key that puts up a box, and the answer
# typed into it; a key that opens a menu, and the Down key walked from its first item to the one
# wanted.
main_title="Quorvane 0.9a"

press() {
  within_10s has_focus "$main_title" || fail_with_screen "the main window did not get the focus"
  xdotool key "$@"
}

# The list's picture, as a digest: the rows it shows and which is selected.
# "none" while the main window is not shown.
list_picture() {
  local window
  window=$(visible_window "$main_title" | head -n 1) && [ -n "$window" ] || { echo none; return 0; }
  { import -window "$window" -crop 560x440+4+24 +repage -depth 8 rgb:- 2>/dev/null || echo none; } |
    md5sum
}

# Waits until the list shows another picture than before, then until the picture holds still:
# the listing has run to its end and the window takes keys again.
list_changed_from() {
  local now
  now=$(list_picture)
  [ "$now" != none ] && [ "$now" != "$1" ]
}
list_holds_still() {
  local first
  first=$(list_picture)
  [ "$first" != none ] && [ "$first" = "$(list_picture)" ]
}
await_list_change() {
  local before=$1 what=$2
  within_10s list_changed_from "$before" || fail_with_screen "the list did not change after $what"
  within_10s list_holds_still || fail_with_screen "the list did not hold still after $what"
}

# press_and_list KEY...: a command that changes the list (Follow, Back, Undo, a run selected);
# the next step waits for the list to show its result.
press_and_list() {
  local before
  before=$(list_picture)
  press "$@"
  await_list_change "$before" "$*"
}

# list_again KEY: Disassemble (F5) or Trace code (Ctrl+T), which list the image. A key pressed
# just as a requester hands the keyboard back to the main window can go astray on a loaded
# machine; these two give the same listing when given twice, so one that shows nothing is
# pressed again.
list_again() {
  local before
  before=$(list_picture)
  press "$1"
  within 5 list_changed_from "$before" || press "$1"
  await_list_change "$before" "$1"
}

ask() {
  local key=$1 title=$2 text=$3
  press "$key"
  answer "$title" "$text"
}

# ask_and_list KEY TITLE TEXT: a box whose answer changes the list (Go to, Find, Label).
ask_and_list() {
  local before
  before=$(list_picture)
  ask "$@"
  await_list_change "$before" "$1 \"$3\""
}
go_to() { ask_and_list ctrl+g "Go to address" "$1"; }

choose_from_menu() {
  local key=$1 downs=$2
  # As the keys of a listing (see list_again), once again when the menu does not open.
  press "$key"
  within 5 menu_window || press "$key"
  within_10s menu_window || fail_with_screen "no menu opened by $key"
  for _ in $(seq "$downs"); do xdotool key Down; done
  xdotool key Return
  within_10s no_menu_window || fail_with_screen "the menu opened by $key did not close"
}

# ---- Sessions.

# Tells the program through "Tools > Call arguments..." what follows the restarts of the test ROM
# (tests/programs/rom.asm): an error number after RST $08, a text after RST $18.
tell_rom_call_arguments() {
  choose_from_menu alt+t 9                    # Call arguments...
  answer "Call arguments" '8:byte'
  choose_from_menu alt+t 9
  answer "Call arguments" '$18:string'
}

# start_and_focus PROGRAM: starts it and gives its main window the focus, ready for keys.
start_and_focus() {
  local window
  start_program "$1"
  window=$(wait_for_window "$main_title")
  xdotool windowfocus --sync "$window"
}

# The little image that the export and project sessions work on, with an undocumented SLL,
# a NEG that no assembler writes as ED 4C, a jump and a text:
# $0000 LD HL,$000A  $0003 SLL (HL)  $0005 NEG (ED 4C)  $0007 JP $0000  $000A 48 69  $000C NOP
write_little_rom() {
  printf '\x21\x0A\x00\xCB\x36\xED\x4C\xC3\x00\x00\x48\x69\x00' >"$session_dir/rom"
}

# Opens it and lists it, marks the text at $000A as a word by its key, lists again and
# comments the JP at $0007.
open_mark_and_comment_little_rom() {
  ask ctrl+o "Please choose file to load" "rom"
  list_again F5
  go_to '$A'
  press w
  list_again F5
  go_to '$7'
  ask ctrl+semicolon "Comment" "again"
}

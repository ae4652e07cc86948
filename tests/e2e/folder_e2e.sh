#!/usr/bin/env bash
# End-to-end test of one window per image folder and of the start after a
# crash, with the real program on its own Xvfb server, driven with xdotool:
#
#   1. a first window on the folder holds its lock and removes a temporary
#      file left by a write that a crash cut short (and no other file);
#   2. a second window on the same folder shows a box instead, and after OK
#      ends with status 1, having written nothing in the folder (a temporary
#      file of the first window's stays);
#   3. the first window draws and is killed with SIGKILL;
#   4. the next start asks whether to restore; Yes (the default) shows the
#      drawing, its name label red (unsaved);
#   5. that window closes cleanly (No at the save question), and the start
#      after it asks nothing: the label is green.
#
# Usage: folder_e2e.sh DISCTRACE CLOSE_REQUEST
#   DISCTRACE      the built program
#   CLOSE_REQUEST  the helper that sends WM_DELETE_WINDOW to a window
# Screenshots are kept in ./folder_e2e_shots for a look after a failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/folder_common.sh"

if [ $# -ne 2 ]; then
  echo "usage: $0 DISCTRACE CLOSE_REQUEST" >&2
  exit 2
fi
app=$1
close_request=$2
need_tools

set_up_folder folder_e2e

step=start

# The image the windows open: cell 390 (row 19, column 10), recorded as the
# last image.
printf ' 390 \r\n' >"$images/named.txt"
printf 'named\r\n' >"$images/lastopened.dat"
# Left by a killed write, beside a file of the user's with a like name.
printf 'half' >"$images/.disctrace-a1B2c3.tmp"
printf 'mine' >"$images/.disctrace-notes.txt"

start_xvfb

# ---- 1. the first window holds the folder ------------------------------------
step=first-window
win=
start_app first
wait_main
first_pid=$(cat "$work/first.pid")
wait_until 10 test -f "$images/disctrace.lock" || fail "the first window holds no lock file in the folder"
[ "$(head -n 1 "$images/disctrace.lock")" = "$first_pid" ] ||
  fail "the lock file does not name the first window's process $first_pid: $(head -n 1 "$images/disctrace.lock")"
wait_until 10 label_is "$green" || fail "the first window's name label is not green: $(pixel $((win_x + 124)) $((win_y + 20)))"
[ ! -e "$images/.disctrace-a1B2c3.tmp" ] || fail "the first window left the stale temporary file"
[ "$(cat "$images/.disctrace-notes.txt")" = mine ] || fail "the first window touched a file of the user's"
echo "first window $win (process $first_pid) holds the folder"

# ---- 2. a second window on the same folder ----------------------------------
step=second-window
# Every entry with its size and time, and the folder's own time, which any
# file made or removed in it changes.
listing() { ls -lA --time-style=full-iso "$images" && stat -c %y "$images"; }
# As if the first window were writing: the second must leave it alone.
printf 'busy' >"$images/.disctrace-Zz9yY8.tmp"
listing >"$work/before.ls"
refused second
listing >"$work/after.ls"
cmp -s "$work/before.ls" "$work/after.ls" ||
  fail "the second window wrote in the folder: $(diff "$work/before.ls" "$work/after.ls")"
rm -f "$images/.disctrace-Zz9yY8.tmp"
echo "the second window showed its box and ended with status 1, the folder untouched"

# ---- 3. the first window draws and is killed --------------------------------
step=draw-and-kill
drawn=(42 43 44 45)
draw "${drawn[@]}"
shot before-kill
kill -9 "$first_pid"
ended first 137
[ -f "$images/disctrace.lock" ] || fail "the killed window's lock file is gone"
echo "drew cells ${drawn[*]} and killed the window"

# ---- 4. the next start offers the drawing back ------------------------------
step=restore
restore third "${drawn[@]}"
# Drawn on the named image, the drawing keeps its cell 390.
cell_is 19 10 "$blue" || fail "cell 390, drawn on, is not shown blue"
echo "the restore question came; Yes showed the drawing, unsaved"

# ---- 5. a clean close, and a start that asks nothing ------------------------
step=clean-close
"$close_request" "$win" || fail "could not send the close request"
wait_dialog save-question
xdotool key alt+n
ended third 0
[ ! -e "$images/disctrace.lock" ] || fail "the lock file is left after a clean close"
file_is "$images/windowstate.dat" closed$'\r' || fail "windowstate.dat does not say closed: $(od -c "$images/windowstate.dat" | head -n 2)"

step=calm-start
win=
start_app fourth
wait_main
# The question would have come before the window.
no_dialog || fail "the start after a clean close showed a box"
wait_until 10 label_is "$green" || fail "the name label is not green after a clean close: $(pixel $((win_x + 124)) $((win_y + 20)))"
wait_until 10 cell_is 19 10 "$blue" || fail "the named image is not shown"
shot calm-start
"$close_request" "$win" || fail "could not send the close request"
ended fourth 0
echo "a clean close leaves nothing to restore"
echo "PASS"

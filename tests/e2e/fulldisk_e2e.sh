#!/usr/bin/env bash
# End-to-end test of a start on a full image folder, with the real program on
# its own Xvfb server, driven with xdotool:
#
#   1. the folder, a tmpfs of its own, is full to its last byte: the start
#      shows a box before the window opens, and makes no lock file and no
#      windowstate.dat;
#   2. room comes back and a stroke is autosaved: the window now holds the
#      lock, and windowstate.dat says unsaved, with no further box;
#   3. a second window on the folder shows its box and ends with status 1;
#   4. the first window is killed with SIGKILL; the next start asks whether
#      to restore, and Yes shows the drawing.
#
# Mounting the tmpfs needs root: as any other user the test is skipped
# (status 77).
#
# Usage: fulldisk_e2e.sh DISCTRACE
# Screenshots are kept in ./fulldisk_e2e_shots for a look after a failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/folder_common.sh"

if [ $# -ne 1 ]; then
  echo "usage: $0 DISCTRACE" >&2
  exit 2
fi
app=$1
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: mounting a tmpfs needs root"
  exit 77
fi
need_tools

set_up_folder fulldisk_e2e

step=start
mount -t tmpfs -o size=256k,mode=0755 tmpfs "$images" || fail "could not mount a tmpfs on the image folder"
at_exit+=('umount -l "$images"')
# The image the windows open: cell 390 (row 19, column 10).
printf ' 390 \r\n' >"$images/named.txt"
printf 'named\r\n' >"$images/lastopened.dat"
cat /dev/zero >"$images/filler" 2>/dev/null
! printf x >>"$images/filler" 2>/dev/null || fail "the tmpfs did not fill up"

start_xvfb

# ---- 1. a start on the full folder ------------------------------------------
step=full-start
win=
start_app first
first_pid=$(cat "$work/first.pid")
wait_dialog lock-not-written
[ -z "$(main_windows)" ] || fail "the window appeared before the box about the lock"
for name in disctrace.lock windowstate.dat; do
  [ ! -e "$images/$name" ] || fail "the start on a full folder made $name"
done
xdotool key Return
wait_main
wait_no_dialog lock-not-written
echo "the start on the full folder showed its box and opened without a lock"

# ---- 2. room again, and an autosave takes the lock ---------------------------
step=room-again
rm "$images/filler"
drawn=(42 43 44 45)
draw "${drawn[@]}"
[ "$(head -n 1 "$images/disctrace.lock" 2>/dev/null)" = "$first_pid" ] ||
  fail "the autosave did not take the lock for process $first_pid"
no_dialog || fail "the retry that took the lock showed a box"
echo "with room again the autosave took the lock and recorded the unsaved drawing"

# ---- 3. a second window is refused -------------------------------------------
step=second-window
refused second
echo "the second window showed its box and ended with status 1"

# ---- 4. a kill, and the start after it offers the drawing back --------------
step=kill-and-restore
kill -9 "$first_pid"
ended first 137
restore third "${drawn[@]}"
echo "the restore question came after the kill; Yes showed the drawing"
echo "PASS"

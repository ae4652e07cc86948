# Shared by the end-to-end tests of one window per image folder, sourced
# after common.sh. The sourcing script sets app (the built program) and
# calls set_up_folder before it starts anything.

# set_up_folder TAG: the work folder (make_work TAG) with an empty image
# folder, images, in it, and the clean-up at the exit: the programs started
# (running) and the Xvfb server end, the commands in at_exit run, and the
# work folder goes.
at_exit=()
set_up_folder() {
  make_work "$1"
  images=$work/images
  mkdir -p "$images"
  xvfb_pid=
  xvfb_display=
  running=()
  trap clean_up EXIT
}
clean_up() {
  for pid in "${running[@]}"; do kill -9 "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  local command
  for command in "${at_exit[@]}"; do eval "$command"; done
  rm -rf "$work"
}

# start_app TAG: runs the program on the image folder. Its pid goes to
# $work/TAG.pid and, once it has ended, its exit status to $work/TAG.status,
# so that the test can poll for its end without reaping it itself.
start_app() {
  local tag=$1
  (
    env -u WAYLAND_DISPLAY -u SESSION_MANAGER QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
      "$app" --folder "$images" >"$work/$tag.log" 2>&1 &
    echo $! >"$work/$tag.pid"
    wait $!
    echo $? >"$work/$tag.status"
  ) &
  wait_until 10 test -s "$work/$tag.pid" || fail "the program ($tag) did not start"
  running+=("$(cat "$work/$tag.pid")")
}
# ended TAG STATUS: waits for the program's end and checks its status.
ended() {
  wait_until 30 test -s "$work/$1.status" || fail "the program ($1) did not end within 30 s"
  local status
  status=$(cat "$work/$1.status")
  [ "$status" = "$2" ] || fail "the program ($1) ended with status $status, not $2"
}

main_windows() { xdotool search --onlyvisible --name "^Draw Blue with" 2>/dev/null; }
# wait_main: waits for the main window; sets win and its client origin.
wait_main() {
  win=$(timeout 30 xdotool search --sync --onlyvisible --name "^Draw Blue with" | head -n 1)
  [ -n "$win" ] || fail "no window 'Draw Blue with ...' appeared within 30 s"
  client_area 879 964
}

cell_x() { echo $((win_x + 8 + 192 + 24 * $1 + 12)); }
cell_y() { echo $((win_y + 72 + 192 + 24 * $1 + 12)); }
# pixel X Y: the screen's colour there as R,G,B.
pixel() {
  import -window root "$work/now.png" || return 1
  convert "$work/now.png" -format "%[fx:int(255*p{$1,$2}.r+.5)],%[fx:int(255*p{$1,$2}.g+.5)],%[fx:int(255*p{$1,$2}.b+.5)]" info:
}
# The name label: client (120, 8), 401 x 25; its left end shows the
# background, the name being centred.
label_is() { [ "$(pixel $((win_x + 124)) $((win_y + 20)))" = "$1" ]; }
cell_is() { [ "$(pixel "$(cell_x "$2")" "$(cell_y "$1")")" = "$3" ]; }
file_is() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
red=255,0,0
green=0,255,0
blue=0,0,255

# refused TAG: starts a second program on the folder, which must show its
# box beside the one main window and, after OK, end with status 1.
refused() {
  start_app "$1"
  wait_dialog another-window
  [ "$(main_windows | wc -l)" = 1 ] || fail "a second main window appeared"
  xdotool key Return
  ended "$1" 1
  wait_no_dialog another-window
}

# draw CELL...: one stroke of the left button over the cells (row-major
# indices of the 20 x 20 grid) in the window win, each awaited in the
# autosave; then windowstate.dat must say unsaved.
draw() {
  timeout 10 xdotool windowfocus --sync "$win" || fail "could not give the keyboard to the window"
  xdotool mousemove "$(cell_x $(($1 % 20)))" "$(cell_y $(($1 / 20)))" mousedown 1
  local k
  for k in "$@"; do
    xdotool mousemove "$(cell_x $((k % 20)))" "$(cell_y $((k / 20)))"
    wait_until 10 holds_cell "$images/unsaved.dat" "$k" || { xdotool mouseup 1; fail "cell $k was not painted and autosaved"; }
  done
  xdotool mouseup 1
  wait_until 10 file_is "$images/windowstate.dat" unsaved$'\r' ||
    fail "windowstate.dat does not say unsaved: $(od -c "$images/windowstate.dat" 2>&1 | head -n 2)"
}

# restore TAG CELL...: starts the program after a window was killed; the
# restore question must come before the window, and Yes (the default) must
# show the drawing's cells blue, unsaved, with the stale lock taken over.
restore() {
  local tag=$1
  shift
  win=
  start_app "$tag"
  wait_dialog restore-question
  [ -z "$(main_windows)" ] || fail "the window appeared before the restore question was answered"
  xdotool key Return # Yes, the default
  wait_main
  wait_no_dialog restore-question
  wait_until 10 label_is "$red" || fail "the restored drawing's name label is not red: $(pixel $((win_x + 124)) $((win_y + 20)))"
  local k
  for k in "$@"; do
    wait_until 10 cell_is $((k / 20)) $((k % 20)) "$blue" || fail "cell $k of the drawing is not shown blue"
  done
  shot restored
  [ "$(head -n 1 "$images/disctrace.lock")" = "$(cat "$work/$tag.pid")" ] || fail "the stale lock was not taken over"
}

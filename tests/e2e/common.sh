# Shared by the end-to-end tests. The sourcing script sets work (its
# temporary folder) and shots (where screenshots go), defines fail, and sets
# win to the main window once it is up.

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds; false when
# it never did within SECONDS.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@" 2>/dev/null; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

shot() { import -window root "$shots/$1.png" || fail "could not take the screenshot $1"; }

# start_xvfb [ARG...]: Xvfb on a free display, with the extra arguments.
# -displayfd lets the server pick a display that no other server holds and
# report it once it accepts connections. Sets xvfb_pid, xvfb_display and
# DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset "$@" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display_reported() { grep -q '^[0-9][0-9]*$' "$work/display"; }
  wait_until 30 display_reported || { cat "$work/xvfb.log" >&2; fail "Xvfb did not report a display"; }
  xvfb_display=:$(head -n 1 "$work/display")
  export DISPLAY=$xvfb_display
  echo "Xvfb on $DISPLAY"
  [ "${E2E_WINDOW_MANAGER:-}" = openbox ] && start_openbox
}

# start_openbox: Debian's openbox on the display, for the runs under a real
# window manager (E2E_WINDOW_MANAGER=openbox); it ends with its server.
# Waits until it manages the screen.
start_openbox() {
  command -v openbox >/dev/null || fail "openbox is not installed (scripts/setup installs it)"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_managing() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
  wait_until 20 wm_managing || { cat "$work/openbox.log" >&2; fail "openbox did not start"; }
  echo "openbox manages $DISPLAY"
}

# client_area WIDTH HEIGHT: the main window's geometry, which is WIDTH wide
# and HEIGHT high below its menu bar. Sets X, Y (the window's origin on the
# screen), WIDTH, HEIGHT, menu_h, and win_x and win_y to the origin of the
# area below the menu bar, where the controls' pixels are counted from.
# xwininfo gives the origin: under a window manager xdotool counts the
# frame's offset twice.
client_area() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  X=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ { print $4 }')
  Y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ { print $4 }')
  menu_h=$((HEIGHT - $2))
  [ "$WIDTH" = "$1" ] && [ "$menu_h" -ge 12 ] && [ "$menu_h" -le 48 ] ||
    fail "the window is ${WIDTH}x${HEIGHT}, not $1 wide and a menu bar over $2"
  win_x=$X
  win_y=$((Y + menu_h))
}

# A modal box of the program: a visible top-level window of its class other
# than the main window.
dialog_ids() { xdotool search --onlyvisible --class '^disctrace$' 2>/dev/null | grep -vx "$win"; }
has_dialog() { [ -n "$(dialog_ids)" ]; }
no_dialog() { ! has_dialog; }
wait_dialog() { # NAME: waits for a box, gives it the keyboard, keeps a screenshot
  wait_until 20 has_dialog || fail "no $1 box appeared"
  local box
  box=$(dialog_ids | head -n 1)
  timeout 10 xdotool windowfocus --sync "$box" || fail "could not give the keyboard to the $1 box"
  shot "$1"
}
wait_no_dialog() { wait_until 20 no_dialog || fail "the $1 box did not go away"; }
# With no window manager nobody gives the window the keyboard back after a
# box closes; the window's shortcuts want it, as they would from a desktop.
focus_main() { timeout 10 xdotool windowfocus --sync "$win" || fail "could not give the keyboard to the window"; }

# Files as the tests compare them: FILE is the bytes of EXPECTED, and a text
# image FILE holds cell INDEX.
file_holds() { [ -f "$1" ] && cmp -s "$1" "$2"; }
holds_cell() { [ -f "$1" ] && grep -q "^ $2 "$'\r'"\$" "$1"; }

# The tools every end-to-end test drives the window with.
need_tools() {
  for tool in Xvfb xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)" >&2; exit 1; }
  done
}

# A fresh ./NAME_shots for the screenshots ($shots) and a work folder
# ($work) with a runtime folder of its own.
make_work() {
  shots=$PWD/$1${E2E_WINDOW_MANAGER:+_$E2E_WINDOW_MANAGER}_shots
  rm -rf "$shots"
  mkdir -p "$shots"
  work=$(mktemp -d)
  mkdir -p "$work/runtime"
  chmod 700 "$work/runtime"
}

# Ends the test: what failed, at which $step, a screenshot of the screen, and
# the output of every program the test ran (each *.log in $work).
fail() {
  echo "FAIL ($step): $*" >&2
  if [ -n "$xvfb_display" ]; then
    import -window root "$shots/failure.png" 2>/dev/null && echo "screen at the failure: $shots/failure.png" >&2
  fi
  for log in "$work"/*.log; do
    [ -s "$log" ] || continue
    echo "--- output of $(basename "$log" .log) ---" >&2
    cat "$log" >&2
  done
  exit 1
}

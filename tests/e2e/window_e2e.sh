#!/usr/bin/env bash
# End-to-end test of the real window: starts disctrace on its own Xvfb server
# in a fresh image folder and drives it with xdotool as a person would.
#
#   0. resting the pointer on a button shows its tooltip;
#   1. draws an L-shaped path with a left drag; the autosave file holds it;
#   2. sets the pause to 0 through the pause prompt and presses Space;
#   3. the screen shows the traced contour (colours at every cell centre,
#      compared with what "disctrace trace" gives for the autosave file);
#   3b. Home shows the image as it was before the run's first step, End the
#      run's end again;
#   4. Ctrl+E exports the canvas through the file dialog: the picture is the
#      canvas on the screen, and what "disctrace trace --png" draws;
#   4b. Ctrl+D sets the disc's radius to 6 and Space traces with it: the
#      screen, with the image 12 cells in at 19 pixels a cell, shows what
#      "disctrace trace --radius 6" gives; radius 4 again and Redraw;
#   5. Save As under a new name writes the image file and the last-name record;
#      Load by keyboard: Ctrl+O shows the list, opaque over the buttons it
#      covers; End and Return open the last file, Esc leaves the list without
#      a choice, Home and Return open the first again;
#   6. paints once more; Ctrl+Z takes the stroke back and Ctrl+Shift+Z
#      brings it again, both autosaved;
#   6b. with a pause of 1 s, Space and then Shift+Esc: the run stops, the
#      canvas changes no more;
#   7. asks the window to close: Cancel keeps it open; Ctrl+Q asks again,
#      No closes it and the program ends with status 0;
#   8. on a second Xvfb of 1366 x 768 the window opens scaled to 17/24, all on
#      the screen, shows the image there and paints the cell a click is on.
#
# Usage: window_e2e.sh DISCTRACE CLOSE_REQUEST
#   DISCTRACE      the built program
#   CLOSE_REQUEST  the helper that sends WM_DELETE_WINDOW to a window
# Screenshots are kept in ./window_e2e_shots for a look after a failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"

if [ $# -ne 2 ]; then
  echo "usage: $0 DISCTRACE CLOSE_REQUEST" >&2
  exit 2
fi
app=$1
close_request=$2
need_tools

make_work window_e2e
images=$work/images
mkdir -p "$images"

xvfb_pid=
xvfb_display=
app_pid=
runner_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$runner_pid" ] && wait "$runner_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

step=start

# ---- Xvfb on a free display ------------------------------------------------
start_xvfb

# ---- the program -----------------------------------------------------------
step=startup
# Runs the program and keeps its exit status in a file, so that the test can
# poll for its end without reaping it itself. Sets app_pid and win.
start_app() {
  rm -f "$work/app.pid" "$work/app.status"
  (
    env -u WAYLAND_DISPLAY -u SESSION_MANAGER QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
      "$app" --folder "$images" >"$work/app.log" 2>&1 &
    echo $! >"$work/app.pid"
    wait $!
    echo $? >"$work/app.status"
  ) &
  runner_pid=$!
  wait_until 10 test -s "$work/app.pid" || fail "the program did not start"
  app_pid=$(cat "$work/app.pid")

  win=$(timeout 30 xdotool search --sync --onlyvisible --name "^Draw Blue with" | head -n 1)
  [ -n "$win" ] || fail "no window 'Draw Blue with ...' appeared within 30 s"
}
start_app
client_area 879 964
echo "window $win at $win_x,$win_y"

# Screen position of the centre of cell (row, col), and of a client point.
# A cell's centre on the screen: the canvas at client (8, 72), the image a
# margin of twice the disc's radius in, cell_px pixels a cell (24 and 8 cells
# at radius 4).
cell_px=24
cell_origin=192
cell_x() { echo $((win_x + 8 + cell_origin + cell_px * $1 + cell_px / 2)); }
cell_y() { echo $((win_y + 72 + cell_origin + cell_px * $1 + cell_px / 2)); }
click_client() { xdotool mousemove $((win_x + $1)) $((win_y + $2)) click 1; }

# The image file format: one line " <index> \r\n" per cell, ascending.
image_text() { sort -n | while read -r k; do printf ' %d \r\n' "$k"; done; }

# ---- a tooltip --------------------------------------------------------------
step=tooltip
# Resting the pointer on the Save button (client (408, 40), 49 x 25) shows its
# tooltip, a window of its own; moving on to the canvas hides it. Qt shows
# tooltips in the active window only.
focus_main
xdotool mousemove $((win_x + 408 + 24)) $((win_y + 40 + 12))
wait_until 20 has_dialog || fail "no tooltip appeared over the Save button"
shot tooltip
xdotool mousemove "$(cell_x 0)" "$(cell_y 0)"
wait_no_dialog tooltip

# ---- 1. a left drag paints the path ----------------------------------------
step=drawing
[ ! -s "$images/unsaved.dat" ] || fail "the fresh folder already has an autosave with cells"
# An L standing on the bottom edge: column 6 from row 19 up to row 12, then
# row 12 to column 13. The pointer visits every cell centre and waits for each
# cell's autosave before it moves on.
path=()
for r in $(seq 19 -1 12); do path+=("$r 6"); done
for c in $(seq 7 13); do path+=("12 $c"); done
first=1
: >"$work/drawn"
for cell in "${path[@]}"; do
  read -r r c <<<"$cell"
  xdotool mousemove "$(cell_x "$c")" "$(cell_y "$r")"
  if [ "$first" = 1 ]; then
    xdotool mousedown 1
    first=0
  fi
  wait_until 10 holds_cell "$images/unsaved.dat" $((r * 20 + c)) || {
    xdotool mouseup 1
    fail "cell ($r, $c) was not painted and autosaved"
  }
  echo $((r * 20 + c)) >>"$work/drawn"
done
xdotool mouseup 1
image_text <"$work/drawn" >"$work/drawn.txt"
# The autosave is rewritten per changed cell; let the last write settle.
wait_until 10 file_holds "$images/unsaved.dat" "$work/drawn.txt" ||
  fail "unsaved.dat does not hold exactly the drawn cells: $(tr -d '\r' <"$images/unsaved.dat" | tr '\n' ' ')"
echo "drawn and autosaved: ${#path[@]} cells"

# ---- 2. pause 0, then Space ------------------------------------------------
step=pause
# The pause label: client (152, 40), 65 x 25.
click_client $((152 + 32)) $((40 + 12))
wait_dialog pause-prompt
xdotool key ctrl+a
xdotool type 0
xdotool key Return
wait_no_dialog pause-prompt

step=trace
# What the run must leave: the headless trace of the same image.
cp "$images/unsaved.dat" "$work/drawn-copy.txt"
"$app" trace "$work/drawn-copy.txt" >"$work/trace.out" 2>&1 || fail "disctrace trace failed: $(cat "$work/trace.out")"
grep -E '^[.BgD]{20}$' "$work/trace.out" | head -n 20 >"$work/expected.grid"
[ "$(wc -l <"$work/expected.grid")" = 20 ] || fail "disctrace trace printed no grid: $(cat "$work/trace.out")"
grep -q D "$work/expected.grid" && grep -q g "$work/expected.grid" ||
  fail "the chosen path traces without both DarkGreen and green cells"
# Where the disc stops: "centre=ROW,COL" in the trace's summary line.
end_centre=$(sed -n 's/^run 1:.* centre=\(-\{0,1\}[0-9]*,-\{0,1\}[0-9]*\) .*/\1/p' "$work/trace.out")
[ -n "$end_centre" ] || fail "disctrace trace gave no end centre: $(head -n 1 "$work/trace.out")"
IFS=, read -r end_row end_col <<<"$end_centre"
# The body ring: 16 outlined squares around the centre, red or orange.
body_ring="-3,0 -3,1 -2,2 -1,3 0,3 1,3 2,2 3,1 3,0 3,-1 2,-2 1,-3 0,-3 -1,-3 -2,-2 -3,-1"

# Space over the canvas: with pause 0 the run needs no waiting.
xdotool mousemove "$(cell_x 0)" "$(cell_y 0)"
xdotool key space

# The colour at every cell centre of the screenshot, as a grid of letters.
screen_grid() {
  local fmt="" r c x y p
  for r in $(seq 0 19); do
    for c in $(seq 0 19); do
      x=$(cell_x "$c")
      y=$(cell_y "$r")
      p="p{$x,$y}"
      fmt+="%[fx:int(255*$p.r+.5)],%[fx:int(255*$p.g+.5)],%[fx:int(255*$p.b+.5)] "
    done
    fmt+=$'\n'
  done
  convert "$1" -format "$fmt" info: | awk '{
    line = ""
    for (i = 1; i <= NF; i++) {
      if ($i == "255,255,255") ch = "."
      else if ($i == "0,0,255") ch = "B"
      else if ($i == "0,255,0") ch = "g"
      else if ($i == "0,150,80") ch = "D"
      else ch = "?"
      line = line ch
    }
    print line
  }'
}
# The colour just inside the left border of every body ring square around the
# disc's end centre: only a ring square itself colours that point, so all 16
# in red or orange means the ring stands there. One letter each: R red,
# O orange, ? other.
screen_ring() {
  local fmt="" off dr dc x y p
  for off in $body_ring; do
    IFS=, read -r dr dc <<<"$off"
    x=$((win_x + 8 + 192 + 24 * (end_col + dc) + 1))
    y=$((win_y + 72 + 192 + 24 * (end_row + dr) + 12))
    p="p{$x,$y}"
    fmt+="%[fx:int(255*$p.r+.5)],%[fx:int(255*$p.g+.5)],%[fx:int(255*$p.b+.5)] "
  done
  convert "$1" -format "$fmt" info: | awk '{
    line = ""
    for (i = 1; i <= NF; i++) line = line ($i == "255,0,0" ? "R" : $i == "255,127,0" ? "O" : "?")
    print line
  }'
}
screen_shows_trace() {
  import -window root "$work/now.png" || return 1
  screen_grid "$work/now.png" >"$work/screen.grid"
  screen_ring "$work/now.png" >"$work/screen.ring"
  cmp -s "$work/screen.grid" "$work/expected.grid" && ! grep -q '?' "$work/screen.ring"
}
if ! wait_until 30 screen_shows_trace; then
  cp "$work/now.png" "$shots/trace.png" 2>/dev/null
  echo "expected (from disctrace trace):" >&2
  cat "$work/expected.grid" >&2
  echo "on the screen (. white, B blue, g green, D DarkGreen, ? other):" >&2
  cat "$work/screen.grid" >&2
  echo "body ring squares around ($end_row, $end_col), where the trace ends (R red, O orange, ? no ring): $(cat "$work/screen.ring")" >&2
  fail "within 30 s the screen did not show the traced contour with the disc at its end (with pause 0 the run takes no time)"
fi
cp "$work/now.png" "$shots/trace.png"
echo "traced: $(grep -o D "$work/expected.grid" | wc -l) DarkGreen, $(grep -o g "$work/expected.grid" | wc -l) green cells on screen, the disc at ($end_row, $end_col)"

# ---- 3b. the run played back: Home, then End -------------------------------
step=playback
# Before the first step the canvas showed the drawn image: blue where the
# autosave has a cell, white elsewhere.
tr -d '\r' <"$work/drawn-copy.txt" | awk '
  { blue[$1 + 0] = 1 }
  END { for (r = 0; r < 20; r++) { line = ""; for (c = 0; c < 20; c++) line = line ((r * 20 + c) in blue ? "B" : "."); print line } }' \
  >"$work/before-run.grid"
screen_shows() { # GRID: the cell centres on the screen are that grid
  import -window root "$work/now.png" || return 1
  screen_grid "$work/now.png" >"$work/screen.grid"
  cmp -s "$work/screen.grid" "$1"
}
xdotool key Home
wait_until 10 screen_shows "$work/before-run.grid" || {
  cp "$work/now.png" "$shots/playback-home.png" 2>/dev/null
  cat "$work/screen.grid" >&2
  fail "after Home the screen does not show the image as it was before the run's first step"
}
cp "$work/now.png" "$shots/playback-home.png"
xdotool key End
wait_until 10 screen_shows_trace || {
  cp "$work/now.png" "$shots/playback-end.png" 2>/dev/null
  fail "after End the screen does not show the traced contour with the disc at its end"
}
echo "Home showed the image before the run, End the run's end again"

# ---- 4. Ctrl+E exports the canvas ------------------------------------------
step=export
picture=$work/exported.png
focus_main
xdotool key ctrl+e
wait_dialog export-dialog
# The file name field has the keyboard; the typed path replaces the suggestion.
xdotool key ctrl+a
xdotool type "$picture"
xdotool key Return
wait_no_dialog export-dialog
wait_until 10 test -s "$picture" || fail "Ctrl+E wrote no picture"
# The canvas: client (8, 72), 865 x 865.
convert "$work/now.png" -crop "865x865+$((win_x + 8))+$((win_y + 72))" +repage "$work/canvas.png" ||
  fail "could not cut the canvas out of the screenshot"
differing=$(compare -metric AE "$picture" "$work/canvas.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the exported picture differs from the canvas on the screen in $differing pixels"
"$app" trace --png "$work/traced.png" "$work/drawn-copy.txt" >/dev/null 2>&1 || fail "disctrace trace --png failed"
differing=$(compare -metric AE "$picture" "$work/traced.png" null: 2>&1)
[ "$differing" = 0 ] || fail "disctrace trace --png differs from the exported picture in $differing pixels"
echo "exported: the picture is the canvas, and what trace --png draws"

# ---- 4b. Ctrl+D: a disc of radius 6 -----------------------------------------
step=radius
"$app" trace --radius 6 "$work/drawn-copy.txt" >"$work/trace6.out" 2>&1 ||
  fail "disctrace trace --radius 6 failed: $(cat "$work/trace6.out")"
grep -E '^[.BgD]{20}$' "$work/trace6.out" | head -n 20 >"$work/expected6.grid"
[ "$(wc -l <"$work/expected6.grid")" = 20 ] || fail "disctrace trace --radius 6 printed no grid"
! cmp -s "$work/expected6.grid" "$work/expected.grid" || fail "the path traces alike at radius 4 and 6"
set_radius() { # R: through the radius prompt
  focus_main
  xdotool key ctrl+d
  wait_dialog "radius-prompt-$1"
  xdotool key ctrl+a
  xdotool type "$1"
  xdotool key Return
  wait_no_dialog "radius-prompt-$1"
  focus_main
}
set_radius 6
# 865 / (20 + 4 x 6) = 19 pixels a cell, 12 cells of margin.
cell_px=19
cell_origin=228
xdotool mousemove "$(cell_x 0)" "$(cell_y 0)"
xdotool key space
wait_until 30 screen_shows "$work/expected6.grid" || {
  cp "$work/now.png" "$shots/radius6.png" 2>/dev/null
  echo "expected (from disctrace trace --radius 6):" >&2
  cat "$work/expected6.grid" >&2
  echo "on the screen:" >&2
  cat "$work/screen.grid" >&2
  fail "within 30 s the screen did not show the trace at radius 6"
}
cp "$work/now.png" "$shots/radius6.png"
set_radius 4
cell_px=24
cell_origin=192
xdotool key ctrl+r
wait_until 10 screen_shows "$work/before-run.grid" || fail "Redraw at radius 4 did not show the drawn image again"
echo "radius 6: the screen showed what trace --radius 6 gives; radius 4 again"

# ---- 5. Save As ------------------------------------------------------------
step=save-as
name=e2e-traced
[ ! -e "$images/$name.txt" ] || fail "$name.txt exists before Save As"
# The Save As button: client (464, 40), 57 x 25.
click_client $((464 + 28)) $((40 + 12))
wait_dialog save-as-name
xdotool type "$name"
xdotool key Return
wait_no_dialog save-as-name
# The edge cells of the traced grid (blue or DarkGreen), here the drawn path.
awk '{ for (i = 1; i <= 20; i++) { ch = substr($0, i, 1); if (ch == "B" || ch == "D") print (NR - 1) * 20 + i - 1 } }' \
  "$work/expected.grid" | image_text >"$work/saved.txt"
cmp -s "$work/saved.txt" "$work/drawn.txt" || fail "the traced grid's edge cells are not the drawn cells"
wait_until 10 file_holds "$images/$name.txt" "$work/saved.txt" ||
  fail "$name.txt does not hold the drawn cells: $(tr -d '\r' <"$images/$name.txt" 2>&1 | tr '\n' ' ')"
printf '%s\r\n' "$name" >"$work/lastopened"
wait_until 10 file_holds "$images/lastopened.dat" "$work/lastopened" ||
  fail "lastopened.dat does not hold '$name' + CR LF: $(od -c "$images/lastopened.dat" 2>&1 | head -n 3)"
echo "saved as $name.txt"

# ---- 5b. Load by keyboard --------------------------------------------------
step=keyboard-load
# A second image, listed after the first: cells (0, 0) and (0, 19).
last=zz-last
printf ' 0 \r\n 19 \r\n' >"$images/$last.txt"
for k in $(seq 0 399); do
  case $k in 0 | 19) echo B ;; *) echo . ;; esac
done | paste -sd '' | fold -w 20 >"$work/last.grid"
# Clear and Save are buttons of one size side by side, at client (352, 40)
# and (408, 40), 49 x 25: over an opaque list both areas look the same, while
# shown they differ by their captions.
button_area() { convert "$1" -crop "49x25+$((win_x + $2))+$((win_y + 40))" +repage "$3"; }
list_covers_buttons() {
  import -window root "$work/list.png" || return 1
  button_area "$work/list.png" 352 "$work/clear-area.png" && button_area "$work/list.png" 408 "$work/save-area.png" &&
    [ "$(compare -metric AE "$work/clear-area.png" "$work/save-area.png" null: 2>&1)" = 0 ]
}
list_gone() { ! list_covers_buttons; }
screen_shows() { # GRID: the cells on the screen are those of the grid file
  import -window root "$work/now.png" || return 1
  screen_grid "$work/now.png" >"$work/screen.grid"
  cmp -s "$work/screen.grid" "$1"
}
list_covers_buttons && fail "the Clear and Save buttons look alike before the list is shown"
focus_main
xdotool key ctrl+o
wait_until 10 list_covers_buttons || {
  cp "$work/list.png" "$shots/file-list.png" 2>/dev/null
  fail "Ctrl+O showed no list, or the buttons under it show through (see file-list.png)"
}
cp "$work/list.png" "$shots/file-list.png"
xdotool key End Return
printf '%s\r\n' "$last" >"$work/lastopened-last"
wait_until 10 file_holds "$images/lastopened.dat" "$work/lastopened-last" ||
  fail "End and Return did not open $last: lastopened.dat holds $(od -c "$images/lastopened.dat" | head -n 2)"
wait_until 10 screen_shows "$work/last.grid" || {
  cat "$work/screen.grid" >&2
  fail "the screen does not show $last.txt's cells"
}
wait_until 10 list_gone || fail "the list stayed after Return"
# Esc leaves the list without a choice.
xdotool key ctrl+o
wait_until 10 list_covers_buttons || fail "the second Ctrl+O showed no list"
xdotool key Home Escape
wait_until 10 list_gone || fail "Esc did not hide the list"
file_holds "$images/lastopened.dat" "$work/lastopened-last" || fail "Esc chose a file"
# Home and Return open the first image again, ready for what follows.
xdotool key ctrl+o
wait_until 10 list_covers_buttons || fail "the third Ctrl+O showed no list"
xdotool key Home Return
wait_until 10 file_holds "$images/lastopened.dat" "$work/lastopened" || fail "Home and Return did not open $name"
tr 'gD' '.B' <"$work/expected.grid" >"$work/saved.grid" # reloaded: the path blue, no trace
wait_until 10 screen_shows "$work/saved.grid" || fail "the screen does not show $name.txt's cells"
echo "loaded by keyboard: Ctrl+O, End and Return opened $last; Esc chose nothing; Home and Return opened $name"

# ---- 6. a stroke, undone and redone ----------------------------------------
step=paint-again
xdotool mousemove "$(cell_x 2)" "$(cell_y 2)" click 1
wait_until 10 holds_cell "$images/unsaved.dat" 42 || fail "cell (2, 2) was not painted and autosaved"
step=undo
focus_main
xdotool key ctrl+z
lacks_cell() { [ -f "$1" ] && ! grep -q "^ $2 "$'\r'"\$" "$1"; }
wait_until 10 lacks_cell "$images/unsaved.dat" 42 || fail "Ctrl+Z did not take cell (2, 2) back"
file_holds "$images/unsaved.dat" "$work/saved.txt" || fail "after Ctrl+Z the autosave is not the saved image"
xdotool key ctrl+shift+z
wait_until 10 holds_cell "$images/unsaved.dat" 42 || fail "Ctrl+Shift+Z did not bring cell (2, 2) back"
echo "Ctrl+Z and Ctrl+Shift+Z took the stroke back and brought it again"

# ---- 6b. Shift+Esc stops a run ---------------------------------------------
# With a pause of a second the run of this image takes longer than the wait
# here; Shift+Esc during it ends it, and the canvas then changes no more.
step=stop
cp "$images/unsaved.dat" "$work/stop-copy.txt"
stop_steps=$("$app" trace "$work/stop-copy.txt" | sed -n 's/^run 1:.* steps=\([0-9]*\) .*/\1/p')
[ "${stop_steps:-0}" -ge 12 ] || fail "the image's run has ${stop_steps:-no} steps, too few to stop one under way"
click_client $((152 + 32)) $((40 + 12))
wait_dialog pause-prompt-stop
xdotool key ctrl+a
xdotool type 1
xdotool key Return
wait_no_dialog pause-prompt-stop
focus_main
xdotool mousemove "$(cell_x 0)" "$(cell_y 0)"
xdotool key space
sleep 2.5
xdotool key shift+Escape
canvas_shot() { import -window root "$work/$1.png" && convert "$work/$1.png" -crop "865x865+$((win_x + 8))+$((win_y + 72))" +repage "$work/$1-canvas.png"; }
sleep 1.5
canvas_shot stopped || fail "no screenshot after Shift+Esc"
sleep 3
canvas_shot still || fail "no screenshot after Shift+Esc"
cp "$work/stopped.png" "$shots/stopped.png"
moved=$(compare -metric AE "$work/stopped-canvas.png" "$work/still-canvas.png" null: 2>&1) || true
[ "$moved" = 0 ] || fail "the canvas still changed after Shift+Esc ($moved pixels in 3 s): the run went on"
echo "Shift+Esc stopped a run of $stop_steps steps with a pause of 1 s under way"

# ---- 7. close with an unsaved image: Cancel, then Ctrl+Q and No ------------

step=close-cancel
"$close_request" "$win" || fail "could not send the close request"
wait_dialog save-question-cancel
xdotool key Escape
wait_no_dialog save-question-cancel
# The window still takes strokes: a cell painted after Cancel is autosaved, so
# the program has handled every event up to here and did not close.
xdotool mousemove "$(cell_x 3)" "$(cell_y 3)" click 1
wait_until 10 holds_cell "$images/unsaved.dat" 63 || fail "cell (3, 3) was not painted and autosaved after Cancel"
[ ! -s "$work/app.status" ] || fail "the program ended after Cancel (status $(cat "$work/app.status"))"
xdotool search --onlyvisible --name "^Draw Blue with" | grep -qx "$win" || fail "the window is gone after Cancel"
shot after-cancel
echo "Cancel kept the window open"

step=close-no
focus_main
xdotool key ctrl+q
wait_dialog save-question-no
xdotool key alt+n
wait_until 30 test -s "$work/app.status" || fail "the program did not end within 30 s after No"
status=$(cat "$work/app.status")
app_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
file_holds "$images/$name.txt" "$work/saved.txt" || fail "No changed $name.txt"
echo "Ctrl+Q and No closed the window; the program ended with status 0"

# ---- 8. a screen too small for the window ----------------------------------
step=small-screen
# 768 rows hold no 964 with a title bar and the menu bar: the window opens
# at 17/24, all of it on the screen, drawing and taking clicks at that scale.
kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
xvfb_display=
start_xvfb -screen 0 1366x768x24
start_app
client_area 623 683
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] && [ $((Y + HEIGHT)) -le 768 ] ||
  fail "the window at $X,$Y is not all on the 1366x768 screen"
cell_x() { echo $((win_x + 17 * (8 + 192 + 24 * $1 + 12) / 24)); }
cell_y() { echo $((win_y + 17 * (72 + 192 + 24 * $1 + 12) / 24)); }
# The last image saved, reopened: the drawn path, blue.
if ! wait_until 20 screen_shows "$work/saved.grid"; then
  cat "$work/screen.grid" >&2
  fail "the screen does not show $name.txt's cells where the canvas at 17/24 puts them"
fi
cp "$work/now.png" "$shots/small-screen.png"
focus_main
xdotool mousemove "$(cell_x 3)" "$(cell_y 2)" click 1
wait_until 10 holds_cell "$images/unsaved.dat" 43 || fail "a click on cell (2, 3) as it shows did not paint it"
awk 'NR == 3 { $0 = substr($0, 1, 3) "B" substr($0, 5) } { print }' "$work/saved.grid" >"$work/painted.grid"
wait_until 10 screen_shows "$work/painted.grid" || fail "the screen does not show cell (2, 3) painted"
"$close_request" "$win" || fail "could not send the close request"
wait_dialog small-screen-save-question
xdotool key alt+n
wait_until 30 test -s "$work/app.status" || fail "the program did not end within 30 s after No"
status=$(cat "$work/app.status")
app_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "on a 1366x768 screen the window opened at 17/24 (${WIDTH}x${HEIGHT}), showed the image and took a click"
echo "PASS"

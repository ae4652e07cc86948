#!/usr/bin/env bash
# End-to-end test of a picture in the real window: disctrace on its own Xvfb
# server, driven with xdotool, on a folder holding a 40 x 30 PNG of black ink
# on white that the test makes.
#
#   1. Ctrl+O, End and Return open the picture from the list: the canvas shows
#      it at its size, 865 / (40 + 16) = 15 pixels a cell, 8 cells in;
#   2. a left drag paints cells on it; the autosave unsaved.png is the image,
#      40 x 30, blue on white;
#   3. with pause 0, Space traces it: the screen shows the contour and the disc
#      where "disctrace trace" of the autosave picture leaves them,
#   4. Ctrl+Q and No close the window; the program ends with status 0;
#   5. started again on a picture of a dotted circle in its middle, with Start
#      Anywhere on in the user's settings, Space traces the circle as
#      "disctrace trace --start anywhere" does, and Ctrl+I turns the mode off
#      in the settings. The settings are kept in the test's own folder.
#   6. File > Open… by keyboard (Alt+F, O) copies a picture from another
#      folder in as zz-picture-2.png, beside the one of that name, and shows
#      it; zoomed in, a click paints the cell it is on;
#   7. a 1200 x 900 picture dragged from another program's window and
#      dropped on the window is copied into the folder and shown fitted below
#      a pixel a cell; zoomed in to 4 pixels a cell, it is drawn on, traced
#      with pause 0 (fitted again, the canvas shows the stem DarkGreen) and
#      saved;
#   8. on a 1366 x 768 screen a picture dropped on the window is copied in and
#      opened too.
#
# Usage: picture_e2e.sh DISCTRACE DRAG_SOURCE
#   DISCTRACE    the built program
#   DRAG_SOURCE  the tests' e2e_drag_source, a window to drag a file from
# Screenshots are kept in ./picture_e2e_shots for a look after a failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"

if [ $# -ne 2 ]; then
  echo "usage: $0 DISCTRACE DRAG_SOURCE" >&2
  exit 2
fi
app=$1
drag_source=$2
need_tools
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed" >&2; exit 1; }

make_work picture_e2e
images=$work/images
mkdir -p "$images"

xvfb_pid=
xvfb_display=
app_pid=
runner_pid=
source_pid=
cleanup() {
  [ -n "$source_pid" ] && kill "$source_pid" 2>/dev/null
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$runner_pid" ] && wait "$runner_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# ---- the picture -------------------------------------------------------------
step=picture
# 40 x 30: a stem standing on the bottom edge, column 20 from row 26 down. The
# drag adds an arm at its top, (26, 21) and (26, 22). A text image sorts
# before the picture in the list.
W=40
H=30
stem="26,20 27,20 28,20 29,20"
arm="26,21 26,22"
# write_png PATH CELLS...: a W x H PNG, black on the cells, white elsewhere.
write_png() {
  python3 - "$1" $W $H "${@:2}" <<'EOF'
import struct, sys, zlib
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ink = {tuple(map(int, cell.split(","))) for cell in sys.argv[4:]}
rows = b"".join(b"\0" + b"".join(b"\0\0\0" if (r, c) in ink else b"\xff\xff\xff" for c in range(w)) for r in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(path, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
EOF
}
write_png "$images/zz-picture.png" $stem || fail "could not write the picture"
printf ' 0 \r\n' >"$images/a-first.txt"

# letters IMAGE POINTS: one letter per point "x,y" of the file POINTS, in
# order, for the colour of that pixel of the picture: . white, B blue,
# g green, D DarkGreen, R red, O orange, k black, ? any other.
letters() {
  convert "$1" -depth 8 ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, i = [], 0
while len(fields) < 4:  # P6, width, height, maxval
    while data[i:i + 1].isspace():
        i += 1
    j = i
    while not data[j:j + 1].isspace():
        j += 1
    fields.append(data[i:j])
    i = j
width, pixels = int(fields[1]), data[i + 1:]
names = {(255, 255, 255): ".", (0, 0, 255): "B", (0, 255, 0): "g", (0, 150, 80): "D",
         (255, 0, 0): "R", (255, 127, 0): "O", (0, 0, 0): "k"}
out = []
for point in open(sys.argv[1]).read().split():
    x, y = map(int, point.split(","))
    k = 3 * (y * width + x)
    out.append(names.get(tuple(pixels[k:k + 3]), "?"))
print("".join(out))
' "$2"
}
# cell_points X0 Y0 PX: the centre of every cell of the W x H image whose
# top left stands at (X0, Y0), PX pixels a cell, row by row.
cell_points() {
  awk -v x0="$1" -v y0="$2" -v px="$3" -v w=$W -v h=$H \
    'BEGIN { for (r = 0; r < h; r++) for (c = 0; c < w; c++) print x0 + px * c + int(px / 2) "," y0 + px * r + int(px / 2) }'
}
# grid_of CELLS: the image's rows, W letters each, from an image's cells.
grid_of() { fold -w $W <<<"$1"; }
# The grid of a shape given as "row,col" cells: B on them, . elsewhere.
shape_grid() {
  awk -v w=$W -v h=$H -v cells="$*" 'BEGIN {
    n = split(cells, list, " ")
    for (k = 1; k <= n; k++) { split(list[k], rc, ","); ink[rc[1] "," rc[2]] = 1 }
    for (r = 0; r < h; r++) { line = ""; for (c = 0; c < w; c++) line = line ((r "," c) in ink ? "B" : "."); print line }
  }'
}

# ---- Xvfb and the program ----------------------------------------------------
step=startup
start_xvfb
# start_app [WIDTH HEIGHT]: the program on the folder, its window in win
# (WIDTH wide and HEIGHT high below the menu bar, 879 x 964 unless given),
# the image's top left in image_x and image_y.
start_app() {
  rm -f "$work/app.pid" "$work/app.status"
  (
    env -u WAYLAND_DISPLAY -u SESSION_MANAGER QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
      XDG_CONFIG_HOME="$work/config" "$app" --folder "$images" >>"$work/app.log" 2>&1 &
    echo $! >"$work/app.pid"
    wait $!
    echo $? >"$work/app.status"
  ) &
  runner_pid=$!
  wait_until 10 test -s "$work/app.pid" || fail "the program did not start"
  app_pid=$(cat "$work/app.pid")
  win=$(timeout 30 xdotool search --sync --onlyvisible --name "^Draw Blue with" | head -n 1)
  [ -n "$win" ] || fail "no window 'Draw Blue with ...' appeared within 30 s"
  client_area "${1:-879}" "${2:-964}"
  # The canvas stands at (8, 72) below the menu bar; the image 8 cells of
  # 15 pixels in.
  image_x=$((win_x + 8 + 8 * px))
  image_y=$((win_y + 72 + 8 * px))
  cell_points $image_x $image_y $px >"$work/screen.points"
}
# app_ended WHAT: the program ends within 30 s after WHAT, with status 0.
app_ended() {
  wait_until 30 test -s "$work/app.status" || fail "the program did not end within 30 s after $1"
  status=$(cat "$work/app.status")
  app_pid=
  [ "$status" = 0 ] || fail "the program ended with status $status"
  # Threads begun before the application object must leave Qt this one as
  # its main thread; under load they would otherwise win it now and then.
  ! grep -q 'not created in the main() thread' "$work/app.log" || fail "Qt took another thread for the main thread"
}
px=15
start_app
cell_x() { echo $((image_x + px * $2 + px / 2)); } # ROW COL
cell_y() { echo $((image_y + px * $1 + px / 2)); }
screen_shows() { # GRID: the cells on the screen are that grid
  import -window root "$work/now.png" || return 1
  grid_of "$(letters "$work/now.png" "$work/screen.points")" >"$work/screen.grid"
  cmp -s "$work/screen.grid" "$1"
}

# ---- 1. the picture opened from the list -------------------------------------
step=open
# The list covers the buttons with an opaque frame: Clear and Save, at client
# (352, 40) and (408, 40), 49 x 25 each, then look alike.
button_area() { convert "$1" -crop "49x25+$((win_x + $2))+$((win_y + 40))" +repage "$3"; }
list_shown() {
  import -window root "$work/list.png" || return 1
  button_area "$work/list.png" 352 "$work/clear-area.png" && button_area "$work/list.png" 408 "$work/save-area.png" &&
    [ "$(compare -metric AE "$work/clear-area.png" "$work/save-area.png" null: 2>&1)" = 0 ]
}
focus_main
xdotool key ctrl+o
wait_until 10 list_shown || fail "Ctrl+O showed no list"
cp "$work/list.png" "$shots/file-list.png"
xdotool key End Return
printf 'zz-picture.png\r\n' >"$work/lastopened"
wait_until 10 file_holds "$images/lastopened.dat" "$work/lastopened" ||
  fail "End and Return did not open zz-picture.png: lastopened.dat holds $(od -c "$images/lastopened.dat" 2>&1 | head -n 2)"
shape_grid $stem >"$work/picture.grid"
wait_until 10 screen_shows "$work/picture.grid" || {
  cat "$work/screen.grid" >&2
  fail "the screen does not show the picture's cells at 15 pixels a cell, 8 cells in"
}
cp "$work/now.png" "$shots/opened.png"
# The image's edges: its first and last columns' and rows' outer borders, and
# the canvas's background beside them.
printf '%s\n' "$((image_x - 1)),$((image_y + 7))" "$image_x,$((image_y + 7))" \
  "$((image_x + W * px - 1)),$((image_y + 7))" "$((image_x + W * px)),$((image_y + 7))" \
  "$((image_x + 7)),$((image_y - 1))" "$((image_x + 7)),$image_y" \
  "$((image_x + 7)),$((image_y + H * px - 1))" "$((image_x + 7)),$((image_y + H * px))" >"$work/edge.points"
edges=$(letters "$work/now.png" "$work/edge.points")
[ "$edges" = ".kk..kk." ] ||
  fail "the image's edges are not where 40 x 30 cells of 15 pixels put them (outside, border, border, outside per side: $edges)"
echo "opened zz-picture.png from the list: 40 x 30 cells of 15 pixels"

# ---- 2. a left drag on it ----------------------------------------------------
step=drawing
# The autosave's cells, as a grid of the image's size; empty when it is not
# a 40 x 30 picture.
cell_points 0 0 1 >"$work/file.points"
autosave_grid() {
  [ -f "$images/unsaved.png" ] && [ "$(identify -format '%wx%h' "$images/unsaved.png" 2>/dev/null)" = "${W}x$H" ] &&
    grid_of "$(letters "$images/unsaved.png" "$work/file.points")" >"$work/autosave.grid"
}
autosave_holds() { # ROW COL
  autosave_grid && [ "$(sed -n "$(($1 + 1))p" "$work/autosave.grid" | cut -c $(($2 + 1)))" = B ]
}
# From the stem's top, already blue, along the arm; each cell's autosave
# comes before the pointer moves on.
xdotool mousemove "$(cell_x 26 20)" "$(cell_y 26 20)"
xdotool mousedown 1
for cell in $arm; do
  IFS=, read -r r c <<<"$cell"
  xdotool mousemove "$(cell_x "$r" "$c")" "$(cell_y "$r" "$c")"
  wait_until 10 autosave_holds "$r" "$c" || {
    xdotool mouseup 1
    fail "cell ($r, $c) was not painted and autosaved in unsaved.png"
  }
done
xdotool mouseup 1
shape_grid $stem $arm >"$work/drawn.grid"
autosave_is_drawing() { autosave_grid && cmp -s "$work/autosave.grid" "$work/drawn.grid"; }
wait_until 10 autosave_is_drawing || {
  cat "$work/autosave.grid" >&2
  fail "unsaved.png is not the picture and the drawn cells, blue on white (. white, B blue, ? other)"
}
[ ! -e "$images/unsaved.dat" ] || fail "unsaved.dat stands beside the picture autosave"
wait_until 10 screen_shows "$work/drawn.grid" || fail "the screen does not show the drawn cells"
echo "drawn: the arm painted and autosaved in unsaved.png"

# ---- 3. pause 0 and Space ------------------------------------------------------
step=pause
# The pause label: client (152, 40), 65 x 25.
pause_zero() {
  xdotool mousemove $((win_x + 152 + 32)) $((win_y + 40 + 12)) click 1
  wait_dialog pause-prompt
  xdotool key ctrl+a
  xdotool type 0
  xdotool key Return
  wait_no_dialog pause-prompt
}
pause_zero

step=trace
# What this run must leave: the headless trace of the autosave, the picture
# the window reloads for its run.
"$app" trace "$images/unsaved.png" >"$work/trace.out" 2>&1 || fail "disctrace trace failed: $(cat "$work/trace.out")"
grep -E "^[.BgD]{$W}\$" "$work/trace.out" | head -n "$H" >"$work/expected.grid"
[ "$(wc -l <"$work/expected.grid")" = "$H" ] || fail "disctrace trace printed no $W x $H grid: $(cat "$work/trace.out")"
end_centre=$(sed -n 's/^run 1:.* end=limit .* centre=\(-\{0,1\}[0-9]*,-\{0,1\}[0-9]*\) .*/\1/p' "$work/trace.out")
IFS=, read -r end_row end_col <<<"$end_centre"
[ "${end_row:-}" = $((H + 3)) ] || fail "the run does not end below the image: $(head -n 1 "$work/trace.out")"
grep -q D "$work/expected.grid" && grep -q g "$work/expected.grid" || fail "the shape traces without both DarkGreen and green cells"
# The body ring: 16 squares around the disc's end centre; the point just
# inside each square's left border is red or orange where the ring stands.
for off in -3,0 -3,1 -2,2 -1,3 0,3 1,3 2,2 3,1 3,0 3,-1 2,-2 1,-3 0,-3 -1,-3 -2,-2 -3,-1; do
  IFS=, read -r r c <<<"$off"
  echo "$((image_x + px * (end_col + c) + 1)),$((image_y + px * (end_row + r) + px / 2))"
done >"$work/ring.points"
screen_shows_trace() {
  local grid_ok=0
  screen_shows "$work/expected.grid" && grid_ok=1
  [ -f "$work/now.png" ] && letters "$work/now.png" "$work/ring.points" >"$work/screen.ring"
  [ "$grid_ok" = 1 ] && grep -qx '[RO]\{16\}' "$work/screen.ring"
}

focus_main
xdotool mousemove "$(cell_x 0 0)" "$(cell_y 0 0)"
xdotool key space
if ! wait_until 30 screen_shows_trace; then
  cp "$work/now.png" "$shots/trace.png" 2>/dev/null
  echo "expected (disctrace trace of unsaved.png):" >&2
  cat "$work/expected.grid" >&2
  echo "on the screen (. white, B blue, g green, D DarkGreen, ? other):" >&2
  cat "$work/screen.grid" >&2
  echo "body ring around ($end_row, $end_col) (R red, O orange): $(cat "$work/screen.ring" 2>/dev/null)" >&2
  fail "within 30 s the screen did not show the traced contour with the disc at its end"
fi
cp "$work/now.png" "$shots/trace.png"
echo "traced: $(grep -o D "$work/expected.grid" | wc -l) DarkGreen, $(grep -o g "$work/expected.grid" | wc -l) green cells on screen, the disc at ($end_row, $end_col)"

# ---- 4. Ctrl+Q and No ----------------------------------------------------------
step=close
focus_main
xdotool key ctrl+q
wait_dialog save-question
xdotool key alt+n
app_ended "No"
echo "Ctrl+Q and No closed the window; the program ended with status 0"

# ---- 5. a dotted circle in the middle, Start Anywhere ------------------------
step=anywhere
# Radius 8 round (14, 20), every third of its 64 points: no cell on the border.
circle=$(python3 -c '
import math
print(" ".join(sorted({"%d,%d" % (14 + round(8 * math.sin(2 * math.pi * k / 64)), 20 + round(8 * math.cos(2 * math.pi * k / 64)))
                      for k in range(0, 64, 3)})))')
write_png "$images/circle.png" $circle || fail "could not write the circle"
printf 'circle.png\r\n' >"$images/lastopened.dat"
mkdir -p "$work/config/disctrace"
printf '[General]\nstartAnywhere=true\n' >"$work/config/disctrace/disctrace.conf"
"$app" trace --start anywhere "$images/circle.png" >"$work/anywhere.out" 2>&1 ||
  fail "disctrace trace --start anywhere failed: $(cat "$work/anywhere.out")"
grep -q '^run 1: start=interior end=start ' "$work/anywhere.out" ||
  fail "the headless trace does not go round the circle from the inner start: $(head -n 1 "$work/anywhere.out")"
grep -E "^[.BgD]{$W}\$" "$work/anywhere.out" | head -n "$H" >"$work/anywhere.grid"
grep -q B "$work/anywhere.grid" && fail "the headless trace leaves blue cells of the circle"
start_app
shape_grid $circle >"$work/circle.grid"
wait_until 10 screen_shows "$work/circle.grid" || fail "the screen does not show the circle"
pause_zero
focus_main
xdotool mousemove "$(cell_x 0 0)" "$(cell_y 0 0)"
xdotool key space
if ! wait_until 30 screen_shows "$work/anywhere.grid"; then
  echo "expected (disctrace trace --start anywhere):" >&2
  cat "$work/anywhere.grid" >&2
  echo "on the screen:" >&2
  cat "$work/screen.grid" >&2
  fail "within 30 s the screen did not show the circle traced from the inner start"
fi
cp "$work/now.png" "$shots/anywhere.png"
echo "traced the dotted circle from the inner start: $(grep -o D "$work/anywhere.grid" | wc -l) DarkGreen cells"
xdotool key ctrl+i
mode_off() { grep -qx 'startAnywhere=false' "$work/config/disctrace/disctrace.conf"; }
wait_until 10 mode_off || fail "Ctrl+I did not turn Start Anywhere off in the settings: $(cat "$work/config/disctrace/disctrace.conf")"
xdotool key ctrl+q
app_ended "Ctrl+Q"
echo "Ctrl+I turned the mode off in the settings; Ctrl+Q closed the window"

# ---- 6. File > Open… by keyboard, a picture from elsewhere ----------------------
step=open-elsewhere
# Alt+F opens the File menu, O chooses Open…; the picture, outside the image
# folder and named like one in it, is copied in as zz-picture-2.png and shown.
# Then zoomed in and drawn on.
mkdir -p "$work/elsewhere"
write_png "$work/elsewhere/zz-picture.png" $stem $arm || fail "could not write the picture elsewhere"
printf 'zz-picture.png\r\n' >"$images/lastopened.dat"
start_app
focus_main
xdotool key alt+f
sleep 0.5
shot file-menu
xdotool key o
wait_dialog open-dialog
xdotool key ctrl+a
xdotool type "$work/elsewhere/zz-picture.png"
xdotool key Return
wait_no_dialog open-dialog
wait_until 10 file_holds "$images/zz-picture-2.png" "$work/elsewhere/zz-picture.png" ||
  fail "Open… did not copy the picture into the folder as zz-picture-2.png"
shape_grid $stem $arm >"$work/elsewhere.grid"
wait_until 10 screen_shows "$work/elsewhere.grid" || fail "the screen does not show the picture opened from elsewhere"
cp "$work/now.png" "$shots/opened-elsewhere.png"
# Zoom In: 19 pixels a cell about the canvas's centre (432, 432), which pans
# the drawing by 432 * 19 / 15 - 432 = 115 pixels; a click on cell (10, 10)
# where it now shows paints it.
focus_main
xdotool key ctrl+plus
zoomed_centre() { echo $((${1} + (8 + $2) * 19 + 9 - 115)); } # ORIGIN CELL
xdotool mousemove "$(zoomed_centre $((win_x + 8)) 10)" "$(zoomed_centre $((win_y + 72)) 10)" click 1
wait_until 10 autosave_holds 10 10 || fail "a click on cell (10, 10) zoomed in did not paint it"
shot zoomed
xdotool key ctrl+q
wait_dialog zoomed-save-question
xdotool key alt+n
app_ended "Ctrl+Q"
echo "File > Open… by keyboard copied a picture from elsewhere in as zz-picture-2.png and showed it; zoomed in, a click painted the cell it was on"

# drag_taken X Y: the drag source says the window took the drag; if not yet,
# the pointer moves by a pixel about (X, Y), for the window to answer again.
drag_taken() {
  grep -qx 'accepted' "$work/source.log" && return 0
  xdotool mousemove $(($1 + RANDOM % 3 - 1)) "$2"
  return 1
}
# drop_file FILE: a drag of FILE from the drag source's window, standing
# beside the main window, onto the middle of the canvas, and a release there. Qt's
# XDND on both sides makes it a drop; the source tells when it ended.
drop_file() {
  : >"$work/source.log"
  XDG_RUNTIME_DIR="$work/runtime" "$drag_source" "$1" $((X + WIDTH + 40)) $((win_y + 100)) >"$work/source.log" 2>&1 &
  source_pid=$!
  local source
  source=$(timeout 30 xdotool search --sync --onlyvisible --name '^e2e drag source$' | head -n 1)
  [ -n "$source" ] || fail "the drag source's window did not appear"
  local sx sy
  sx=$(xwininfo -id "$source" | awk '/Absolute upper-left X/ { print $4 + 100 }')
  sy=$(xwininfo -id "$source" | awk '/Absolute upper-left Y/ { print $4 + 60 }')
  [ "$sx" -gt $((X + WIDTH)) ] || fail "the drag source stands over the window, at $sx,$sy"
  local tx=$((win_x + WIDTH / 2)) ty=$((win_y + (HEIGHT - menu_h) / 2))
  xdotool mousemove "$sx" "$sy" mousedown 1
  # The drag begins on the press; the moves in between let each side answer
  # the other before the release.
  for k in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((sx + (tx - sx) * k / 10)) $((sy + (ty - sy) * k / 10))
    sleep 0.1
  done
  # Released only once the window has taken the drag, which it does once it
  # has the file's name from the source: on a loaded machine that can take
  # a few moves.
  wait_until 10 drag_taken "$tx" "$ty" ||
    fail "the window under the pointer did not take the drag ($(cat "$work/source.log"))"
  xdotool mouseup 1
  wait_until 10 grep -qx 'dropped' "$work/source.log" ||
    fail "the drag onto the window was not taken as a drop ($(cat "$work/source.log"))"
  kill "$source_pid" 2>/dev/null
  wait "$source_pid" 2>/dev/null
  source_pid=
}
# opened_last FILE: the window's Open Recent list begins with FILE.
opened_last() {
  grep -q "^recentFiles=\"\\?$1" "$work/config/disctrace/disctrace.conf" ||
    grep -q "^recentFiles=$1" "$work/config/disctrace/disctrace.conf"
}

# ---- 7. a 1200 x 900 picture: dropped, zoomed in, drawn on, saved ------------
step=large
# Fitted below a pixel a cell; five Zoom Ins (about the canvas's centre,
# which keeps its cell, (599, 599)) reach 4 pixels a cell, and a click there
# paints it. Space then traces round the stem on the bottom
# edge, which Fit shows. Ctrl+S asks before replacing a picture disctrace did
# not make.
W=1200
H=900
write_png "$work/elsewhere/big.png" "899,600" "898,600" "897,600" "896,600" || fail "could not write the 1200 x 900 picture"
start_app
drop_file "$work/elsewhere/big.png"
wait_until 10 file_holds "$images/big.png" "$work/elsewhere/big.png" || fail "the drop did not copy big.png into the folder"
wait_until 10 opened_last "$images/big.png" || fail "the drop did not open big.png: Open Recent's list is $(grep recent "$work/config/disctrace/disctrace.conf")"
shot large-dropped
focus_main
for _ in 1 2 3 4 5; do xdotool key ctrl+plus; done
xdotool mousemove $((win_x + 8 + 432)) $((win_y + 72 + 432)) click 1
# blue_near FILE: a blue pixel among the 3 x 3 around (599, 599).
blue_near() { [ -f "$1" ] && convert "$1" -crop 3x3+598+598 txt:- 2>/dev/null | grep -qi '#0000FF'; }
wait_until 10 blue_near "$images/unsaved.png" || fail "the click at 4 pixels a cell painted no cell near (599, 599)"
shot large-zoomed
# dark_green_shown: the canvas shows a DarkGreen pixel.
dark_green_shown() {
  import -window root "$work/now.png" &&
    convert "$work/now.png" -crop "865x865+$((win_x + 8))+$((win_y + 72))" +repage -unique-colors txt:- | grep -qi '#009650'
}
dark_green_shown && fail "the canvas shows DarkGreen before the run"
pause_zero
focus_main
xdotool key space
# Fitted again, the canvas shows the stem the run turns DarkGreen, a pixel
# of its cells drawn in their most visible colour.
xdotool key ctrl+0
wait_until 30 dark_green_shown || fail "within 30 s Space and Fit showed no DarkGreen where the stem stands"
shot large-traced
xdotool key ctrl+s
wait_dialog large-foreign-question
xdotool key alt+y
wait_no_dialog large-foreign-question
wait_until 10 blue_near "$images/big.png" || fail "Ctrl+S did not save the drawn cell into big.png"
focus_main
xdotool key ctrl+q
app_ended "Ctrl+Q"
echo "a 1200 x 900 picture dropped from another program, zoomed in to 4 pixels a cell, drawn on, traced and saved"

# ---- 8. a drop on a 1366 x 768 screen ------------------------------------------
step=small-screen-drop
# The window opens at 17/24 on big.png, saved; big.png from elsewhere dropped
# on it takes the first free name, big-2.png.
kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
xvfb_display=
start_xvfb -screen 0 1366x768x24
start_app 623 683
drop_file "$work/elsewhere/big.png"
wait_until 10 file_holds "$images/big-2.png" "$work/elsewhere/big.png" ||
  fail "the drop on the 1366 x 768 screen did not copy big.png into the folder as big-2.png"
wait_until 10 opened_last "$images/big-2.png" ||
  fail "the drop did not open big-2.png: Open Recent's list is $(grep recent "$work/config/disctrace/disctrace.conf")"
shot small-screen-dropped
focus_main
xdotool key ctrl+q
app_ended "Ctrl+Q"
echo "on a 1366 x 768 screen a picture dropped on the window was copied in as big-2.png and opened"
echo "PASS"

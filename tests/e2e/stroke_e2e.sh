#!/usr/bin/env bash
# End-to-end test of a fast stroke: starts disctrace on its own Xvfb server
# and drags along row 5 with the left button as a quick hand does, the press
# on the first cell and two moves far apart, so that only a few motion events
# reach the window. All 20 cells of the row must show blue on the screen and
# stand in unsaved.dat, and no other cell may be painted:
#
#   1. on the disk as it is;
#   2. on a slow disk: the program runs with the slow-sync shim preloaded, so
#      every fsync and fdatasync takes 20 ms.
#
# Usage: stroke_e2e.sh DISCTRACE SLOWSYNC
#   DISCTRACE  the built program
#   SLOWSYNC   the slow-sync shim, a shared library for LD_PRELOAD
# Screenshots are kept in ./stroke_e2e_shots for a look after a failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"

if [ $# -ne 2 ]; then
  echo "usage: $0 DISCTRACE SLOWSYNC" >&2
  exit 2
fi
app=$1
slowsync=$2
need_tools
[ -f "$slowsync" ] || { echo "FAIL: no slow-sync shim at $slowsync" >&2; exit 1; }

make_work stroke_e2e

xvfb_pid=
xvfb_display=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

step=start

start_xvfb

# The image file format: one line " <index> \r\n" per cell, ascending.
row_text() { for c in $(seq 0 19); do printf ' %d \r\n' $(($1 * 20 + c)); done; }

# Screen position of the centre of cell (row, col). No window manager: the
# client area starts at the window's origin.
cell_x() { echo $((win_x + 8 + 192 + 24 * $1 + 12)); }
cell_y() { echo $((win_y + 72 + 192 + 24 * $1 + 12)); }

# The colour at every cell centre, a grid of letters: . white, B blue, ? other.
screen_grid() {
  local fmt="" r c p
  for r in $(seq 0 19); do
    for c in $(seq 0 19); do
      p="p{$(cell_x "$c"),$(cell_y "$r")}"
      fmt+="%[fx:int(255*$p.r+.5)],%[fx:int(255*$p.g+.5)],%[fx:int(255*$p.b+.5)] "
    done
    fmt+=$'\n'
  done
  convert "$1" -format "$fmt" info: | awk '{
    line = ""
    for (i = 1; i <= NF; i++) line = line ($i == "255,255,255" ? "." : $i == "0,0,255" ? "B" : "?")
    print line
  }'
}
# Row 5 blue, every other cell white.
for r in $(seq 0 19); do
  if [ "$r" = 5 ]; then printf 'BBBBBBBBBBBBBBBBBBBB\n'; else printf '....................\n'; fi
done >"$work/expected.grid"
screen_shows_row() {
  import -window root "$work/now.png" || return 1
  screen_grid "$work/now.png" >"$work/screen.grid"
  cmp -s "$work/screen.grid" "$work/expected.grid"
}

# drag NAME [ENV...]: a fresh image folder, the program started in it with
# the given environment, the fast drag, the checks; then the program ends.
drag() {
  local name=$1
  shift
  step=$name
  local images=$work/$name
  mkdir -p "$images"
  env -u WAYLAND_DISPLAY -u SESSION_MANAGER QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$@" \
    "$app" --folder "$images" >"$work/app.log" 2>&1 &
  app_pid=$!

  win=$(timeout 30 xdotool search --sync --onlyvisible --name "^Draw Blue with" | head -n 1)
  [ -n "$win" ] || fail "no window 'Draw Blue with ...' appeared within 30 s"
  client_area 879 964

  # One xdotool command: the press and the release with two moves between
  # them, ten cells apart.
  xdotool mousemove "$(cell_x 0)" "$(cell_y 5)" mousedown 1 \
    mousemove "$(cell_x 10)" "$(cell_y 5)" mousemove "$(cell_x 19)" "$(cell_y 5)" mouseup 1

  row_text 5 >"$work/row.txt"
  wait_until 10 file_holds "$images/unsaved.dat" "$work/row.txt" ||
    fail "unsaved.dat does not hold the 20 cells of row 5: $(tr -d '\r' <"$images/unsaved.dat" 2>&1 | tr '\n' ' ')"
  if ! wait_until 10 screen_shows_row; then
    cp "$work/now.png" "$shots/$name.png" 2>/dev/null
    echo "on the screen (. white, B blue, ? other):" >&2
    cat "$work/screen.grid" >&2
    fail "the screen does not show row 5 blue and nothing else"
  fi
  cp "$work/now.png" "$shots/$name.png"
  echo "$name: all 20 cells of the drag on the screen and in unsaved.dat"

  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
}

drag normal-disk
drag slow-disk LD_PRELOAD="$slowsync" DISCTRACE_SYNC_DELAY_MS=20
echo "PASS"

#!/usr/bin/env bash
# End-to-end test of the installed program:
#
#   1. cmake --install of the build into a fresh prefix puts exactly the
#      program, its desktop entry (valid to desktop-file-validate) and its two
#      icons there;
#   2. the installed program, started on its own Xvfb server by a user who
#      can't write its folder (root runs it as nobody), tells once where it
#      keeps its images, in a box over its window (which has the icon), and
#      ~/.local/share/disctrace then holds the samples; a close request ends it
#      with status 0;
#   3. a second start tells nothing: the window takes a stroke at once, which
#      is autosaved in that folder; a changed sample is kept.
#
# Usage: install_e2e.sh BUILD_DIR CLOSE_REQUEST EXAMPLES
#   BUILD_DIR      the build tree to install
#   CLOSE_REQUEST  the helper that sends WM_DELETE_WINDOW to a window
#   EXAMPLES       the examples folder the samples come from
# Screenshots are kept in ./install_e2e_shots for a look after a failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"

if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR CLOSE_REQUEST EXAMPLES" >&2
  exit 2
fi
build=$1
close_request=$2
examples=$3
for tool in cmake Xvfb xdotool xprop import identify desktop-file-validate setpriv; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)" >&2; exit 1; }
done

shots=$PWD/install_e2e_shots
rm -rf "$shots"
mkdir -p "$shots"
work=$(mktemp -d)
prefix=$work/prefix
home=$work/home
runtime=$work/runtime
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"

xvfb_pid=
xvfb_display=
app_pid=
runner_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$runner_pid" ] && wait "$runner_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -d "$prefix/bin" ] && chmod u+w "$prefix/bin"
  rm -rf "$work"
}
trap cleanup EXIT

step=install

# ---- 1. the installed files ------------------------------------------------
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"
expected="bin/disctrace
share/applications/disctrace.desktop
share/icons/hicolor/256x256/apps/disctrace.png
share/icons/hicolor/scalable/apps/disctrace.svg"
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed, not just the program, its entry and its icons:"$'\n'"$installed"
[ -x "$prefix/bin/disctrace" ] || fail "bin/disctrace is not executable"
version=$("$prefix/bin/disctrace" --version 2>&1) || fail "disctrace --version failed: $version"
[[ "$version" == "disctrace "[0-9]* ]] || fail "disctrace --version printed: $version"

entry=$prefix/share/applications/disctrace.desktop
desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/validate.log")"
for line in Type=Application Name=disctrace Exec=disctrace Icon=disctrace Terminal=false; do
  grep -qx "$line" "$entry" || fail "the desktop entry has no line $line"
done
grep -q '^Comment=.' "$entry" || fail "the desktop entry has no Comment"
grep -q '^Categories=.*Graphics;' "$entry" || fail "the desktop entry is not in Graphics"
size=$(identify -format '%m %wx%h' "$prefix/share/icons/hicolor/256x256/apps/disctrace.png" 2>&1)
[ "$size" = "PNG 256x256" ] || fail "the 256x256 icon is: $size"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/disctrace.svg" || fail "the scalable icon is no SVG"
echo "installed: $(echo "$installed" | tr '\n' ' ')"

# ---- a user who can't write the program's folder ---------------------------
# Root writes any folder, so root's run is nobody's, with a HOME of nobody's
# own; anyone else runs it with the bin folder made read-only.
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work" # nobody reaches the program and its HOME
  chown nobody:nogroup "$home" "$runtime"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod a-w "$prefix/bin"
  as_user=()
fi
data=$home/.local/share/disctrace

# ---- Xvfb on a free display ------------------------------------------------
# -ac: nobody may connect.
start_xvfb -ac

# start_app N: starts the installed program in a clean environment (its data
# folder follows from HOME alone) and keeps its exit status in a file, so the
# test can poll for its end without reaping it itself. Sets app_pid and win.
start_app() {
  local n=$1
  rm -f "$work/app.pid" "$work/app.status"
  (
    "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" \
      QT_QPA_PLATFORM=xcb "$prefix/bin/disctrace" >"$work/app-$n.log" 2>&1 &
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

# close_app: asks the window to close; with no question in between the
# program ends with status 0.
close_app() {
  "$close_request" "$win" || fail "could not send the close request"
  wait_until 30 test -s "$work/app.status" || fail "the program did not end within 30 s after the close request"
  local status
  status=$(cat "$work/app.status")
  app_pid=
  wait "$runner_pid" 2>/dev/null
  runner_pid=
  [ "$status" = 0 ] || fail "the program ended with status $status"
}

# ---- 2. the first start ----------------------------------------------------
step=first-start
[ ! -e "$data" ] || fail "the data folder exists before the first start"
start_app 1
# The window's icon, from the PNG built into the program.
icon_size() { xprop -id "$win" -f _NET_WM_ICON 32c '=$0x$1\n' _NET_WM_ICON; }
[ "$(icon_size)" = "_NET_WM_ICON(CARDINAL)=256x256" ] || fail "the window has no 256x256 icon: $(icon_size)"
wait_until 20 has_dialog || fail "no box told where the images are kept"
box=$(dialog_ids | head -n 1)
xprop -id "$box" WM_TRANSIENT_FOR | grep -qiE "# $(printf '0x%x' "$win")\$" ||
  fail "the box is not over the window: $(xprop -id "$box" WM_TRANSIENT_FOR)"
shot notice
timeout 10 xdotool windowfocus --sync "$box" || fail "could not give the keyboard to the box"
xdotool key Return
wait_until 20 no_dialog || fail "the box did not go away on Return"

for sample in "$examples"/*.txt "$examples"/*.png; do
  name=$(basename "$sample")
  cmp -s "$sample" "$data/$name" || fail "$name was not placed in ~/.local/share/disctrace"
done
images() { find "$1" -maxdepth 1 \( -name '*.txt' -o -name '*.png' \) | wc -l; }
[ "$(images "$data")" = "$(images "$examples")" ] ||
  fail "~/.local/share/disctrace holds other images than the samples: $(ls "$data")"
[ "$(stat -c %U "$data")" = "$(stat -c %U "$home")" ] || fail "the data folder does not belong to the user"
close_app
echo "first start: told once, the samples placed in ~/.local/share/disctrace"

# ---- 3. the second start ---------------------------------------------------
step=second-start
changed=$(find "$examples" -maxdepth 1 -name '*.txt' | LC_ALL=C sort | head -n 1)
changed=$data/$(basename "$changed")
printf ' 0 \r\n' >"$changed"
start_app 2
client_area 879 964
# A click on cell (0, 0): a box shown before the event loop would block it,
# and its autosave shows the images are kept in the data folder.
xdotool mousemove $((win_x + 8 + 192 + 12)) $((win_y + 72 + 192 + 12)) click 1
holds_cell0() { grep -q '^ 0 '$'\r''$' "$data/unsaved.dat"; }
wait_until 20 holds_cell0 || fail "the click was not autosaved in ~/.local/share/disctrace (boxes open: $(dialog_ids | wc -l))"
no_dialog || fail "a box is open on the second start"
cmp -s <(printf ' 0 \r\n') "$changed" || fail "the changed sample $(basename "$changed") was overwritten"
shot second-start
# The stroke left an unsaved image: the close asks, No leaves it unsaved.
"$close_request" "$win" || fail "could not send the close request"
wait_until 20 has_dialog || fail "the close did not ask about the unsaved image"
timeout 10 xdotool windowfocus --sync "$(dialog_ids | head -n 1)" || fail "could not give the keyboard to the question"
xdotool key alt+n
wait_until 30 test -s "$work/app.status" || fail "the program did not end within 30 s after No"
status=$(cat "$work/app.status")
app_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "second start: nothing told, the window at work at once on ~/.local/share/disctrace"
echo "PASS"

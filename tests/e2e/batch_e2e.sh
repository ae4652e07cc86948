#!/usr/bin/env bash
# End-to-end test of "disctrace trace" over a folder of images, with the real
# program and no display:
#
#   1. GNU parallel runs one trace a job, two images each, local jobs only,
#      with a temporary HOME: every output (the pictures and the contours)
#      equals that of one batch call of all the images, and each job's
#      status in --joblog is the most serious of its images' (0 traced,
#      3 no start, 2 missing);
#   2. on a pseudo-terminal (script), standard error shows the progress line
#      and clears it before the end; with --quiet, or when standard error is
#      a file, it shows nothing but the messages; one image's --gif shows
#      its frames there.
#
# Usage: batch_e2e.sh DISCTRACE EXAMPLES
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 DISCTRACE EXAMPLES" >&2
  exit 2
fi
app=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v parallel >/dev/null || fail "GNU parallel is not installed (scripts/setup installs it)"
command -v script >/dev/null || fail "script (util-linux) is not installed"
export HOME=$work/home
mkdir -p "$HOME"

# The folder: pictures in a subfolder, text images beside them, one with no
# start and one name of no file.
cd "$work" || fail "no work folder"
mkdir -p scans/2020
for p in house-64x64 cup-40x30 arch-96x48; do
  cp "$examples/$p.png" "scans/2020/$p.png" || fail "no example $p.png"
done
printf ' 390 \r\n' >scans/dot.txt
printf ' 210 \r\n' >scans/inside.txt
images=(scans/2020/house-64x64.png scans/2020/cup-40x30.png scans/dot.txt scans/inside.txt
        scans/2020/arch-96x48.png scans/gone.txt)

# One call of all: the reference.
"$app" trace --summary --out-dir whole --write png,gif,csv,json,svg "${images[@]}" >whole.txt 2>whole.err
status=$?
[ "$status" = 2 ] || fail "the batch of all ended with status $status, not 2: $(cat whole.err)"
grep -qx "disctrace trace: scans/gone.txt: cannot open \"scans/gone.txt\": No such file or directory" whole.err ||
  fail "the missing image is not named on standard error: $(cat whole.err)"
grep -q "^disctrace trace: scans/inside.txt: You should have at least 2 blue edge pixels" whole.err ||
  fail "the image with no start is not named on standard error: $(cat whole.err)"

# The same images spread over jobs by GNU parallel, two a job.
parallel --will-cite --joblog jobs.log -j 3 -N 2 \
  "$app" trace --summary --out-dir spread --write png,gif,csv,json,svg {} '>' 'job{#}.txt' '2>' 'job{#}.err' ::: "${images[@]}"
[ -f jobs.log ] || fail "parallel wrote no job log"
diff -r whole spread >diff.txt || fail "the jobs' outputs differ from one call's: $(cat diff.txt)"
for i in "${images[@]}"; do
  case $i in
    *gone.txt) continue ;;
  esac
  for kind in png gif csv json svg; do
    out=whole/${i%.*}.$kind
    [ -s "$out" ] || fail "no $out"
  done
done
cat job1.txt job2.txt job3.txt | cmp -s - whole.txt || fail "the jobs' reports in order differ from one call's"
# The job log: Seq Host Starttime JobRuntime Send Receive Exitval Signal Command.
expected=([1]=0 [2]=3 [3]=2)
jobs_seen=0
while IFS=$'\t' read -r seq _ _ _ _ _ exitval signal _; do
  [ "$seq" = Seq ] && continue
  jobs_seen=$((jobs_seen + 1))
  [ "$signal" = 0 ] || fail "job $seq was ended by signal $signal"
  [ "$exitval" = "${expected[$seq]}" ] || fail "job $seq ended with status $exitval, not ${expected[$seq]}"
done <jobs.log
[ "$jobs_seen" = 3 ] || fail "the job log holds $jobs_seen jobs, not 3"
echo "parallel: 3 jobs, their outputs those of one call, statuses 0 3 2"

# The progress line on a terminal, and never elsewhere.
many=()
for k in $(seq 1 30); do
  cp scans/2020/house-64x64.png "scans/h$k.png"
  many+=("scans/h$k.png")
done
script -qec "'$app' trace --summary --jobs 1 ${many[*]} >/dev/null" /dev/null >pty.txt ||
  fail "trace on a terminal failed: $(cat pty.txt)"
grep -aq $'\r\e\\[Kdisctrace trace: [0-9]* of 30 images, [0-9.]* s: scans/h' pty.txt ||
  fail "no progress line on the terminal: $(od -c pty.txt | head)"
[ "$(tail -c 4 pty.txt | od -An -c | tr -d ' ')" = '\r033[K' ] || fail "the progress line is not cleared at the end: $(tail -c 40 pty.txt | od -c)"
script -qec "'$app' trace --summary --quiet --jobs 1 ${many[*]} >/dev/null" /dev/null >quiet.txt ||
  fail "trace --quiet on a terminal failed"
[ ! -s quiet.txt ] || fail "--quiet still shows: $(od -c quiet.txt | head)"
"$app" trace --summary --jobs 1 "${many[@]}" >/dev/null 2>file.err || fail "trace with standard error in a file failed"
[ ! -s file.err ] || fail "standard error in a file got: $(od -c file.err | head)"
# One image's long --gif counts its frames there.
script -qec "'$app' trace --gif run.gif scans/2020/house-64x64.png >/dev/null" /dev/null >frames.txt ||
  fail "trace --gif on a terminal failed: $(cat frames.txt)"
grep -aq $'\r\e\\[Kdisctrace trace: frame [0-9]*, [0-9.]* s: run.gif' frames.txt ||
  fail "no frames on the terminal: $(od -c frames.txt | head)"
[ "$(tail -c 4 frames.txt | od -An -c | tr -d ' ')" = '\r033[K' ] || fail "the frames' line is not cleared at the end"
[ -s run.gif ] || fail "trace --gif on a terminal wrote no run.gif"
echo "progress: shown and cleared on a terminal, absent with --quiet and in a file"
echo "PASS"

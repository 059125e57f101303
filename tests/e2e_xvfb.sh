#!/usr/bin/env bash
# The real program under a virtual X server, driven like a pupil: both names typed, one answer
# clicked, then Escape. Checks the exit status and the progress file.
# Usage: e2e_xvfb.sh PROGRAM DEMO_DATA_FOLDER
set -euo pipefail
program=$(readlink -f "$1")
demo=$(readlink -f "$2")
work=$(mktemp -d)
xvfb_pid=
zorbi_pid=
cleanup() {
  [ -n "$zorbi_pid" ] && kill "$zorbi_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/zorbi.err" ] && sed "s/^/  zorbi: /" "$work/zorbi.err" >&2
  exit 1
}

cp -r "$demo"/. "$work"/
rm -f "$work"/InfosZorbi/joueurs/*.txt
printf 0 > "$work"/InfosZorbi/infos/connexion.txt  # no usage-counter request from this run
cd "$work"

# A free display, chosen by the server itself.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"


# Keys typed before the name entry has cleared its key buffer are lost: wait until the program
# has finished drawing and sits waiting for input, that is until it stops using the processor.
settle() {
  local before after quiet=0
  for _ in $(seq 100); do
    before=$(awk '{print $14 + $15}' "/proc/$zorbi_pid/stat" 2>/dev/null) || return 0
    sleep 0.3
    after=$(awk '{print $14 + $15}' "/proc/$zorbi_pid/stat" 2>/dev/null) || return 0
    if [ $((after - before)) -le 2 ]; then quiet=$((quiet + 1)); else quiet=0; fi
    [ "$quiet" -ge 2 ] && return 0
  done
}

wait_for() { # seconds, then a condition
  local limit=$1; shift
  for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}
progress() { ls "$work"/InfosZorbi/joueurs/*.txt 2>/dev/null | head -n1; }
has_progress() { [ -n "$(progress)" ]; }
start_zorbi() {
  "$program" > "$work/zorbi.out" 2> "$work/zorbi.err" &
  zorbi_pid=$!
  timeout 20 xdotool search --sync --name "^Zorbi$" > /dev/null || fail "no window appeared"
  settle
}
expect_end_with_status_0() { # what ended it
  wait_for 10 bash -c "! kill -0 $zorbi_pid 2>/dev/null" || fail "the program did not end after $1"
  local status=0
  wait "$zorbi_pid" || status=$?
  zorbi_pid=
  [ "$status" -eq 0 ] || fail "exit status $status after $1: $(cat "$work/zorbi.err")"
}

start_zorbi
xdotool type --delay 40 dupont
xdotool key Return
sleep 0.3
xdotool type --delay 40 jean
xdotool key Return
wait_for 15 has_progress || fail "no progress file after the names"
file=$(progress)
[ "$(basename "$file")" = "DEMO_DUPONT_Jean.txt" ] || fail "progress file named $(basename "$file")"
settle

# Answer box 1, in the middle of its box.
xdotool mousemove 254 472 click 1  # the window fills the virtual screen from (0, 0)
answered() { [ "$(sed -n 6p "$file")" != "9999" ]; }
wait_for 15 answered || fail "the answer was not saved: $(cat "$file")"
sleep 0.5
xdotool key Escape
expect_end_with_status_0 Escape

mapfile -t lines < "$file"
[ "${#lines[@]}" -eq 6 ] || fail "progress file has ${#lines[@]} lines"
[ "${lines[0]}" = "DUPONT" ] && [ "${lines[1]}" = "Jean" ] && [ -z "${lines[2]}" ] || fail "names: ${lines[*]}"
case "${lines[3]} ${lines[4]}" in
  "01 00" | "00 01") ;;
  *) fail "counters: ${lines[3]} ${lines[4]}" ;;
esac
[[ "${lines[5]}" =~ ^[0-9]{4}$ ]] || fail "time: ${lines[5]}"
echo "end-to-end: names, one answer and Escape went through the real program (${lines[3]}/${lines[4]}, ${lines[5]} s)"

# ALT+F4 during the names closes the program as Escape would, and nothing is written.
rm -f "$work"/InfosZorbi/joueurs/*.txt
start_zorbi
xdotool type --delay 40 dup
xdotool key alt+F4
expect_end_with_status_0 ALT+F4
[ -z "$(progress)" ] || fail "a progress file was written: $(progress)"
echo "end-to-end: ALT+F4 during the names closed the program with status 0"

# A short quiz of one question played to its end: answer, correction, score, credits, a key.
rm -f "$work"/InfosZorbi/joueurs/*.txt
printf 'ZORBI\nE2E\nDEMO_\n0\n1\n0\n0\n30\n' > "$work/InfosZorbi/infos/infos_jeu"
start_zorbi
xdotool type --delay 40 martin
xdotool key Return
sleep 0.3
xdotool type --delay 40 lea
xdotool key Return
wait_for 15 has_progress || fail "no progress file in the short quiz"
file=$(progress)
settle
xdotool mousemove 765 472 click 1
wait_for 15 answered || fail "the short quiz's answer was not saved"
sleep 4   # the end banner, then the first correction screen after two seconds
xdotool mousemove 500 500 click 1
sleep 4   # the score for two seconds, then the credits
xdotool key space
expect_end_with_status_0 "the key on the credits"
mapfile -t lines < "$file"
case "${lines[0]} ${lines[1]} ${lines[3]} ${lines[4]}" in
  "MARTIN Lea 01 00" | "MARTIN Lea 00 01") ;;
  *) fail "short quiz progress: ${lines[*]}" ;;
esac
echo "end-to-end: a one-question quiz went through correction, score and credits to status 0"

#!/usr/bin/env bash
# The processor share the quiz takes while a pupil sits on a question, under Xvfb, beside the
# share of a bare program that only opens the screen the same way and sleeps. Alternates the two
# a few times in the same run and prints each measure and the means.
# Usage: bench/cpu_share.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail
build=$(readlink -f "${1:-build}")
rounds=${2:-3}
seconds=${3:-10}
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() { # pid: processor ticks over the measuring window, as a percentage of one core
  local a b
  a=$(ticks "$1"); sleep "$seconds"; b=$(ticks "$1")
  echo "scale=2; 100 * ($b - $a) / ($hz * $seconds)" | bc
}

quiz_total=0; bare_total=0
for round in $(seq "$rounds"); do
  "$build/zorbi-bare-allegro" $((seconds + 3)) & bare=$!
  sleep 2; bare_share=$(measure $bare); wait $bare || true

  rm -rf "$work/run" && cp -r "$build/demo-run" "$work/run" && printf 0 > "$work/run/InfosZorbi/infos/connexion.txt"
  (cd "$work/run" && exec "$build/zorbi") > /dev/null 2>&1 & quiz=$!
  sleep 1.5; xdotool type --delay 20 dupont; xdotool key Return; xdotool type --delay 20 jean; xdotool key Return
  sleep 2; quiz_share=$(measure $quiz)
  xdotool key Escape; sleep 0.5; kill $quiz 2>/dev/null || true; wait $quiz 2>/dev/null || true

  echo "round $round: quiz on a question ${quiz_share} % of a core, bare program ${bare_share} %"
  quiz_total=$(echo "$quiz_total + $quiz_share" | bc); bare_total=$(echo "$bare_total + $bare_share" | bc)
done
quiz_mean=$(echo "scale=2; $quiz_total / $rounds" | bc); bare_mean=$(echo "scale=2; $bare_total / $rounds" | bc)
echo "mean: quiz ${quiz_mean} %, bare ${bare_mean} %, above the floor $(echo "$quiz_mean - $bare_mean" | bc) % (goal: at most 0.3)"

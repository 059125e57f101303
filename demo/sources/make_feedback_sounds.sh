#!/usr/bin/env bash
# Makes the two feedback samples of the demo: a bright rising chime for a right answer and a soft
# falling two-note "bom-bom" for a wrong one. Needs sox and lame (Debian packages).
set -euo pipefail
out=${1:-$(dirname "$0")/..}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

note() { # name frequency seconds wave
  sox -n -r 44100 -c 1 "$work/$1.wav" synth "$3" "$4" "$2" fade q 0.005 "$3" "$3" vol 0.5
}
# Right: C6, E6, G6 quickly one after the other, the last one ringing.
note c 1046.5 0.12 sine
note e 1318.5 0.12 sine
note g 1568.0 0.45 sine
sox "$work/c.wav" "$work/e.wav" "$work/g.wav" "$work/correct.wav" reverb 20 gain -n -3
# Wrong: two low, rounder notes falling a fourth.
note low1 330 0.18 triangle
note low2 247 0.40 triangle
sox "$work/low1.wav" "$work/low2.wav" "$work/incorrect.wav" lowpass 1500 gain -n -3
lame --quiet -b 64 "$work/correct.wav" "$out/correct.mp3"
lame --quiet -b 64 "$work/incorrect.wav" "$out/incorrect.mp3"

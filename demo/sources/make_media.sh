#!/usr/bin/env bash
# Makes every picture, animation, sound extract and video of the demo questions, from the SVG
# drawings in this folder and from the drawings and sounds computed below, into
# demo/InfosZorbi/questions/{images,sons,videos}/ (or into the folder given as first argument).
#
#   images/frise_periodes.png         the time line of the history question (zoomable, 1024 x 768)
#   images/_rose_des_vents.png        the compass rose (shown small, never zoomed)
#   images/fig_*.png                  the four figures beside the answers of the symmetry question
#   images/phases_lune.gif            the phases of the Moon, one frame a day (zoomable animation)
#   sons/gamme_aller_retour.mp3       a plucked C major scale, up then down again
#   videos/balle_rebonds.mp4          a ball that bounces lower and lower, with its impacts heard
#
# Needs rsvg-convert (librsvg2-bin), convert (imagemagick), sox, lame, ffmpeg and the DejaVu
# fonts, all Debian packages:  apt-get install -y librsvg2-bin imagemagick sox lame ffmpeg fonts-dejavu-core
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../InfosZorbi/questions}

missing=()
for tool in rsvg-convert:librsvg2-bin convert:imagemagick sox:sox lame:lame ffmpeg:ffmpeg awk:gawk; do
  command -v "${tool%%:*}" > /dev/null 2>&1 || missing+=("${tool#*:}")
done
# The drawings' letters are in DejaVu Sans; without it they would come out in another font.
[ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || missing+=(fonts-dejavu-core)
if [ ${#missing[@]} -gt 0 ]; then
  echo "make_media.sh: missing tools; install them with: apt-get install -y ${missing[*]}" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/images" "$out/sons" "$out/videos"

# A PNG from an SVG, without the time stamps that would make every run differ.
svg_to_png() { # source.svg target.png
  rsvg-convert "$1" -o "$work/render.png"
  convert "$work/render.png" -strip "$2"
}

# ---- Still pictures, drawn by hand in SVG ------------------------------------------------------
svg_to_png "$here/frise_periodes.svg" "$out/images/frise_periodes.png"
svg_to_png "$here/_rose_des_vents.svg" "$out/images/_rose_des_vents.png"
for figure in fig_carre fig_rectangle fig_triangle_isocele fig_losange; do
  svg_to_png "$here/$figure.svg" "$out/images/$figure.png"
done

# ---- The phases of the Moon: a title frame, then one frame a day over a lunar month ------------
# The lit part is a half disc on the Sun's side closed by half an ellipse (the terminator), whose
# width follows cos(2 pi day / 29.53). Seen from the northern hemisphere: lit on the right while
# the Moon waxes.
mkdir "$work/moon"
awk -v dir="$work/moon" '
function moon(day, cx, cy, r,    p, rx, limb, back, s) {
  p = day / 29.53
  rx = r * cos(2 * 3.14159265 * p); if (rx < 0) rx = -rx
  if (p < 0.5) { limb = 1; back = (p < 0.25) ? 0 : 1 }   # lit on the right
  else         { limb = 0; back = (p < 0.75) ? 0 : 1 }   # lit on the left
  s = sprintf("<circle cx=\"%d\" cy=\"%d\" r=\"%d\" fill=\"#2c3650\" stroke=\"#56617c\" stroke-width=\"2\"/>\n", cx, cy, r)
  if (day > 0.2 && day < 29.3)
    s = s sprintf("<path d=\"M %d %d A %d %d 0 0 %d %d %d A %.2f %d 0 0 %d %d %d Z\" fill=\"#f4ebbd\"/>\n",
                  cx, cy - r, r, r, limb, cx, cy + r, rx, r, back, cx, cy - r)
  return s
}
function frame(file, day, line1, line2,    f) {
  f = dir "/" file
  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">\n" > f
  printf "<rect width=\"400\" height=\"300\" fill=\"#0b1836\"/>\n" > f
  printf "%s", stars > f
  printf "%s", moon(day, 200, 112, 88) > f
  printf "<text x=\"200\" y=\"236\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"%d\" text-anchor=\"middle\" fill=\"#ffffff\">%s</text>\n", (length(line1) > 12) ? 25 : 30, line1 > f
  if (line2 != "")
    printf "<text x=\"200\" y=\"265\" font-family=\"DejaVu Sans\" font-size=\"22\" text-anchor=\"middle\" fill=\"#ffd86b\">%s</text>\n", line2 > f
  printf "</svg>\n" > f
  close(f)
}
BEGIN {
  n = split("28,30 60,212 92,96 330,40 352,180 372,260 44,150 318,108 24,272 376,92 80,40 340,226", xy, " ")
  for (i = 1; i <= n; i++) {
    split(xy[i], c, ",")
    stars = stars sprintf("<circle cx=\"%s\" cy=\"%s\" r=\"%s\" fill=\"#dfe6ff\"/>\n", c[1], c[2], (i % 3 == 0) ? 2 : 1.4)
  }
  name[0] = "Nouvelle lune"; name[7] = "Premier quartier"; name[15] = "Pleine lune"; name[22] = "Dernier quartier"
  frame("title.svg", 4.5, "Les phases de la Lune", "")
  for (d = 0; d < 30; d++) frame(sprintf("day%02d.svg", d), d, "Jour " d, (d in name) ? name[d] : "")
}'
frames=(-delay 150 "$work/moon/title.png")
for svg in "$work"/moon/*.svg; do rsvg-convert "$svg" -o "${svg%.svg}.png"; done
for d in $(seq -w 0 29); do
  case $d in
    00 | 07 | 15 | 22) frames+=(-delay 90 "$work/moon/day$d.png") ;;
    *) frames+=(-delay 25 "$work/moon/day$d.png") ;;
  esac
done
# Each frame keeps only what changed from the one before, and every frame is disposed as "none":
# the disposal "restore to previous" is one that some decoders get wrong.
convert -dispose none "${frames[@]}" -loop 0 +dither -colors 32 -layers CompareAny -layers OptimizeTransparency "$out/images/phases_lune.gif"

# ---- The scale: C major, plucked, up an octave and down again ---------------------------------
mkdir "$work/scale"
notes=(261.63 293.66 329.63 349.23 392.00 440.00 493.88 523.25 493.88 440.00 392.00 349.23 329.63 293.66 261.63)
parts=()
for i in "${!notes[@]}"; do
  length=0.6
  [ "$i" -eq $((${#notes[@]} - 1)) ] && length=1.8
  sox -R -n -r 44100 -c 1 "$work/scale/$i.wav" synth "$length" pluck "${notes[$i]}" \
    fade q 0.004 "$length" 0.25 vol 0.6
  parts+=("$work/scale/$i.wav")
done
sox -R "${parts[@]}" "$work/scale.wav" reverb 25 gain -n -3
lame --quiet -b 96 "$work/scale.wav" "$out/sons/gamme_aller_retour.mp3"

# ---- The bouncing ball: 10 s at 25 frames a second, and its impacts ----------------------------
# The ball is held 0.6 s, falls 2 m (204 px) in 0.9 s, and keeps 80 % of its speed at each impact:
# each bounce reaches 64 % of the height before. It drifts to the right while it bounces, and
# leaves dots behind, so that the shrinking arcs stay in sight. Impact times and speeds go to
# impacts.txt for the sound track.
mkdir "$work/ball"
awk -v dir="$work/ball" '
BEGIN {
  fps = 25; frames = 250; hold = 0.6; fall = 0.9; e = 0.8; floorY = 270; r = 16; H = 204
  g = 2 * H / (fall * fall); x0 = 78; vx = 34
  # the impact times and speeds
  t = hold + fall; v = g * fall; n = 0
  while (v * v / (2 * g) > 1.5) { n++; T[n] = t; V[n] = v; v *= e; t += 2 * v / g }
  n++; T[n] = t; V[n] = v; rest = t
  for (i = 1; i <= n; i++) printf "%.4f %.4f\n", T[i], V[i] / (g * fall) > (dir "/impacts.txt")
  close(dir "/impacts.txt")
  for (f = 0; f < frames; f++) {
    t = f / fps
    # height of the ball bottom above the floor, in px
    if (t < hold) h = H
    else if (t < T[1]) h = H - g * (t - hold) * (t - hold) / 2
    else if (t >= rest) h = 0
    else {
      for (i = 1; i < n && T[i + 1] <= t; i++) ;
      u = t - T[i]; h = V[i] * e * u - g * u * u / 2; if (h < 0) h = 0
    }
    x = x0 + vx * ((t < hold) ? 0 : ((t < rest) ? t - hold : rest - hold))
    X[f] = x; Y[f] = floorY - r - h
    file = sprintf("%s/f%03d.svg", dir, f)
    printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">\n" > file
    printf "%s", scenery() > file
    for (k = (f % 2); k < f; k += 2)
      if (k / fps >= hold) printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.2\" fill=\"#8a96b0\"/>\n", X[k], Y[k] > file
    printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%d\" fill=\"#d8332a\" stroke=\"#7d1510\" stroke-width=\"2\"/>\n", x, Y[f], r > file
    printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"#ffffff\" fill-opacity=\"0.65\"/>\n", x - 5, Y[f] - 6 > file
    printf "</svg>\n" > file
    close(file)
  }
}
function scenery(    s, k, y) {
  if (sceneryText != "") return sceneryText
  s = "<rect width=\"400\" height=\"300\" fill=\"#e9f1fb\"/>\n"
  s = s "<rect y=\"270\" width=\"400\" height=\"30\" fill=\"#6b5b4b\"/>\n"
  s = s "<rect y=\"270\" width=\"400\" height=\"4\" fill=\"#4a3e33\"/>\n"
  # the ruler: a mark every 0.5 m (51 px), the floor at 0
  s = s "<line x1=\"40\" y1=\"270\" x2=\"40\" y2=\"60\" stroke=\"#2f3a4f\" stroke-width=\"3\"/>\n"
  for (k = 0; k <= 4; k++) {
    y = 270 - 51 * k
    s = s sprintf("<line x1=\"32\" y1=\"%d\" x2=\"48\" y2=\"%d\" stroke=\"#2f3a4f\" stroke-width=\"3\"/>\n", y, y)
    s = s sprintf("<line x1=\"48\" y1=\"%d\" x2=\"392\" y2=\"%d\" stroke=\"#c9d4e6\" stroke-width=\"1\"/>\n", y, y)
  }
  s = s "<g font-family=\"DejaVu Sans\" font-size=\"14\" fill=\"#2f3a4f\" text-anchor=\"end\">\n"
  s = s "<text x=\"29\" y=\"266\">0</text><text x=\"29\" y=\"173\">1 m</text><text x=\"29\" y=\"71\">2 m</text>\n</g>\n"
  sceneryText = s
  return s
}'
for svg in "$work"/ball/f*.svg; do rsvg-convert "$svg" -o "${svg%.svg}.png"; done

# Each impact: a short low knock, as loud as the ball is fast.
sox -R -n -r 44100 -c 1 "$work/knock.wav" synth 0.18 sine 190-70 synth 0.18 brownnoise mix \
  fade q 0.001 0.18 0.16 vol 0.9
inputs=()
while read -r time speed; do
  sox -R "$work/knock.wav" "$work/ball/knock_$time.wav" pad "$time" vol "$speed"
  inputs+=(-v 1 "$work/ball/knock_$time.wav")
done < "$work/ball/impacts.txt"
sox -R -n -r 44100 -c 1 "$work/silence.wav" trim 0 10
sox -R -m -v 1 "$work/silence.wav" "${inputs[@]}" "$work/track.wav" trim 0 10 gain -n -3

ffmpeg -loglevel error -y -framerate 25 -i "$work/ball/f%03d.png" -i "$work/track.wav" \
  -c:v libx264 -preset slow -crf 26 -pix_fmt yuv420p -profile:v main \
  -c:a aac -b:a 64k -ac 2 -ar 44100 -shortest -map_metadata -1 -movflags +faststart \
  "$out/videos/balle_rebonds.mp4"

echo "make_media.sh: media written into $out"

#!/usr/bin/env bash
# Packs the program's built-in pictures into one Allegro 4 datafile.
#
#   bash assets/make_datafile.sh OUT.dat PATH/TO/zorbi-png2bmp
#
# Every picture is drawn as an SVG next to this script. Each one is rendered
# at its exact pixel size, flattened onto white as a 24-bit BMP, then added
# to the datafile under its own name. The program finds the pictures both by
# name and by position, so the order of the list below matters.
#
# Needs: rsvg-convert (Debian: librsvg2-bin), dat (Debian: liballegro4-dev)
# and the DejaVu Sans font (Debian: fonts-dejavu-core) for the few labels.
set -euo pipefail

die() {
    echo "make_datafile.sh: $*" >&2
    exit 1
}

[[ $# -eq 2 ]] || die "usage: bash assets/make_datafile.sh OUT.dat PATH/TO/zorbi-png2bmp"
out=$1
png2bmp=$2

command -v rsvg-convert > /dev/null ||
    die "rsvg-convert is missing (install the Debian package librsvg2-bin)"
command -v dat > /dev/null ||
    die "Allegro's dat tool is missing (install the Debian package liballegro4-dev)"
[[ -x $png2bmp ]] || die "the PNG to BMP converter '$png2bmp' is missing or not executable"
if command -v fc-list > /dev/null && ! fc-list 'DejaVu Sans' | grep -q .; then
    die "the DejaVu Sans font is missing (install the Debian package fonts-dejavu-core)"
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out_dir=$(dirname "$out")
[[ -d $out_dir ]] || mkdir -p "$out_dir"
out_abs=$(cd "$out_dir" && pwd)/$(basename "$out")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Index order, name, width, height.
pictures=(
    "zorbi         1024  768"
    "gagnant        655  274"
    "fond          1920 1200"
    "correct        300  300"
    "incorrect      300  300"
    "interrogation  200  218"
    "question       300  400"
    "hp             150  150"
    "Video          100  100"
    "Video2         256  256"
)

packed="$work/zorbi.dat"
for entry in "${pictures[@]}"; do
    read -r name width height <<< "$entry"
    svg="$here/$name.svg"
    [[ -f $svg ]] || die "missing picture source $svg"

    rsvg-convert --width "$width" --height "$height" --format png \
        --output "$work/$name.png" "$svg" ||
        die "rsvg-convert could not render $svg"
    "$png2bmp" "$work/$name.png" "$work/$name.bmp" ||
        die "could not convert $name.png to BMP"

    # Add one object at a time, unsorted, then give it its bare name.
    (cd "$work" && dat -a -k -n0 -t BMP -bpp 24 "$packed" "$name.bmp" "NAME=$name") \
        > "$work/dat.log" 2>&1 || {
        cat "$work/dat.log" >&2
        die "dat could not add $name.bmp"
    }
done

# Drop the grabber's bookkeeping (dates, temporary paths) so that the same
# drawings always give the same datafile; the names stay.
(cd "$work" && dat -n0 -s1 "$packed") > "$work/dat.log" 2>&1 || {
    cat "$work/dat.log" >&2
    die "dat could not finish $packed"
}

# Check that every picture came out in place, with its size.
listing=$(dat -l "$packed" 2>&1) || die "dat cannot read back $packed"
index=0
for entry in "${pictures[@]}"; do
    read -r name width height <<< "$entry"
    line=$(grep -E '^- BMP ' <<< "$listing" | sed -n "$((index + 1))p")
    [[ $line =~ ^-\ BMP\ +-\ ([^ ]+)\ +-\ bitmap\ \(([0-9]+)x([0-9]+),\ 24\ bit\) ]] ||
        die "object $index is not a 24-bit bitmap in $packed: '$line'"
    [[ ${BASH_REMATCH[1]} == "$name" && ${BASH_REMATCH[2]} == "$width" && ${BASH_REMATCH[3]} == "$height" ]] ||
        die "object $index should be $name ${width}x$height, found '$line'"
    index=$((index + 1))
done

cp "$packed" "$out_abs.tmp"
mv "$out_abs.tmp" "$out_abs"

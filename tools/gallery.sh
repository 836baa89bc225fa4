#!/bin/sh
# Renders every script of examples/ to docs/gallery/<name>.png and writes
# docs/gallery.md, which shows each preview next to its script.
# Usage: tools/gallery.sh path/to/vux   (run from the top of the repository)
set -eu
vux=$(readlink -f "$1")
top=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

cp examples/*.vux examples/*.dat examples/*.inc examples/logo.eps "$work"/
# The BIGFILE graph streams a file too large to keep in the repository.
awk 'BEGIN { for (i = 0; i < 200000; i++) print i / 200, sin(i / 4000) }' > "$work/big.dat"

mkdir -p docs/gallery
md=docs/gallery.md
{
  echo "# Gallery"
  echo
  echo "Every script of \`examples/\` with the figure it draws. The pictures are"
  echo "made by \`make gallery\`, which runs each script with \`/EPS\` and renders"
  echo "the EPS file with Ghostscript."
} > "$md"

for script in $(ls examples/*.vux | sort); do
  name=$(basename "$script" .vux)
  (cd "$work" && "$vux" /EPS "$name.vux" < /dev/null > "$name.log" 2>&1) || {
    echo "$name: vux failed"; cat "$work/$name.log"; exit 1; }
  gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r80 \
    -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
    -sOutputFile="$top/docs/gallery/$name.png" "$work/$name.eps"
  {
    echo
    echo "## $name"
    echo
    # The script's opening comment says what it shows.
    sed -n '/^!/!q; s/^! \{0,1\}//p' "$script"
    echo
    echo "![$name](gallery/$name.png)"
    echo
    echo "[examples/$name.vux](../examples/$name.vux):"
    echo
    echo '```vux'
    cat "$script"
    echo '```'
  } >> "$md"
  echo "Rendered $script as docs/gallery/$name.png"
done

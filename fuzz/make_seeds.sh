#!/bin/sh
# Fills BUILD/corpus/<target>/ with seed inputs from examples/, the test
# scripts and fuzz/seeds/. Usage: fuzz/make_seeds.sh BUILD
set -eu
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$build/corpus
mkdir -p "$corpus/script" "$corpus/data" "$corpus/eps" "$corpus/markup" "$corpus/fonts"

# Scripts: the examples, the committed hostile seeds and every script the
# end-to-end tests spell out in one string literal.
cp "$root"/examples/*.vux "$root"/fuzz/seeds/script/* "$corpus/script/"
python3 - "$root" "$corpus/script" <<'PY'
import pathlib, re, sys
root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
literal = re.compile(r'"((?:[^"\\]|\\.)*\\n(?:[^"\\]|\\.)*)"')
n = 0
for test in sorted(root.glob("tests/**/*_test.cc")):
    for text in literal.findall(test.read_text(errors="replace")):
        script = text.encode().decode("unicode_escape", errors="replace")
        (out / f"test-{n:04d}.vux").write_text(script, errors="replace")
        n += 1
PY

# Blocks, loops and subroutines reached through the script, INCLUDE, BIGFILE,
# subroutine bodies and loop bodies.
sh "$root/fuzz/block_seeds.sh" "$corpus/script"

# Data files: the examples' data.
cp "$root"/examples/*.dat "$corpus/data/"

# EPS files: figures VUX writes itself.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for script in demo text bars graph_line; do
  cp "$root"/examples/* "$tmp/"
  (cd "$tmp" && "$root/$build/vux" /EPS "$script.vux" </dev/null >/dev/null 2>&1) || true
  [ -f "$tmp/$script.eps" ] && cp "$tmp/$script.eps" "$corpus/eps/"
done

# Markup: the committed seeds and the examples' text lines.
cp "$root"/fuzz/seeds/markup/* "$corpus/markup/"
grep -h '^ *text ' "$root"/examples/*.vux | sed 's/^ *text //' | split -l 1 - "$corpus/markup/example-"

# Font files: the selector byte of fuzz_fonts.cc, then the real file.
i=0
for file in font/texcmr.fmt font/texcmr.fve exe/inittex.ini font/pstr.fmt font/texmi.fve font/vuxmark.fve; do
  { printf "\\$(printf %03o $i)"; cat "$build/$file"; } > "$corpus/fonts/seed-$i"
  i=$((i + 1))
done

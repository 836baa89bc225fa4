#!/bin/sh
# Writes one fuzz_script seed per block kind and per way its lines reach the
# run: the script itself, INCLUDE, BIGFILE, a subroutine body, a loop body,
# INCLUDE inside a big file, BIGFILE inside a loop and inside a subroutine,
# and a big file the script writes itself with FWRITELN. Files other than the
# script follow "!FILE name" lines (see fuzz/harness.h).
# Usage: fuzz/block_seeds.sh FOLDER
set -eu
out=$1
mkdir -p "$out"

# The lines of each block kind; a graph reads the data file graph.dat.
body() {
  case $1 in
    text) printf 'begin text\nHello\nworld\nend text\n' ;;
    text_width) printf 'begin text width 4\nHello world, a line that flows\n\nsecond paragraph\nend text\n' ;;
    text_open) printf 'begin text\nno end\n' ;;
    table) printf 'begin table\na\tb\nccc  dd {x}\nend table\n' ;;
    graph) printf 'begin graph\nsize 6 6\ndata graph.dat\nd1 line color red key one\nend graph\n' ;;
    graph_let) printf 'begin graph\nsize 6 6\nlet d1 = sin(x) from 0 to 6\nd1 line marker dot\nend graph\n' ;;
    key) printf 'begin key\noffset 0.5 0.5\ntext Kee marker fcircle color red\ntext Two line\nend key\n' ;;
    box) printf 'begin box add 0.2 fill red\nrline 1 1\nend box\n' ;;
    name) printf 'begin name bx\nrline 1 1\nend name\nmove bx\n' ;;
    path) printf 'begin path stroke fill blue\nrline 1 0\nrline 0 1\nclosepath\nend path\n' ;;
    clip) printf 'begin clip\nbegin path clip\nbox 2 2\nend path\nbox 5 5 fill green\nend clip\n' ;;
    scale) printf 'begin scale 2 2\nbox 1 1\nend scale\n' ;;
    rotate) printf 'begin rotate 30\nbox 1 1\nend rotate\n' ;;
    translate) printf 'begin translate 1 1\nbox 1 1\nend translate\n' ;;
    origin) printf 'begin origin\nbox 1 1\nend origin\n' ;;
    axis) printf 'begin xaxis\nmin 0\nend xaxis\n' ;;
    odd) printf 'begin if\nbegin curve\nend curve\nend text\nend box\n' ;;
  esac
}

data() { printf '!FILE graph.dat\n0 0 1\n1 1 0.5\n2 4 0.2\n3 9 0.1\n'; }

# The body as FWRITELN lines of channel ch; its double quotes become single.
written() {
  body "$1" | tr '"' "'" | sed 's/^/fwriteln ch "/; s/$/"/'
}

head='size 10 10\namove 2 2\n'
for kind in text text_width text_open table graph graph_let key box name path clip scale \
            rotate translate origin axis odd; do
  { printf "$head"; body $kind; data; } > "$out/blocks-$kind-script.vux"
  { printf "${head}include part.inc\n"; data; printf '!FILE part.inc\n'; body $kind; } \
    > "$out/blocks-$kind-include.vux"
  { printf "${head}bigfile part.big\n"; data; printf '!FILE part.big\n'; body $kind; } \
    > "$out/blocks-$kind-bigfile.vux"
  { printf "${head}sub draw\n"; body $kind; printf 'end sub\n@draw\n'; data; } \
    > "$out/blocks-$kind-sub.vux"
  { printf "${head}for i = 1 to 2\n"; body $kind; printf 'rmove 1 0\nnext i\n'; data; } \
    > "$out/blocks-$kind-loop.vux"
  { printf "${head}bigfile part.big\n"; data; printf '!FILE part.big\ninclude part.inc\n'
    printf '!FILE part.inc\n'; body $kind; } > "$out/blocks-$kind-bigfile-include.vux"
  { printf "${head}for i = 1 to 2\nbigfile part.big\nnext i\n"; data; printf '!FILE part.big\n'
    body $kind; } > "$out/blocks-$kind-loop-bigfile.vux"
  { printf "${head}sub draw\nbigfile part.big\nend sub\n@draw\n"; data; printf '!FILE part.big\n'
    body $kind; } > "$out/blocks-$kind-sub-bigfile.vux"
  { printf "${head}fopen \"own.big\" ch write\n"; written $kind
    printf 'fclose ch\nbigfile own.big\n'; data; } > "$out/blocks-$kind-written-bigfile.vux"
done

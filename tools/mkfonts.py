#!/usr/bin/python3
"""Writes VUX's font directory: "font.dat", the metric files (.fmt) and the
vector files (.fve), from Debian's free font packages.

    mkfonts.py OUTDIR

Inputs (Debian packages fonts-urw-base35, lmodern, hershey-fonts-data and
python3-fonttools):
  * URW base-35 AFM files: metrics of the PostScript fonts, in each font's
    own standard encoding (the PostScript device shows these fonts by name),
    and of the text fonts' two glyph planes: the same font re-encoded with
    the Latin-1 and the Latin Extended-A glyphs ("-latin1.fmt" and
    "-latinext.fmt" beside the font's own), laid out as the table of
    src/graphics/glyph_planes.cc says;
  * Latin Modern Type 1 and AFM files, re-encoded by glyph name into the TeX
    layouts (OT1 text, math italic, math symbols, math extension): metrics
    and cubic outlines;
  * Hershey stroke fonts (.jhf): the plotter fonts, metrics and strokes;
  * the marker font VUXMARK, drawn here.

Metric file (.fmt), little-endian:
  0  int16 encoding          2 float space    6 float stretch   10 float shrink
  14 float (0)               18 float slant   22 8 bytes (0)    30 4 floats box
  46 18 bytes (0)            64 256 x 6 floats: width, 0, llx, lly, urx, ury
  6208 records: int16 code (0 ends); int16 n, n bytes ligature characters,
       n bytes ligature results; int16 m, m bytes kern characters, m x 8 bytes
       kern values (float amount, 4 bytes 0).  Each string carries its NUL,
       counted in n and m; a part that is absent has the count 0.
  All sizes in units of the font size (AFM units / 1000).

Vector file (.fve), little-endian: 256 uint16: entry 0 the length of the data
block, entry c the offset of character c's p-code in it; then the data block.
Offset 0 holds a lone end operation: characters the font does not have point
there.  P-code: 1 dx dy move (from the origin), 2 dx dy line, 3 six numbers
curve (each point relative to the one before), 4 close, 5 fill, 6 stroke,
7 fill white, 8 w line width, 0 end.  A number is a signed byte, or 127
followed by a little-endian int16; units are 1/1000 of the font size.

Code 0 of a metric or vector file cannot hold a character (entry 0 of the
vector index is the data length), so the glyph TeX keeps at code 0 moves to
code 128 (tex_code_zero_moves_to below); the text engine's table in
src/text/font_table.h records the same moves.

Output is deterministic: fixed input lists, sorted iteration, no dates.
"""

import math
import os
import re
import struct
import sys

URW = "/usr/share/fonts/type1/urw-base35"
LM_AFM = "/usr/share/texmf/fonts/afm/public/lm"
LM_PFB = "/usr/share/texmf/fonts/type1/public/lm"
LM_ENC = "/usr/share/texmf/fonts/enc/dvips/lm"
HERSHEY = "/usr/share/hershey-fonts"

# Encoding numbers of the metric files: 1 and 2 are PostScript fonts shown by
# name; 3 and above are drawn from their vector files.
ENC_PS_STANDARD = 1
ENC_PS_SPECIFIC = 2
ENC_TEX_TEXT = 3
ENC_TEX_MATHIT = 4
ENC_TEX_MATHSY = 5
ENC_TEX_MATHEX = 6
ENC_PLOTTER = 7
ENC_MARKER = 8
ENC_TEX_TYPEWRITER = 9
ENC_PS_LATIN1 = 10
ENC_PS_LATINEXT = 11

tex_code_zero_moves_to = 128

# PostScript fonts: metric file, URW AFM, encoding number.
PS_FONTS = [
    ("pstr", "NimbusRoman-Regular", ENC_PS_STANDARD),
    ("psti", "NimbusRoman-Italic", ENC_PS_STANDARD),
    ("pstb", "NimbusRoman-Bold", ENC_PS_STANDARD),
    ("pstbi", "NimbusRoman-BoldItalic", ENC_PS_STANDARD),
    ("psh", "NimbusSans-Regular", ENC_PS_STANDARD),
    ("pshb", "NimbusSans-Bold", ENC_PS_STANDARD),
    ("psho", "NimbusSans-Italic", ENC_PS_STANDARD),
    ("pshbo", "NimbusSans-BoldItalic", ENC_PS_STANDARD),
    ("psc", "NimbusMonoPS-Regular", ENC_PS_STANDARD),
    ("pscb", "NimbusMonoPS-Bold", ENC_PS_STANDARD),
    ("psco", "NimbusMonoPS-Italic", ENC_PS_STANDARD),
    ("pscbo", "NimbusMonoPS-BoldItalic", ENC_PS_STANDARD),
    ("psagb", "URWGothic-Book", ENC_PS_STANDARD),
    ("psagbo", "URWGothic-BookOblique", ENC_PS_STANDARD),
    ("psagd", "URWGothic-Demi", ENC_PS_STANDARD),
    ("psagdo", "URWGothic-DemiOblique", ENC_PS_STANDARD),
    ("psbd", "URWBookman-Demi", ENC_PS_STANDARD),
    ("psbdi", "URWBookman-DemiItalic", ENC_PS_STANDARD),
    ("psbl", "URWBookman-Light", ENC_PS_STANDARD),
    ("psbli", "URWBookman-LightItalic", ENC_PS_STANDARD),
    ("psncsr", "C059-Roman", ENC_PS_STANDARD),
    ("psncsi", "C059-Italic", ENC_PS_STANDARD),
    ("psncsb", "C059-Bold", ENC_PS_STANDARD),
    ("psncsbi", "C059-BdIta", ENC_PS_STANDARD),
    ("pspr", "P052-Roman", ENC_PS_STANDARD),
    ("pspi", "P052-Italic", ENC_PS_STANDARD),
    ("pspb", "P052-Bold", ENC_PS_STANDARD),
    ("pspbi", "P052-BoldItalic", ENC_PS_STANDARD),
    ("pszcmi", "Z003-MediumItalic", ENC_PS_STANDARD),
    ("pszd", "D050000L", ENC_PS_SPECIFIC),
    ("pssym", "StandardSymbolsPS", ENC_PS_SPECIFIC),
]

# TeX-layout fonts: file stem, Latin Modern font, encoding file, encoding number.
TEX_FONTS = [
    ("texcmr", "lmr10", "lm-rep-cmrm", ENC_TEX_TEXT),
    ("texcmit", "lmri10", "lm-rep-cmit", ENC_TEX_TEXT),
    ("texcmb", "lmbx10", "lm-rep-cmrm", ENC_TEX_TEXT),
    ("texcmss", "lmss10", "lm-rep-cmrm", ENC_TEX_TEXT),
    ("texcmtt", "lmtt10", "lm-rep-cmtt", ENC_TEX_TYPEWRITER),
    ("texmi", "lmmi10", "lm-mathit", ENC_TEX_MATHIT),
    ("texsy", "lmsy10", "lm-mathsy", ENC_TEX_MATHSY),
    ("texex", "lmex10", "lm-mathex", ENC_TEX_MATHEX),
]

# Plotter fonts: file stem, Hershey file (ASCII 32 to 127, one glyph a line).
PLOTTER_FONTS = [
    ("plsr", "rowmans"),
    ("pldr", "rowmand"),
    ("pltr", "rowmant"),
    ("plss", "scripts"),
]

# Hershey units to 1/1000 of the font size, and the stroke width written
# into each plotter character (1/1000 of the font size).
HERSHEY_SCALE = 1000.0 / 32.0
HERSHEY_BASELINE = 9
HERSHEY_MARGIN = 2
PLOTTER_LINE_WIDTH = 40

# The font table: short name, number, metric file, vector file.  The first
# 43 short names are those the PostScript device knows by name.
FONT_TABLE = [
    ("RM", 1, "pstr", "texcmr"),
    ("RMI", 2, "psti", "texcmit"),
    ("RMB", 3, "pstb", "texcmb"),
    ("RMBI", 4, "pstbi", "texcmb"),
    ("SS", 5, "psh", "texcmss"),
    ("SSB", 6, "pshb", "texcmss"),
    ("SSI", 7, "psho", "texcmss"),
    ("SSBI", 8, "pshbo", "texcmss"),
    ("TT", 9, "psc", "texcmtt"),
    ("TTB", 10, "pscb", "texcmtt"),
    ("TTI", 11, "psco", "texcmtt"),
    ("TTBI", 12, "pscbo", "texcmtt"),
    ("PSTR", 13, "pstr", "plsr"),
    ("PSTI", 14, "psti", "plsr"),
    ("PSTB", 15, "pstb", "pldr"),
    ("PSTBI", 16, "pstbi", "pldr"),
    ("PSH", 17, "psh", "plsr"),
    ("PSHB", 18, "pshb", "pldr"),
    ("PSHO", 19, "psho", "plsr"),
    ("PSHBO", 20, "pshbo", "pldr"),
    ("PSC", 21, "psc", "plsr"),
    ("PSCB", 22, "pscb", "pldr"),
    ("PSCO", 23, "psco", "plsr"),
    ("PSCBO", 24, "pscbo", "pldr"),
    ("PSAGB", 25, "psagb", "plsr"),
    ("PSAGBO", 26, "psagbo", "plsr"),
    ("PSAGD", 27, "psagd", "pldr"),
    ("PSAGDO", 28, "psagdo", "pldr"),
    ("PSBD", 29, "psbd", "pldr"),
    ("PSBDI", 30, "psbdi", "pldr"),
    ("PSBL", 31, "psbl", "plsr"),
    ("PSBLI", 32, "psbli", "plsr"),
    ("PSNCSR", 33, "psncsr", "plsr"),
    ("PSNCSI", 34, "psncsi", "plsr"),
    ("PSNCSB", 35, "psncsb", "pldr"),
    ("PSNCSBI", 36, "psncsbi", "pldr"),
    ("PSPR", 37, "pspr", "plsr"),
    ("PSPI", 38, "pspi", "plsr"),
    ("PSPB", 39, "pspb", "pldr"),
    ("PSPBI", 40, "pspbi", "pldr"),
    ("PSZCMI", 41, "pszcmi", "plss"),
    ("PSZD", 42, "pszd", "plsr"),
    ("PSSYM", 43, "pssym", "plsr"),
    ("TEXCMR", 50, "texcmr", "texcmr"),
    ("TEXMI", 51, "texmi", "texmi"),
    ("TEXSY", 52, "texsy", "texsy"),
    ("TEXEX", 53, "texex", "texex"),
    ("TEXCMB", 54, "texcmb", "texcmb"),
    ("TEXCMSS", 55, "texcmss", "texcmss"),
    ("TEXCMTT", 56, "texcmtt", "texcmtt"),
    ("TEXCMIT", 57, "texcmit", "texcmit"),
    ("PLSR", 82, "plsr", "plsr"),
    ("PLDR", 83, "pldr", "pldr"),
    ("PLTR", 84, "pltr", "pltr"),
    ("PLSS", 85, "plss", "plss"),
    ("VUXMARK", 90, "vuxmark", "vuxmark"),
]

MAX_VECTOR_DATA = 65535

# Licence and acknowledgement texts of the sources, copied beside the data.
LICENCE_FILES = [
    ("/usr/share/texmf/doc/fonts/lm/GUST-FONT-LICENSE.TXT", "GUST-FONT-LICENSE.txt"),
    ("/usr/share/doc/lmodern/copyright", "COPYRIGHT-lmodern.txt"),
    ("/usr/share/doc/fonts-urw-base35/copyright", "COPYRIGHT-urw-base35.txt"),
    ("/usr/share/doc/hershey-fonts-data/copyright", "COPYRIGHT-hershey-fonts.txt"),
]


class font_metrics:
    """Everything a metric file holds, in AFM units (1/1000 of the size)."""

    def __init__(self, encoding):
        self.encoding = encoding
        self.space = 0.0
        self.stretch = 0.0
        self.shrink = 0.0
        self.slant = 0.0
        self.box = (0.0, 0.0, 0.0, 0.0)
        self.chars = {}  # code -> (width, (llx, lly, urx, ury))
        self.ligs = {}  # code -> {next code: result code}
        self.kerns = {}  # code -> {next code: amount}


# ---------------------------------------------------------------- AFM files

def parse_afm(path):
    """Returns (header dict, glyphs by name, kern pairs, fontdimen comments).
    glyphs: name -> dict(code, width, box, ligs {next: result})."""
    header = {}
    glyphs = {}
    kerns = []
    dimens = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            m = re.match(r"Comment TFM fontdimen\s+(\d+):\s+(\S+)", line)
            if m:
                dimens[int(m.group(1))] = float(m.group(2))
                continue
            m = re.match(r"Comment TFM designsize:\s+(\S+)", line)
            if m:
                dimens["design"] = float(m.group(1))
                continue
            if line.startswith("C "):
                glyph = {"code": -1, "width": 0.0, "box": (0.0, 0.0, 0.0, 0.0), "ligs": {}}
                name = None
                for item in line.split(";"):
                    parts = item.split()
                    if not parts:
                        continue
                    key = parts[0]
                    if key == "C":
                        glyph["code"] = int(parts[1])
                    elif key == "WX":
                        glyph["width"] = float(parts[1])
                    elif key == "N":
                        name = parts[1]
                    elif key == "B":
                        glyph["box"] = tuple(float(v) for v in parts[1:5])
                    elif key == "L":
                        glyph["ligs"][parts[1]] = parts[2]
                if name is not None:
                    glyphs[name] = glyph
                continue
            if line.startswith("KPX "):
                parts = line.split()
                kerns.append((parts[1], parts[2], float(parts[3])))
                continue
            parts = line.split(None, 1)
            if len(parts) == 2 and parts[0] in ("FontBBox", "ItalicAngle", "IsFixedPitch", "FontName"):
                header[parts[0]] = parts[1]
    return header, glyphs, kerns, dimens


def metrics_from_afm(header, glyphs, kerns, code_of, encoding):
    """Fills a font_metrics with the glyphs that code_of (name -> code) places."""
    fm = font_metrics(encoding)
    fm.box = tuple(float(v) for v in header["FontBBox"].split())
    for name in sorted(code_of, key=lambda n: code_of[n]):
        if name in glyphs:
            g = glyphs[name]
            fm.chars[code_of[name]] = (g["width"], g["box"])
    for name in sorted(code_of, key=lambda n: code_of[n]):
        if name not in glyphs:
            continue
        for nxt, result in sorted(glyphs[name]["ligs"].items()):
            if nxt in code_of and result in code_of and result in glyphs:
                fm.ligs.setdefault(code_of[name], {})[code_of[nxt]] = code_of[result]
    for left, right, amount in kerns:
        if left in code_of and right in code_of and amount != 0:
            fm.kerns.setdefault(code_of[left], {})[code_of[right]] = amount
    return fm


def ps_font_metrics(afm, encoding):
    header, glyphs, kerns, _ = parse_afm(os.path.join(URW, afm + ".afm"))
    code_of = {}
    for name in sorted(glyphs):
        code = glyphs[name]["code"]
        if 0 < code < 256:
            code_of[name] = code
    fm = metrics_from_afm(header, glyphs, kerns, code_of, encoding)
    space = glyphs["space"]["width"] if "space" in glyphs else 250.0
    fm.space = space
    fm.stretch = space / 2.0
    fm.shrink = space / 3.0
    angle = float(header.get("ItalicAngle", "0"))
    fm.slant = -math.tan(math.radians(angle))
    # Text fonts get the two standard ligatures; the fixed-pitch ones do not,
    # since a ligature would break their columns.
    fixed = header.get("IsFixedPitch", "false") == "true"
    if encoding == ENC_PS_STANDARD and not fixed:
        f, i, l = code_of.get("f"), code_of.get("i"), code_of.get("l")
        for nxt, lig in ((i, "fi"), (l, "fl")):
            if f and nxt and code_of.get(lig) in (174, 175):
                fm.ligs.setdefault(f, {})[nxt] = code_of[lig]
    return fm


# ------------------------------------------------------------- glyph planes

GLYPH_PLANES_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src",
                                   "graphics", "glyph_planes.cc")
# Plane number -> (metric file suffix, encoding number).
PLANES = {1: ("-latin1", ENC_PS_LATIN1), 2: ("-latinext", ENC_PS_LATINEXT)}
PLANE_FIRST_OWN = 128


def glyph_plane_table():
    """The rows of the device's plane table: (code point, plane, code, glyph name)."""
    with open(GLYPH_PLANES_SOURCE, encoding="utf-8") as f:
        text = f.read()
    rows = [(int(cp, 16), int(plane), int(code, 16), name) for cp, plane, code, name in
            re.findall(r'\{0x([0-9A-F]+), (\d), 0x([0-9A-F]+), "([A-Za-z0-9.]+)"\}', text)]
    if len(rows) < 200:
        sys.exit("%s: only %d glyph plane rows" % (GLYPH_PLANES_SOURCE, len(rows)))
    return rows


def check_plane_zero(afm, glyphs, rows):
    """The glyphs the table takes from a font's own encoding are at those codes."""
    for cp, plane, code, name in rows:
        if plane == 0 and (name not in glyphs or glyphs[name]["code"] != code):
            sys.exit("%s: %s (U+%04X) is not at code %d" % (afm, name, cp, code))


def plane_metrics(afm, plane, rows):
    """The metrics of a text font re-encoded as a plane: the ASCII characters
    at their standard codes, the plane's glyphs above 127; only the kerns that
    involve a plane glyph (the others are the font's own)."""
    header, glyphs, kerns, _ = parse_afm(os.path.join(URW, afm + ".afm"))
    check_plane_zero(afm, glyphs, rows)
    code_of = {}
    for name in sorted(glyphs):
        if 32 <= glyphs[name]["code"] < 127:
            code_of[name] = glyphs[name]["code"]
    for cp, p, code, name in rows:
        if p != plane:
            continue
        if name not in glyphs:
            sys.exit("%s: no glyph %s (U+%04X) for plane %d" % (afm, name, cp, plane))
        code_of[name] = code
    own = [(left, right, amount) for left, right, amount in kerns
           if left in code_of and right in code_of
           and max(code_of[left], code_of[right]) >= PLANE_FIRST_OWN]
    base = ps_font_metrics(afm, ENC_PS_STANDARD)
    fm = metrics_from_afm(header, glyphs, own, code_of, PLANES[plane][1])
    fm.space, fm.stretch, fm.shrink, fm.slant = base.space, base.stretch, base.shrink, base.slant
    return fm


# ---------------------------------------------------------- TeX-layout fonts

def parse_enc(path):
    with open(path, encoding="latin-1") as f:
        text = re.sub(r"%.*", "", f.read())
    body = text[text.index("[") + 1:text.index("]")]
    names = re.findall(r"/([^\s/\[\]{}()]+)", body)
    if len(names) != 256:
        sys.exit("%s: %d names, expected 256" % (path, len(names)))
    return names


def tex_code_of(enc_names, glyphs):
    """Glyph name -> code in the TeX layout, code 0 moved out of the way."""
    code_of = {}
    for code, name in enumerate(enc_names):
        if name == ".notdef" or name not in glyphs or name in code_of:
            continue
        code_of[name] = code
    zero = enc_names[0]
    if code_of.get(zero) == 0:
        if enc_names[tex_code_zero_moves_to] != ".notdef":
            sys.exit("code %d is taken, cannot move %s" % (tex_code_zero_moves_to, zero))
        code_of[zero] = tex_code_zero_moves_to
    return code_of


# TeX's own ligatures of its text fonts, which the AFM files leave to the TFM
# files: dashes, double quotes and the Spanish marks (typewriter: the marks only).
TEX_TEXT_LIGATURES = [
    ("hyphen", "hyphen", "endash"),
    ("endash", "hyphen", "emdash"),
    ("quoteleft", "quoteleft", "quotedblleft"),
    ("quoteright", "quoteright", "quotedblright"),
    ("exclam", "quoteleft", "exclamdown"),
    ("question", "quoteleft", "questiondown"),
]
TEX_TYPEWRITER_LIGATURES = TEX_TEXT_LIGATURES[4:]


def tex_font_metrics(lm, enc, encoding):
    header, glyphs, kerns, dimens = parse_afm(os.path.join(LM_AFM, lm + ".afm"))
    code_of = tex_code_of(parse_enc(os.path.join(LM_ENC, enc + ".enc")), glyphs)
    if encoding in (ENC_TEX_TEXT, ENC_TEX_TYPEWRITER):
        table = TEX_TYPEWRITER_LIGATURES if enc == "lm-rep-cmtt" else TEX_TEXT_LIGATURES
        for first, nxt, result in table:
            # The TeX layouts carry some glyphs in their ".cm" forms.
            coded = [name for name in (result + ".cm", result) if name in code_of]
            if first in glyphs and coded:
                glyphs[first]["ligs"].setdefault(nxt, coded[0])
    fm = metrics_from_afm(header, glyphs, kerns, code_of, encoding)
    # The slant is a pure number; the other dimensions are in points of the
    # design size.
    unit = 1000.0 / dimens["design"]
    fm.slant = dimens.get(1, 0.0) * 1000.0
    fm.space = dimens.get(2, 0.0) * unit
    fm.stretch = dimens.get(3, 0.0) * unit
    fm.shrink = dimens.get(4, 0.0) * unit
    return fm, code_of


class recording_pen:
    """Collects contours as lists of ('line', p) and ('curve', c1, c2, p)."""

    def __init__(self):
        self.contours = []
        self.current = None

    def moveTo(self, p):
        self.current = [("move", p)]
        self.contours.append(self.current)

    def lineTo(self, p):
        self.current.append(("line", p))

    def curveTo(self, *points):
        if len(points) != 3:
            sys.exit("unexpected curve with %d points" % len(points))
        self.current.append(("curve",) + points)

    def qCurveTo(self, *points):
        sys.exit("quadratic curves are not expected in Type 1 fonts")

    def closePath(self):
        self.current.append(("close",))
        self.current = None

    def endPath(self):
        self.current = None

    def addComponent(self, name, transform):
        sys.exit("components are not expected in Type 1 fonts")


# Places the TeX layouts must keep (the marker table and the text engine
# count on them): font file stem -> {code: glyph name}.
TEX_LAYOUT_CHECKS = {
    "texsy": {2: "multiply", 3: "asteriskmath", 8: "circleplus", 52: "triangle", 120: "section",
              121: "dagger", 122: "daggerdbl", 124: "club", 125: "diamond", 126: "heart", 127: "spade",
              tex_code_zero_moves_to: "minus"},
    "texmi": dict([(11 + i, name) for i, name in enumerate(
        "alpha beta gamma delta epsilon1 zeta eta theta iota kappa lambda mu nu xi pi rho sigma "
        "tau upsilon phi chi psi omega".split())] + [(63, "star"), (tex_code_zero_moves_to, "Gamma")]),
    "texcmr": {12: "fi", 65: "A", 123: "endash", tex_code_zero_moves_to: "Gamma"},
}
# The text engine draws Latin letters and marks without a glyph plane from
# the TeX text layout (src/text/text_unicode.cc): these places must hold.
TEX_TEXT_UNICODE_PLACES = {
    12: "fi", 13: "fl", 16: "dotlessi", 17: "dotlessj", 18: "grave", 19: "acute", 20: "caron",
    21: "breve", 22: "macron", 23: "ring", 24: "cedilla", 25: "germandbls", 26: "ae", 27: "oe",
    28: "oslash", 29: "AE", 30: "OE", 31: "Oslash", 32: "suppress", 34: "quotedblright.cm",
    39: "quoteright", 60: "exclamdown", 62: "questiondown", 92: "quotedblleft.cm",
    94: "circumflex", 95: "dotaccent", 96: "quoteleft", 123: "endash", 124: "emdash",
    125: "hungarumlaut", 126: "tilde", 127: "dieresis"}
for _stem in ("texcmr", "texcmit", "texcmb", "texcmss"):
    TEX_LAYOUT_CHECKS.setdefault(_stem, {}).update(TEX_TEXT_UNICODE_PLACES)


def check_tex_layout(stem, code_of):
    by_code = {code: name for name, code in code_of.items()}
    for code, name in sorted(TEX_LAYOUT_CHECKS.get(stem, {}).items()):
        if by_code.get(code) != name:
            sys.exit("%s: code %d holds %s, not %s" % (stem, code, by_code.get(code), name))


def tex_font_glyphs(lm, code_of):
    from fontTools.t1Lib import T1Font

    font = T1Font(os.path.join(LM_PFB, lm + ".pfb"))
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name, code in sorted(code_of.items(), key=lambda item: item[1]):
        pen = recording_pen()
        glyph_set[name].draw(pen)
        glyphs[code] = outline_pcode(pen.contours)
    return glyphs


# ------------------------------------------------------------ p-code writer

def number(v):
    v = int(v)
    if -128 <= v <= 126:
        return struct.pack("<b", v)
    if not -32768 <= v <= 32767:
        sys.exit("number %d does not fit the vector format" % v)
    return b"\x7f" + struct.pack("<h", v)


class pcode_writer:
    def __init__(self):
        self.out = bytearray()
        self.pen = (0, 0)

    @staticmethod
    def point(p):
        return (int(round(p[0])), int(round(p[1])))

    def move(self, p):
        p = self.point(p)
        self.out += b"\x01" + number(p[0]) + number(p[1])
        self.pen = p

    def line(self, p):
        p = self.point(p)
        self.out += b"\x02" + number(p[0] - self.pen[0]) + number(p[1] - self.pen[1])
        self.pen = p

    def curve(self, c1, c2, p):
        c1, c2, p = self.point(c1), self.point(c2), self.point(p)
        self.out += b"\x03"
        last = self.pen
        for q in (c1, c2, p):
            self.out += number(q[0] - last[0]) + number(q[1] - last[1])
            last = q
        self.pen = p

    def op(self, code):
        self.out.append(code)

    def width(self, w):
        self.out += b"\x08" + number(w)


def outline_pcode(contours):
    w = pcode_writer()
    for contour in contours:
        for item in contour:
            if item[0] == "move":
                w.move(item[1])
            elif item[0] == "line":
                w.line(item[1])
            elif item[0] == "curve":
                w.curve(item[1], item[2], item[3])
            elif item[0] == "close":
                w.op(4)
    if contours:
        w.op(5)
    w.op(0)
    return bytes(w.out)


# ------------------------------------------------------------ plotter fonts

def parse_jhf(path):
    """Returns the glyphs of a Hershey file in file order: (left, right, strokes),
    strokes being lists of (x, y) in Hershey units, y downwards."""
    with open(path, encoding="latin-1") as f:
        text = f.read().replace("\r", "")
    lines = text.split("\n")
    glyphs = []
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count and i < len(lines):
            data += lines[i]
            i += 1
        left = ord(data[0]) - ord("R")
        right = ord(data[1]) - ord("R")
        strokes = []
        stroke = []
        for k in range(1, count):
            pair = data[2 * k:2 * k + 2]
            if pair == " R":
                if stroke:
                    strokes.append(stroke)
                stroke = []
                continue
            stroke.append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
        if stroke:
            strokes.append(stroke)
        glyphs.append((left, right, strokes))
    return glyphs


def plotter_font(jhf):
    glyphs = parse_jhf(os.path.join(HERSHEY, jhf + ".jhf"))
    fm = font_metrics(ENC_PLOTTER)
    pcode = {}
    lo_x = lo_y = hi_x = hi_y = 0.0
    for index, (left, right, strokes) in enumerate(glyphs):
        code = 32 + index
        if code > 255:
            break
        if right <= left and strokes:
            # A few glyphs of the Hershey data have no width (triplex J):
            # their strokes with a margin on each side make one.
            left = min(x for s in strokes for x, _ in s) - HERSHEY_MARGIN
            right = max(x for s in strokes for x, _ in s) + HERSHEY_MARGIN
        points = [[((x - left) * HERSHEY_SCALE, (HERSHEY_BASELINE - y) * HERSHEY_SCALE) for x, y in s]
                  for s in strokes]
        w = pcode_writer()
        if points:
            w.width(PLOTTER_LINE_WIDTH)
        for s in points:
            w.move(s[0])
            for p in s[1:]:
                w.line(p)
        if points:
            w.op(6)
        w.op(0)
        pcode[code] = bytes(w.out)
        xs = [p[0] for s in points for p in s]
        ys = [p[1] for s in points for p in s]
        box = (min(xs), min(ys), max(xs), max(ys)) if xs else (0.0, 0.0, 0.0, 0.0)
        if xs:
            lo_x, lo_y = min(lo_x, box[0]), min(lo_y, box[1])
            hi_x, hi_y = max(hi_x, box[2]), max(hi_y, box[3])
        fm.chars[code] = ((right - left) * HERSHEY_SCALE, tuple(round(v) for v in box))
    fm.box = (round(lo_x), round(lo_y), round(hi_x), round(hi_y))
    fm.space = fm.chars[32][0]
    fm.stretch = fm.space / 2.0
    fm.shrink = fm.space / 3.0
    return fm, pcode


# -------------------------------------------------------------- marker font

CIRCLE_K = 0.5522847498


def circle_path(w, cx, cy, r):
    k = r * CIRCLE_K
    w.move((cx + r, cy))
    w.curve((cx + r, cy + k), (cx + k, cy + r), (cx, cy + r))
    w.curve((cx - k, cy + r), (cx - r, cy + k), (cx - r, cy))
    w.curve((cx - r, cy - k), (cx - k, cy - r), (cx, cy - r))
    w.curve((cx + k, cy - r), (cx + r, cy - k), (cx + r, cy))
    w.op(4)


def polygon_path(w, points):
    w.move(points[0])
    for p in points[1:]:
        w.line(p)
    w.op(4)


# Shapes in 1/1000 of the character size, each starting at (0, 0) so that
# the marker table's offsets (-0.5 and -0.5, -0.433 or -0.7) centre them.
MARKER_SHAPES = {
    "triangle": ((0, 0, 1000, 866), lambda w: polygon_path(w, [(0, 0), (1000, 0), (500, 866)])),
    "square": ((0, 0, 1000, 1000), lambda w: polygon_path(w, [(0, 0), (1000, 0), (1000, 1000), (0, 1000)])),
    "diamond": ((0, 0, 1000, 1400), lambda w: polygon_path(w, [(500, 0), (1000, 700), (500, 1400), (0, 700)])),
    "circle": ((0, 0, 1000, 1000), lambda w: circle_path(w, 500, 500, 500)),
}

# Code -> (shape, style): outline (stroked with the current line width),
# filled (with the drawing colour), white (filled white, then outlined).
MARKER_CHARS = {
    1: ("triangle", "outline"),
    2: ("square", "outline"),
    3: ("diamond", "outline"),
    4: ("circle", "filled"),
    5: ("triangle", "filled"),
    6: ("square", "filled"),
    7: ("diamond", "filled"),
    8: ("circle", "white"),
    9: ("triangle", "white"),
    10: ("square", "white"),
    11: ("diamond", "white"),
    12: ("circle", "outline"),
}


def marker_font():
    fm = font_metrics(ENC_MARKER)
    pcode = {}
    for code in sorted(MARKER_CHARS):
        shape, style = MARKER_CHARS[code]
        box, draw = MARKER_SHAPES[shape]
        w = pcode_writer()
        draw(w)
        if style == "filled":
            w.op(5)
        elif style == "white":
            w.op(7)
            w.op(6)
        else:
            w.op(6)
        w.op(0)
        pcode[code] = bytes(w.out)
        fm.chars[code] = (1000.0, box)
    fm.box = (0.0, 0.0, 1000.0, 1400.0)
    fm.space = 1000.0
    return fm, pcode


# ------------------------------------------------------------- file writers

def f32(v):
    return struct.pack("<f", v)


def metric_bytes(fm):
    out = bytearray()
    out += struct.pack("<h", fm.encoding)
    out += f32(fm.space / 1000.0) + f32(fm.stretch / 1000.0) + f32(fm.shrink / 1000.0)
    out += f32(0.0)
    out += f32(fm.slant / 1000.0)
    out += bytes(8)
    out += b"".join(f32(v / 1000.0) for v in fm.box)
    out += bytes(18)
    assert len(out) == 64
    for code in range(256):
        if code in fm.chars:
            width, box = fm.chars[code]
            out += f32(width / 1000.0) + f32(0.0) + b"".join(f32(v / 1000.0) for v in box)
        else:
            out += bytes(24)
    for code in sorted(set(fm.ligs) | set(fm.kerns)):
        if code == 0:
            sys.exit("a ligature or kern at code 0")
        out += struct.pack("<h", code)
        ligs = fm.ligs.get(code, {})
        if ligs:
            nexts = sorted(ligs)
            out += struct.pack("<h", len(nexts) + 1)
            out += bytes(nexts) + b"\0" + bytes(ligs[n] for n in nexts) + b"\0"
        else:
            out += struct.pack("<h", 0)
        kerns = fm.kerns.get(code, {})
        if kerns:
            nexts = sorted(kerns)
            out += struct.pack("<h", len(nexts) + 1)
            out += bytes(nexts) + b"\0"
            out += b"".join(f32(kerns[n] / 1000.0) + bytes(4) for n in nexts) + bytes(8)
        else:
            out += struct.pack("<h", 0)
    out += struct.pack("<h", 0)
    return bytes(out)


def vector_bytes(name, pcode):
    data = bytearray(b"\0")  # offset 0: the empty character
    index = [0] * 256
    for code in sorted(pcode):
        if code == 0:
            sys.exit("%s: a character at code 0" % name)
        index[code] = len(data)
        data += pcode[code]
        if len(data) > MAX_VECTOR_DATA:
            sys.exit("%s: the vector data exceed %d bytes" % (name, MAX_VECTOR_DATA))
    index[0] = len(data)
    return struct.pack("<256H", *index) + bytes(data)


def font_dat_text():
    lines = [
        "! VUX font table: short name, number, metric file, vector file.",
        "! Written by tools/mkfonts.py; fonts with encoding 1 or 2 in their",
        "! metric file are PostScript fonts, the others are drawn from vectors.",
    ]
    for name, number, metric, vector in FONT_TABLE:
        lines.append("%-8s %2d  %s.fmt  %s.fve" % (name, number, metric, vector))
    return "\n".join(lines) + "\n"


def write(outdir, name, data):
    with open(os.path.join(outdir, name), "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: mkfonts.py OUTDIR")
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    planes = glyph_plane_table()
    for stem, afm, encoding in PS_FONTS:
        write(outdir, stem + ".fmt", metric_bytes(ps_font_metrics(afm, encoding)))
        if encoding != ENC_PS_STANDARD:
            continue
        for plane, (suffix, _) in sorted(PLANES.items()):
            write(outdir, stem + suffix + ".fmt", metric_bytes(plane_metrics(afm, plane, planes)))
    for stem, lm, enc, encoding in TEX_FONTS:
        fm, code_of = tex_font_metrics(lm, enc, encoding)
        check_tex_layout(stem, code_of)
        write(outdir, stem + ".fmt", metric_bytes(fm))
        write(outdir, stem + ".fve", vector_bytes(stem, tex_font_glyphs(lm, code_of)))
    for stem, jhf in PLOTTER_FONTS:
        fm, pcode = plotter_font(jhf)
        write(outdir, stem + ".fmt", metric_bytes(fm))
        write(outdir, stem + ".fve", vector_bytes(stem, pcode))
    fm, pcode = marker_font()
    write(outdir, "vuxmark.fmt", metric_bytes(fm))
    write(outdir, "vuxmark.fve", vector_bytes("vuxmark", pcode))
    write(outdir, "font.dat", font_dat_text().encode("ascii"))
    for source, name in LICENCE_FILES:
        with open(source, "rb") as f:
            write(outdir, name, f.read())


if __name__ == "__main__":
    main()

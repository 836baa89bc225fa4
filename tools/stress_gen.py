"""Hostile scripts for the stress campaign (tools/stress.py).

make_case(seed, index) makes one case: a script and the files it names
(data files, include files, big files, EPS files, text files for the
channels), the command-line arguments and what standard input holds. A case
depends only on the seed and its index, so any case can be made again alone.

Each case has a theme, taken in turn so that every theme gets its share, and
is padded with lines drawn from the whole language. Operands are ordinary
numbers or, at the case's hostility, extreme ones: zero, subnormal and tiny
numbers, the largest doubles, overflows to infinity, nan, integers just past
16 and 32 bits. Loops are bounded by construction and filler never holds a
loop, so a run that does not end in time is a finding, not a script that
rightly runs for ever.
"""

import os
import random
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))


def _font_names():
    names = []
    try:
        with open(os.path.join(HERE, "..", "data", "font", "font.dat")) as f:
            for line in f:
                if line.strip() and not line.startswith("!"):
                    names.append(line.split()[0].lower())
    except OSError:
        pass
    return names or ["rm", "ss", "tt", "texcmr", "plsr"]


# The language's vocabulary, as the command compiler and the graph, key and
# text modules know it. The coverage check of stress.py counts each name.
VERBS = [
    "!", "aline", "amove", "arc", "arcto", "begin", "bezier", "bigfile", "box", "call",
    "circle", "closepath", "curve", "define", "defmarker", "dfont", "draw", "else", "end",
    "fclose", "fill", "fopen", "for", "fread", "freadln", "fwrite", "fwriteln", "goto",
    "grestore", "gsave", "icon", "if", "include", "input", "join", "marker", "move", "narc",
    "newpath", "next", "pie", "plotter", "postscript", "print", "rbezier", "region", "return",
    "reverse", "rline", "rmove", "rot", "rotate", "save", "scale", "set", "size", "stroke",
    "sub", "text", "textdef", "tran", "translate", "until", "while", "write",
]
BLOCKS = [
    "path", "box", "scale", "rotate", "translate", "rot", "tran", "if", "sub", "name", "text",
    "graph", "xaxis", "yaxis", "x2axis", "y2axis", "curve", "key", "origin", "table", "clip",
    "until",
]
SET_SUBS = ["hei", "font", "justify", "just", "color", "dashlen", "dash", "ldist", "lstyle",
            "lwidth", "join", "cap", "fontlwidth"]
GRAPH_SUBS = ["size", "hscale", "vscale", "fullsize", "nobox", "noborder", "extract", "let",
              "data", "title", "key", "bar", "fill", "xaxis", "yaxis", "x2axis", "y2axis",
              "xlabels", "ylabels", "xside", "yside", "xticks", "yticks", "xsubticks",
              "ysubticks", "xnames", "ynames", "xplaces", "yplaces", "xtitle", "ytitle",
              "x2title", "y2title"]
AXIS_OPTIONS = ["base", "color", "dsubticks", "dticks", "dpoints", "shift", "grid", "font",
                "log", "lstyle", "lwidth", "min", "max", "hei", "nolast", "last", "nofirst",
                "first", "nsubticks", "nticks", "off", "on"]
DATASET_OPTIONS = ["line", "lstyle", "lwidth", "marker", "mdata", "color", "keyfill", "msize",
                   "mscale", "key", "autoscale", "auto", "nomiss", "nomissing", "bigfile",
                   "smooth", "smoothm", "xmin", "xmax", "ymin", "ymax", "herr", "herrleft",
                   "herrright", "herrwidth", "err", "errup", "errdown", "errwidth"]
BAR_OPTIONS = ["dist", "width", "3d", "notop", "lstyle", "from", "color", "side", "top", "fill"]
KEY_OPTIONS = ["offset", "nobox", "hei", "position", "pos", "justify", "text", "marker",
               "msize", "mscale", "color", "fill", "lstyle", "line", "lwidth"]
PRIMITIVES = ["parskip", "char", "def", "defbegin", "delcode", "delimiter", "frac", "left",
              "lineskip", "mathchar", "mathchardef", "mathcode", "movexy", "nolimits",
              "overbrace", "overline", "right", "setfont", "sethei", "sfont", "ssfont", "sub",
              "sup", "tfont", "underbrace", "underline", "presave", "chardef", "newline",
              "hfill", "setstretch", "linegap", "rule", "accent"]
FUNCTIONS = ["abs", "atn", "cos", "sin", "tan", "acos", "asin", "exp", "log", "log10", "sqrt",
             "sqr", "fix", "sgn", "height", "int", "not", "pageheight", "pagewidth", "rnd",
             "val", "width", "xmax", "xmin", "ymax", "ymin", "date$", "time$", "device$",
             "chr$", "left$", "right$", "seg$", "len", "pos", "num$", "num1$", "cvtgrey",
             "cvtrgb", "cvtcolor", "cvtint", "cvtmarker", "cvtfont", "eof", "feof", "twidth",
             "theight", "tdepth", "xend", "yend", "xpos", "ypos", "xg", "xgraph", "yg",
             "ygraph"]
QUALIFIERS = ["/trace", "/print", "/dev", "/nod", "/addd", "/a0", "/a4", "/eps", "-eps",
              "--eps", "/fill", "/font", "/nomaxpath", "/color", "/nocolor", "/out=", "/dra"]

COLOURS = ["clear", "black", "white", "red", "violet", "orange", "purple", "brown", "green",
           "cyan", "pink", "blue", "magenta", "yellow", "grey", "grey90", "grey50", "grey10",
           "grey5", "grey1", "grid", "red_grid", "green_grid", "blue_grid", "yellow_grid",
           "grid1", "grid5", "shade", "shade3", "rshade", "rshade5"]
MARKERS = ["dot", "cross", "fcircle", "fsquare", "ftriangle", "fdiamond", "circle", "square",
           "triangle", "diamond", "plus", "club", "heart", "diamondz", "spade", "star", "snake",
           "dag", "ddag", "asterix", "asterisk", "oplus", "ominus", "otimes", "odot",
           "trianglez", "wcircle", "wtriangle", "wsquare", "wdiamond", "plane", "handpen",
           "scircle", "ssquare", "phone", "letter", "star2", "star3", "star4", "flower"]
FONTS = _font_names()
JUSTIFY = ["left", "cent", "center", "centre", "right", "lt", "tl", "cl", "lc", "bl", "lb", "cb",
           "bc", "rb", "br", "cr", "rc", "tr", "rt", "tc", "ct", "cc", "ci", "c", "vi", "v", "ho",
           "h", "box", "bo"]
KEY_POS = ["tl", "bl", "br", "tr", "tc", "bc", "rc", "lc", "cc"]
MATH_CHARS = ["alpha", "beta", "gamma", "Delta", "pi", "Sigma", "infty", "pm", "times", "le",
              "rightarrow", "partial", "nabla", "int", "sum", "prod", "ne", "cdots"]
TEX_MACROS = ["rm", "it", "bf", "tt", "sf", "tiny", "small", "large", "Large", "huge", "quad",
              "qquad"]

NORMAL_NUMBERS = ["0", "1", "2", "3", "0.5", "0.25", "-1", "-0.5", "1.5", "4", "7.25", "10",
                  "0.1", "0.02", "-3", "12", "2.5", "0.3", "0.05", "6"]
EXTREME_NUMBERS = [
    "0", "-0", "1e-300", "-1e-300", "1e-320", "4.9e-324", "-1e-320", "1e-39", "1.1e-38",
    "1.2e-38", "3e-39", "1e-45", "1e308", "-1e308", "1.7976931348623157e308", "1e309",
    "-1e309", "1e38", "3.5e38", "-3.5e38", "2147483647", "2147483648", "-2147483648",
    "-2147483649", "4294967296", "32767", "32768", "-32769", "65535", "65536", "1e15", "9e18",
    "1e19", "1e-7", "123456789012", "exp(800)", "-exp(800)", "sqrt(-1)", "log(0)", "log(-1)",
    "1/0", "0/0", "10^400", "(-8)^(1/3)", "acos(2)", "tan(pi/2)", "1e999", "-1e999",
    "0.000000000000000000000000000000000000000001", "99999999999999999999", "1e-310*1e-10",
]


@dataclass
class Case:
    index: int
    theme: str
    script: bytes = b""
    files: dict = field(default_factory=dict)  # name -> bytes, written beside the script
    links: dict = field(default_factory=dict)  # name -> target: symbolic links that must stay
    args: list = field(default_factory=list)   # arguments before the script name
    script_name: str = "fig.vux"
    stdin: bytes = b"n\n"
    earlier_figure: bool = False               # a figure of the same name is in place first
    figure: str = ""                           # the figure the run should write

    def describe(self):
        return f"case {self.index} ({self.theme})"


class Gen:
    """One case's random choices; every method returns script lines."""

    def __init__(self, rng, case):
        self.r = rng
        self.case = case
        self.hostility = rng.choice([0.0, 0.05, 0.15, 0.3, 0.6, 0.9])
        self.subs = []          # (name, parameter count) of the subroutines defined so far
        self.names = ["a", "b"]  # object names the script may use
        self.loop_vars = 0

    # ----- operands -----

    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return self.r.choice(seq)

    def num(self):
        if self.chance(self.hostility):
            return self.pick(EXTREME_NUMBERS)
        if self.chance(0.1):
            return f"{self.r.uniform(-20, 20):.4g}"
        return self.pick(NORMAL_NUMBERS)

    def pos(self):
        """A length or coordinate that is usually sane."""
        if self.chance(self.hostility * 0.6):
            return self.pick(EXTREME_NUMBERS)
        return f"{self.r.uniform(0, 9):.3g}"

    def expr(self, depth=0):
        """A number expression written as one token (no blanks)."""
        roll = self.r.random()
        if depth > 2 or roll < 0.55:
            return self.num()
        if roll < 0.7:
            return f"{self.expr(depth + 1)}{self.pick('+-*/^')}{self.expr(depth + 1)}"
        if roll < 0.85:
            f = self.pick(["abs", "atn", "cos", "sin", "tan", "acos", "asin", "exp", "log",
                           "log10", "sqrt", "sqr", "fix", "sgn", "int", "not", "rnd", "val",
                           "cvtint", "xpos", "ypos", "xend", "yend", "xg", "yg", "xgraph",
                           "ygraph", "height", "width", "pagewidth", "pageheight"])
            return f"{f}({self.expr(depth + 1)})"
        if roll < 0.92:
            return self.pick(["v1", "v2", "pi", "v3*2", "-v1", "(v2)"])
        return f"({self.expr(depth + 1)})"

    def string_expr(self):
        roll = self.r.random()
        if roll < 0.3:
            return '"' + self.word() + '"'
        if roll < 0.5:
            return "s1$"
        f = self.pick([
            f'left$(s1$,{self.num()})', f'right$(s1$,{self.num()})',
            f'seg$("{self.word()}",{self.num()},{self.num()})', f'num$({self.expr()})',
            f'num1$({self.expr()})', f'chr$({self.num()})', 'date$()', 'time$()',
            'device$()', f's1$+"{self.word()}"', f'pos("{self.word()}","a",{self.num()})',
        ])
        return f

    def word(self):
        roll = self.r.random()
        if roll < 0.6:
            return self.pick(["hello", "Figure", "x", "abc", "Data", "ok", "a_b", "q"])
        if roll < 0.8:
            return "w" * self.pick([1, 8, 9, 40, 79, 80, 81, 200, 255, 256, 300])
        return self.pick(["", "{", "}", "\\", "$", "^", "_", "%", "(", ")", "'", "~", "#"])

    def colour(self):
        roll = self.r.random()
        if roll < 0.6:
            return self.pick(COLOURS)
        if roll < 0.75:
            return f"cvtrgb({self.num()},{self.num()},{self.num()})"
        if roll < 0.85:
            return self.pick(["(0.5)", "0.3", ".7", "0", "1", "(" + self.num() + ")"])
        if roll < 0.92:
            return self.pick(["c$", "cvtcolor(c$)", "cvtgrey(" + self.num() + ")"])
        return self.pick(["nosuch", "", "red,blue", "1e308", "-1"])

    def marker(self):
        roll = self.r.random()
        if roll < 0.7:
            return self.pick(MARKERS)
        if roll < 0.85:
            return f"({self.num()})"
        if roll < 0.92:
            return self.pick(["m$", "cvtmarker(m$)", "mya", "myb", "blob"])
        return self.pick(["nosuch", "0", "62", "-1"])

    def font(self):
        if self.chance(0.9):
            return self.pick(FONTS)
        return self.pick(["nosuch", "f$", "cvtfont(f$)", "0", "99"])

    def style(self):
        """A line style as the graph and key modules read it: one token of any bytes."""
        if self.chance(0.8):
            return self.pick(["1", "2", "3", "9", "34", "55", "123", "99", "123456789", "999999999"])
        return self.pick(["-1", "0", "00", "abc", "1E9", "x-", "~", "1\x9d", "\xc3\xa9", "\xff0"])

    def justify(self):
        if self.chance(0.9):
            return self.pick(JUSTIFY)
        return self.pick(["nosuch", "", "tr.bl"])

    def name(self):
        if self.chance(0.85):
            return self.pick(self.names)
        return self.pick(["nowhere", "a.tr", "b.c", "x" * 50, ""])

    # ----- single lines -----

    def line_draw(self):
        k = self.r.randrange(16)
        e = self.expr
        if k == 0:
            arrow = f" arrow {self.pick(['start', 'end', 'both', 'nosuch'])}" if self.chance(0.4) else ""
            return [f"{self.pick(['aline', 'rline'])} {e()} {e()}{arrow}"]
        if k == 1:
            return [f"{self.pick(['amove', 'rmove'])} {self.pos()} {self.pos()}"]
        if k == 2:
            return [f"{self.pick(['arc', 'narc'])} {e()} {e()} {e()}"]
        if k == 3:
            return [f"arcto {e()} {e()} {e()} {e()} {e()}"]
        if k == 4:
            return [f"{self.pick(['bezier', 'rbezier'])} " + " ".join(e() for _ in range(6))]
        if k == 5:
            return [self.box_line()]
        if k == 6:
            q = ""
            if self.chance(0.4):
                q += f" justify {self.justify()}"
            if self.chance(0.3):
                q += " nostroke"
            if self.chance(0.5):
                q += f" fill {self.colour()}"
            return [f"circle {e()}{q}"]
        if k == 7:
            n = self.pick([0, 1, 2, 3, 4, 6, 10, 27, 28, 29, 40])
            return ["curve " + " ".join(f"{e()} {e()}" for _ in range(n))]
        if k == 8:
            size = f" {e()}" if self.chance(0.6) else ""
            return [f"marker {self.marker()}{size}"]
        if k == 9:
            return [self.pick(["closepath", "newpath", "fill", "stroke", "reverse", "gsave",
                               "grestore"])]
        if k == 10:
            return [f"{self.pick(['rotate', 'rot'])} {e()}"]
        if k == 11:
            return [f"{self.pick(['scale', 'translate', 'tran'])} {e()} {e()}"]
        if k == 12:
            return [f"text {self.markup()}"]
        if k == 13:
            return ["write " + " ".join(self.pick([e(), self.string_expr()])
                                        for _ in range(self.r.randrange(1, 6)))]
        if k == 14:
            return [self.pick([f"pie {e()} {e()} {e()} fill {self.colour()}", f"icon {e()} {e()}",
                               "print", "region", "goto 10", "while 1", "plotter fonts",
                               "plotter", f"draw {self.name()}"])]
        return [self.set_line()]

    def box_line(self):
        q = []
        if self.chance(0.4):
            q.append(f"justify {self.justify()}")
        if self.chance(0.2):
            q.append(self.pick(["nostroke", "noborder", "nobox"]))
        if self.chance(0.5):
            q.append(f"fill {self.colour()}")
        if self.chance(0.3):
            n = self.pick(["a", "b", "c", "d", f"n{self.r.randrange(60)}"])
            self.names.append(n)
            q.append(f"name {n}")
        if self.chance(0.05):
            q.append(self.pick(["fill red", "frob", "name"]))
        return f"box {self.pos()} {self.pos()} {' '.join(q)}".rstrip()

    def set_line(self):
        parts = []
        for _ in range(self.r.randrange(1, 5)):
            k = self.pick(SET_SUBS)
            if k in ("hei", "dashlen", "ldist", "lwidth", "fontlwidth"):
                v = self.expr()
                if k == "hei" and not self.chance(self.hostility):
                    v = self.pick(["0.3", "0.5", "0.2", "1"])
                parts.append(f"{k} {v}")
            elif k in ("lstyle", "dash"):
                parts.append(f"{k} {self.pick(['1', '2', '3', '9', '12', '123', '9999', '0', '-5', self.num()])}")
            elif k == "font":
                parts.append(f"font {self.font()}")
            elif k in ("justify", "just"):
                parts.append(f"{k} {self.justify()}")
            elif k == "color":
                parts.append(f"color {self.colour()}")
            elif k == "join":
                parts.append(f"join {self.pick(['mitre', 'round', 'bevel', 'nosuch'])}")
            else:
                parts.append(f"cap {self.pick(['butt', 'round', 'square', 'nosuch'])}")
        if self.chance(0.03):
            parts.append(self.pick(["nosuch", "hei"]))
        return "set " + " ".join(parts)

    def line_variables(self):
        k = self.r.randrange(6)
        if k == 0:
            return [f"v{self.r.randrange(1, 4)} = {self.expr()}"]
        if k == 1:
            return [f"v{self.r.randrange(1, 4)}={self.expr()}"]
        if k == 2:
            return [f"s1$ = {self.string_expr()}"]
        if k == 3:
            return [f"c$ = \"{self.pick(COLOURS + ['nosuch', '0.5', 'cvtrgb(1,0,0)'])}\"",
                    f"m$ = \"{self.pick(MARKERS + ['nosuch'])}\"",
                    f"f$ = \"{self.pick(FONTS + ['nosuch'])}\""]
        if k == 4:
            f = self.pick(FUNCTIONS)
            args = ",".join(self.pick([self.expr(), self.string_expr()])
                            for _ in range(self.r.randrange(0, 4)))
            return [f"v3 = {f}({args})"]
        return ["x = 1 + 2", f"{self.pick(['v1', 'y'])} = {self.expr()} extra"]

    def filler(self, count, in_body=False):
        """Lines from across the language, never a loop: filler always ends."""
        lines = []
        for _ in range(count):
            roll = self.r.random()
            if roll < 0.45:
                lines += self.line_draw()
            elif roll < 0.6:
                lines += self.line_variables()
            elif roll < 0.7:
                lines += self.small_block(in_body)
            elif roll < 0.75 and self.subs:
                lines += [self.call_line()]
            elif roll < 0.8:
                lines += [f"{self.pick(['save', 'move', 'join', 'input'])} " + self.join_args()]
            elif roll < 0.83:
                lines += [self.pick(["else", "end if", "end", "end box", "end path", "end graph",
                                     "end text", "end sub", "return " + self.expr(),
                                     "if " + self.expr() + " then", "endif", "end frob",
                                     "begin", "begin frob", "next"])
                          if not in_body else self.pick(["end box", "end path", "end frob",
                                                         "return " + self.expr()])]
            elif roll < 0.86:
                lines += [self.pick(["!" + self.word(), "! comment", "", "   ", "\t",
                                     f"frob {self.num()}", "@", "@nosuch 1 2",
                                     "call nosuch", "=", "x==1", "=1"])]
            elif roll < 0.9:
                lines += [f"{self.pick(['dfont', 'textdef'])} {self.markup()}"]
            else:
                lines += self.line_draw()
        return lines

    def join_args(self):
        return f"{self.name()}{self.pick(['', '.tr', '.bl', '.c', '.h', '.v', '.bo', '.ci', '.cc', '.nosuch'])} " \
               f"{self.pick(['->', '<-', '<->', '-', '=>'])} " \
               f"{self.name()}{self.pick(['', '.tl', '.br', '.c', '.h', '.v', '.rc'])}"

    def call_line(self):
        name, np = self.pick(self.subs)
        args = " ".join(self.expr() for _ in range(self.pick([np, np, np, max(0, np - 1), np + 1])))
        return self.pick([f"call {name} {args}".rstrip(), f"@{name} {args}".rstrip(),
                          f"v2 = {name}({args.replace(' ', ',')})"])

    # ----- blocks -----

    def small_block(self, in_body=False):
        k = self.r.randrange(12)
        inner = self.filler(self.r.randrange(0, 3), in_body=True) if self.chance(0.7) else []
        if k == 0:
            q = []
            if self.chance(0.5):
                q.append("stroke")
            if self.chance(0.4):
                q.append(f"fill {self.colour()}")
            if self.chance(0.2):
                q.append("clip")
            body = [f"amove {self.pos()} {self.pos()}", f"rline {self.expr()} {self.expr()}",
                    f"rline {self.expr()} {self.expr()}", "closepath"] + inner
            return [f"begin path {' '.join(q)}".rstrip()] + body + ["end path"]
        if k == 1:
            q = []
            if self.chance(0.4):
                q.append(f"add {self.expr()}")
            if self.chance(0.4):
                q.append(f"fill {self.colour()}")
            if self.chance(0.3):
                q.append(self.pick(["nostroke", "noborder", "nobox"]))
            if self.chance(0.4):
                n = self.pick(["a", "b", "c", "blk"])
                self.names.append(n)
                q.append(f"name {n}")
            return [f"begin box {' '.join(q)}".rstrip(), f"text {self.markup()}"] + inner + ["end box"]
        if k == 2:
            t = self.pick(["scale", "translate", "tran"])
            return [f"begin {t} {self.expr()} {self.expr()}"] + inner + [f"end {t}"]
        if k == 3:
            t = self.pick(["rotate", "rot"])
            return [f"begin {t} {self.expr()}"] + inner + [f"end {t}"]
        if k == 4:
            n = self.pick(["a", "b", "nm"])
            self.names.append(n)
            return [f"begin name {n}", f"rline {self.expr()} {self.expr()}"] + inner + ["end name"]
        if k == 5:
            return ["begin origin"] + inner + ["end origin"]
        if k == 6:
            return ["begin clip", "begin path clip", "amove 1 1", "box 3 3", "end path"] + inner + ["end clip"]
        if k == 7:
            return self.text_block()
        if k == 8:
            return self.table_block()
        if k == 9:
            return self.key_block()
        if k == 10:
            return self.graph_block(small=True)
        return [f"begin {self.pick(['if', 'sub', 'curve', 'until', 'xaxis', 'yaxis', 'x2axis', 'y2axis', 'frob'])}",
                f"end {self.pick(BLOCKS + ['frob'])}"]

    def text_block(self):
        width = self.pick(["", f" width {self.expr()}", " width 5", f" width {self.pos()} depth 2"])
        lines = [f"begin text{width}"]
        for _ in range(self.r.randrange(0, 8)):
            lines.append(self.pick([self.markup(), "", self.markup() + " " + self.markup(),
                                    "end box", "end", "  indented"]))
        if self.chance(0.95):
            lines.append("end text")
        return lines

    def table_block(self):
        lines = ["begin table"]
        for _ in range(self.r.randrange(0, 8)):
            cells = [self.pick(["a", "bb", "{x}", "x^2", "a_b", "\\alpha", "1.5", self.word()])
                     for _ in range(self.r.randrange(0, 6))]
            sep = self.pick(["\t", "  ", "\t\t", "   \t "])
            lines.append(sep.join(cells))
        if self.chance(0.95):
            lines.append("end table")
        return lines

    def key_block(self):
        lines = ["begin key"]
        if self.chance(0.5):
            lines.append(f"offset {self.expr()} {self.expr()}")
        if self.chance(0.3):
            lines.append(f"{self.pick(['position', 'pos', 'justify'])} {self.pick(KEY_POS + ['xx', 'tlx'])}")
        if self.chance(0.3):
            lines.append(f"hei {self.expr()}")
        if self.chance(0.2):
            lines.append("nobox")
        for _ in range(self.pick([0, 1, 2, 3, 5, 12, 100])):
            entry = []
            if self.chance(0.9):
                entry.append(f'text "{self.markup()}"')
            if self.chance(0.4):
                entry.append(f"marker {self.marker()}")
            if self.chance(0.2):
                entry.append(f"{self.pick(['msize', 'mscale'])} {self.expr()}")
            if self.chance(0.4):
                entry.append(f"color {self.colour()}")
            if self.chance(0.3):
                entry.append(f"fill {self.colour()}")
            if self.chance(0.3):
                entry.append(self.pick(["line", f"lstyle {self.style()}"]))
            if self.chance(0.2):
                entry.append(f"lwidth {self.expr()}")
            if self.chance(0.05):
                entry.append("frob")
            lines.append(" ".join(entry) or "text x")
        if self.chance(0.95):
            lines.append("end key")
        return lines

    # ----- text markup -----

    def markup(self, depth=0):
        parts = []
        for _ in range(self.r.randrange(1, 6)):
            roll = self.r.random()
            if roll < 0.35:
                parts.append(self.pick(["Hello", "x", "ffi fl", "The data", "a b", "1.5",
                                        "Q--R---S", "``quote''", "!?", "\xe9t\xe9"]))
            elif roll < 0.5 and depth < 3:
                parts.append(self.pick(["^", "_"]) + "{" + self.markup(depth + 1) + "}")
            elif roll < 0.6:
                parts.append("\\" + self.pick(MATH_CHARS + TEX_MACROS))
            elif roll < 0.85:
                parts.append(self.primitive(depth))
            elif roll < 0.9 and depth < 3:
                parts.append("{" + self.markup(depth + 1) + self.pick(["}", "", "}}"]))
            else:
                parts.append(self.pick(["\\", "\\ ", "\\\\", "\\{", "\\}", "\\_", "\\$", "{",
                                        "}", "^", "_", "$", "\\nosuch", "x" * 500, "\x01",
                                        "\x7f", "\xff"]))
        return " ".join(parts)

    def dim(self):
        if self.chance(self.hostility):
            return self.pick(EXTREME_NUMBERS)
        return self.pick(["0.2", "1", "0.5", "2sp", "1em", "-0.3", "0", "3"])

    def primitive(self, depth):
        p = self.pick(PRIMITIVES)
        d = self.dim
        if p in ("parskip", "lineskip", "sethei", "setstretch", "linegap"):
            return f"\\{p}{{{d()}}}"
        if p in ("char", "mathchar"):
            return f"\\{p}{{{self.pick(['65', '$41', '0', '255', '256', '-1', '$ffff', '99999', 'x', d()])}}}"
        if p == "def":
            body = self.pick(["x", "#1#1", "\\m", "{#1}", "#9", "\\d", "a#2b", ""])
            name = self.pick(["m", "d", "q"])
            return f"\\def\\{name}{self.pick(['', '#1', '#1#2', '#1#2#3#4#5#6#7#8', '#9'])}{{{body}}}\\{name}{{a}}{{b}}"
        if p in ("delcode", "mathcode"):
            return f"\\{p}{{a}}{{{self.pick(['1', '$7fff', '99999', '-1'])}}}"
        if p == "mathchardef":
            return f"\\mathchardef{{\\zz}}{{{self.pick(['$141', '$ffff', '0', '70000'])}}}\\zz"
        if p == "movexy":
            return f"\\movexy{{{d()}}}{{{d()}}}"
        if p == "setfont":
            return f"\\setfont{{{self.font()}}}"
        if p in ("sfont", "ssfont", "tfont"):
            return f"\\{p}{{{self.pick(['0', '1', '3', '15', '16', '-1', '99'])}}}{{{self.font()}}}{{{d()}}}"
        if p in ("sub", "sup"):
            return f"\\{p}{{{self.markup(depth + 1) if depth < 3 else 'x'}}}"
        if p == "presave":
            return "\\presave"
        if p == "chardef":
            char = self.pick(["@", "~", "a", "^", "_", " "])
            text = self.pick(["X", "\\alpha", "", "@@"])
            return f"\\chardef{{{char}}}{{{text}}}@~"
        if p == "rule":
            return f"\\rule{{{d()}}}{{{d()}}}"
        if p == "accent":
            return f"\\accent{{{self.font()}}}{{{self.pick(['127', '18', '0', '300'])}}}{{{self.pick(['a', '', 'E'])}}}"
        return f"\\{p}"

    # ----- graphs -----

    def data_file(self, name, kind=None):
        self.case.files[name] = odd_data(self.r, kind or self.pick(DATA_KINDS), self.hostility)
        return name

    def graph_block(self, small=False):
        lines = ["begin graph"]
        files = []
        for _ in range(self.r.randrange(0, 3 if small else 4)):
            files.append(self.data_file(f"d{self.r.randrange(10)}.dat"))
        options = self.r.randrange(1, 6 if small else 25)
        if self.chance(0.5):
            lines.append(f"size {self.pos()} {self.pos()}")
        for f in files:
            lines.append(self.data_line(f))
        for _ in range(options):
            lines.append(self.graph_line(files))
        if self.chance(0.97):
            lines.append("end graph")
        return lines

    def data_line(self, f):
        roll = self.r.random()
        if roll < 0.4:
            return f"data {f}"
        if roll < 0.6:
            return f"data {f} " + " ".join(f"d{self.r.randrange(1, 12)}" for _ in range(self.r.randrange(1, 5)))
        if roll < 0.8:
            return f"data {f} " + " ".join(
                f"d{self.r.randrange(1, 12)}=c{self.r.randrange(0, 7)},c{self.r.randrange(0, 7)}"
                for _ in range(self.r.randrange(1, 4)))
        if roll < 0.9:
            return f"data {f} d{self.r.randrange(1, 9)}=c1,*"
        return self.pick(["data missing.dat d1", f"data {f} d0", f"data {f} d101", f"data {f} x1",
                          f"data {f} d1=c1", f"data {f} d1=c1,c2,c3", f"data {f} d1==", "data",
                          f"data {f} " + " ".join(f"d{i}" for i in range(1, 70)),
                          "data fname$ d1"])

    def graph_line(self, files):
        e = self.expr
        k = self.r.randrange(14)
        axis = self.pick(["x", "y", "x2", "y2", "z"])
        if k == 0:
            return self.pick([f"size {e()} {e()}", f"hscale {e()}", f"vscale {e()}", "fullsize",
                              "nobox", "noborder", "extract anything", "! note",
                              f"frob {e()}"])
        if k == 1:
            opts = [self.pick([f"hei {e()}", f"dist {e()}", f"font {self.font()}",
                               f"color {self.colour()}", "off", "frob"])
                    for _ in range(self.r.randrange(0, 3))]
            return f'title "{self.markup()}" ' + " ".join(opts)
        if k in (2, 3):
            opts = []
            for _ in range(self.r.randrange(1, 6)):
                o = self.pick(AXIS_OPTIONS + ["frob"])
                if o in ("grid", "log", "nolast", "last", "nofirst", "first", "off", "on", "frob"):
                    opts.append(o)
                elif o == "font":
                    opts.append(f"font {self.font()}")
                elif o == "lstyle":
                    opts.append(f"lstyle {self.style()}")
                elif o == "color":
                    opts.append(f"color {self.colour()}")
                elif o in ("min", "max") and not self.chance(self.hostility):
                    opts.append(f"{o} {self.pick(['0', '1', '10', '100', '-5', '0.001'])}")
                else:
                    opts.append(f"{o} {e()}")
            return f"{axis}axis " + " ".join(opts)
        if k == 4:
            part = self.pick(["labels", "side", "ticks", "subticks"])
            opts = [self.pick([f"hei {e()}", "off", "on", f"color {self.colour()}",
                               f"font {self.font()}", f"dist {e()}", f"lwidth {e()}",
                               f"lstyle {self.style()}", f"length {e()}", "frob"])
                    for _ in range(self.r.randrange(1, 4))]
            return f"{axis}{part} " + " ".join(opts)
        if k == 5:
            n = self.pick([1, 3, 10, 49, 50, 60])
            return f"{axis}names " + " ".join(f'"{self.pick(["a", "Jan", "", "x^2", "w" * 30])}"' for _ in range(n))
        if k == 6:
            n = self.pick([1, 3, 10, 49, 50, 60])
            return f"{axis}places " + " ".join(e() for _ in range(n))
        if k == 7:
            opts = [self.pick([f"hei {e()}", f"dist {e()}", f"font {self.font()}",
                               f"color {self.colour()}", "off", "rot", "rotate", "frob"])
                    for _ in range(self.r.randrange(0, 3))]
            return f'{axis}title "{self.markup()}" ' + " ".join(opts)
        if k == 8:
            opts = [self.pick([f"pos {self.pick(KEY_POS + ['xx'])}", f"position {self.pick(KEY_POS)}",
                               f"hei {e()}", "nobox", f"offset {e()} {e()}", "frob"])
                    for _ in range(self.r.randrange(1, 4))]
            return "key " + " ".join(opts)
        if k == 9:
            return self.bar_line()
        if k == 10:
            return self.fill_line()
        if k == 11:
            return self.let_line()
        return self.dataset_line(files)

    def dataset_number(self):
        return self.pick(["1", "2", "3", "4", "0", "x", "100", "101", "99", "5", "1e9", "-1", "2147483648"])

    def dataset_line(self, files):
        e = self.expr
        opts = []
        for _ in range(self.r.randrange(1, 7)):
            o = self.pick(DATASET_OPTIONS + ["frob"])
            if o in ("line", "autoscale", "auto", "nomiss", "nomissing", "smooth", "smoothm", "frob"):
                opts.append(o)
            elif o == "lstyle":
                opts.append(f"lstyle {self.style()}")
            elif o == "marker":
                opts.append(f"marker {self.marker()}")
            elif o == "mdata":
                opts.append(f"mdata d{self.dataset_number()}")
            elif o in ("color", "keyfill"):
                opts.append(f"{o} {self.colour()}")
            elif o == "key":
                opts.append(f'key "{self.markup()}"')
            elif o == "bigfile":
                opts.append(f"bigfile {self.bigfile_spec(files)}")
            elif o in ("herr", "herrleft", "herrright", "err", "errup", "errdown"):
                opts.append(f"{o} {self.pick(['d2', 'd1', 'd9', '0.1', '10%', e(), '1e308%', 'x', ''])}")
            else:
                opts.append(f"{o} {e()}")
        return f"d{self.dataset_number()} " + " ".join(opts)

    def bigfile_spec(self, files):
        f = self.data_file(f"big{self.r.randrange(4)}.dat")
        return self.pick([f, f"{f},1,2", f"{f},2,1", f"{f},0,2", f"{f},1,*", f"{f},9,9",
                          f"{f},1,0", f"{f},-1,2", "nosuch.dat", f'"{f}"', "bf$"])

    def bar_line(self):
        e = self.expr
        members = ",".join(f"d{self.dataset_number()}" for _ in range(self.pick([1, 2, 3, 20, 21, 25])))
        opts = []
        for _ in range(self.r.randrange(0, 5)):
            o = self.pick(BAR_OPTIONS + ["frob"])
            if o in ("dist", "width"):
                opts.append(f"{o} {e()}")
            elif o == "3d":
                opts.append(f"3d {e()} {e()}")
            elif o in ("notop", "frob"):
                opts.append(o)
            elif o == "lstyle":
                opts.append(f"lstyle {self.style()}")
            elif o == "from":
                opts.append("from " + ",".join(f"d{self.dataset_number()}" for _ in range(self.r.randrange(1, 4))))
            else:
                opts.append(f"{o} " + ",".join(self.pick(COLOURS) for _ in range(self.r.randrange(1, 25))))
        return f"bar {members} " + " ".join(opts)

    def fill_line(self):
        e = self.expr
        spec = self.pick(["x1,d1", "d1,x2", "d1,d2", "d1", "3", "d0", "x1,d0", "d1,d2,d3",
                          "d101", "x1,", ",x2", "d2,d1"])
        opts = [self.pick([f"color {self.colour()}", f"xmin {e()}", f"xmax {e()}",
                           f"ymin {e()}", f"ymax {e()}", "frob"])
                for _ in range(self.r.randrange(0, 4))]
        return f"fill {spec} " + " ".join(opts)

    def let_line(self):
        n = self.pick(["1", "2", "3", "5", "0", "101", "99"])
        body = self.pick(["sin(x)", "x*x", "d1*2", "d1+d2", "log(x)", "1/x", "sqrt(x)",
                          "exp(x)", "d7", "x^x", "tan(x)", self.expr()])
        roll = self.r.random()
        if roll < 0.5:
            a, b = self.pick([("0", "10"), ("1", "100"), ("-5", "5"), ("0.001", "1000")])
            if self.chance(self.hostility):
                a, b = self.pick([("0", "1e308"), ("-1e308", "1e308"), ("1e-320", "1"),
                                  ("10", "0"), ("nan", "1"), ("0", "sqrt(-1)"), ("0", "1e9")])
            step = self.pick(["", " step 1", " step 0.5", " step 30", " step 1000",
                              f" step {self.expr()}", " step 0", " step -1", " step 1e-300"])
            return f"let d{n} = {body} from {a} to {b}{step}"
        if roll < 0.8:
            return f"let d{n} = {body}"
        return self.pick([f"let d{n} {body}", f"let d{n} = {body} from 1", f"let d{n} = {body} from 1 too 2",
                          "let", f"let d{n} = x from 1 to 2 step"])


DATA_KINDS = ["normal", "ragged", "missing", "comments", "nonfinite", "extreme", "empty",
              "only_comments", "wide", "crlf", "no_newline", "binary", "one_column", "many_rows",
              "constant", "log_hostile", "long_line", "blank_lines"]


def odd_data(r, kind, hostility):
    """The bytes of a data file of the given kind."""
    def row(cols, f=lambda i, c: f"{i * 0.5 + c:.4g}", i=0):
        return " ".join(f(i, c) for c in range(cols))

    cols = r.choice([2, 3, 4, 6])
    rows = r.choice([1, 2, 5, 20, 50])
    if kind == "normal":
        text = "".join(f"{i} {r.uniform(-5, 5):.3f} {r.uniform(0, 9):.3f} {i * i}\n" for i in range(rows))
    elif kind == "ragged":
        text = "".join(row(r.randrange(1, 8), i=i) + "\n" for i in range(rows))
    elif kind == "missing":
        text = "".join(" ".join(r.choice(["*", "-", ".", "*x", f"{c + i}"]) for c in range(cols)) + "\n"
                       for i in range(rows))
    elif kind == "comments":
        text = '"a comment line\n' + "".join(f"{i} {i * 2} ! trailing\n{i}, {i + 1}; x\n" for i in range(rows)) + '"end\n'
    elif kind == "nonfinite":
        words = ["inf", "-inf", "nan", "NaN", "INF", "1e999", "-1e999", "infinity", "nan(0x1)", "0x1p3"]
        text = "".join(f"{i} {r.choice(words)} {r.choice(words + ['1'])}\n" for i in range(rows))
    elif kind == "extreme":
        words = ["1e308", "-1e308", "1e-320", "4.9e-324", "1e-39", "0", "-0", "2147483648",
                 "1.7976931348623157e308", "3.5e38"]
        text = "".join(f"{r.choice(words)} {r.choice(words)}\n" for _ in range(rows))
    elif kind == "empty":
        text = ""
    elif kind == "only_comments":
        text = '"nothing here\n! nor here\n; nor here\n'
    elif kind == "wide":
        text = "".join(row(60, i=i) + "\n" for i in range(rows))
    elif kind == "crlf":
        text = "".join(f"{i} {i * 1.5}\r\n" for i in range(rows))
    elif kind == "no_newline":
        text = "\n".join(f"{i} {i + 3}" for i in range(rows))
    elif kind == "binary":
        return bytes(r.randrange(256) for _ in range(r.choice([1, 10, 200, 2000])))
    elif kind == "one_column":
        text = "".join(f"{r.uniform(-3, 3):.3f}\n" for _ in range(rows))
    elif kind == "many_rows":
        text = "".join(f"{i} {(i * 7919) % 1000 / 100}\n" for i in range(r.choice([1000, 4000])))
    elif kind == "constant":
        text = "".join("3 3\n" for _ in range(rows))
    elif kind == "log_hostile":
        text = "".join(f"{r.choice(['0', '-1', '1e-300', '10', '1e300'])} {r.choice(['0', '-5', '100'])}\n" for _ in range(rows))
    elif kind == "long_line":
        text = " ".join("1" for _ in range(r.choice([150, 300, 1000]))) + "\n" + "2 3\n"
    else:
        text = "\n\n1 2\n\n   \n\t\n3 4\n\n"
    return text.encode("latin-1")


def eps_file(r):
    """An EPS file with a bounding box that may be odd; its PostScript is sound."""
    box = r.choice(["0 0 100 50", "0 0 0 0", "10 10 10 90", "-50 -50 50 50", "0 0 1e30 1e30",
                    "0 0 1e-30 1e-30", "(atend)", "", "a b c d", "0 0 100", "1 2 3 4 5 6",
                    "99999999999 0 1 1", "0 0 nan nan"])
    head = "%!PS-Adobe-3.0 EPSF-3.0\n"
    if box != "" or r.random() < 0.5:
        head += f"%%BoundingBox: {box}\n"
    body = "newpath 0 0 moveto 100 50 lineto stroke\n" + r.choice(["", "showpage\n", "gsave grestore\n"])
    tail = "%%Trailer\n%%BoundingBox: 0 0 100 50\n%%EOF\n" if box == "(atend)" else "%%EOF\n"
    forms = [head + body + tail, "", head, head.replace("\n", "\r") + body + tail]
    if box == "0 0 100 50":
        forms.append(head + body * 3000 + tail)  # a long file, at a sane scale
    text = r.choice(forms)
    return text.encode("latin-1")


# ----- themes -----

def theme_drawing(g):
    return sum((g.line_draw() for _ in range(g.r.randrange(5, 40))), [])


def theme_state(g):
    lines = []
    for _ in range(g.r.randrange(5, 30)):
        lines += g.pick([lambda: [g.set_line()], lambda: g.line_draw(),
                         lambda: [g.pick(["gsave", "grestore"]) for _ in range(g.pick([1, 5, 99, 120]))]])()
    return lines


def theme_blocks(g):
    lines = []
    for _ in range(g.r.randrange(2, 10)):
        lines += g.small_block()
    if g.chance(0.3):  # nesting past the limits
        kind = g.pick(["path", "box", "scale 1 1", "origin", "clip", "name q", "rotate 1"])
        depth = g.pick([3, 4, 9, 10, 30, 100])
        end = kind.split()[0]
        lines += [f"begin {kind}", "rline 1 1"] * depth + [f"end {end}"] * (depth + g.pick([0, 1, 3]))
    return lines


def theme_text(g):
    lines = []
    for _ in range(g.r.randrange(3, 15)):
        lines += g.pick([lambda: [f"text {g.markup()}"], g.text_block, g.table_block,
                         lambda: [f"textdef {g.markup()}"], lambda: [f"dfont {g.markup()}"],
                         lambda: [g.set_line()], lambda: [f"write {g.string_expr()} {g.expr()}"],
                         lambda: ["plotter fonts"]])()
    if g.chance(0.1):
        lines += ["begin text width 3", "\\def\\a{\\a}\\a", "end text"]
    if g.chance(0.1):
        lines += ["begin text"] + ["word " * 30] * 100 + ["end text"]
    return lines


def theme_graph(g):
    lines = []
    for _ in range(g.r.randrange(1, 3)):
        lines += [f"amove {g.pos()} {g.pos()}"] + g.graph_block()
    return lines + g.filler(g.r.randrange(0, 4))


def theme_key(g):
    lines = []
    if g.chance(0.5):
        lines += g.graph_block(small=True)
    for _ in range(g.r.randrange(1, 4)):
        lines += [f"amove {g.pos()} {g.pos()}"] + g.key_block()
    return lines


def theme_control(g):
    """IF, loops and subroutines, each bounded so that the run ends."""
    lines = []
    for _ in range(g.r.randrange(1, 4)):
        lines += define_sub(g)
    for _ in range(g.r.randrange(2, 6)):
        lines += g.pick([lambda: if_block(g, 0), lambda: for_loop(g, 0), lambda: until_loop(g, 0),
                         lambda: [g.call_line()], lambda: recursion(g)])()
    return lines


def define_sub(g):
    name = f"sb{len(g.subs)}"
    np = g.pick([0, 1, 2, 3, 19, 20, 25])
    params = " ".join(g.pick([f"p{i}", f"q{i}$"]) for i in range(np))
    body = g.filler(g.r.randrange(0, 6), in_body=True)
    if g.chance(0.4):
        body += for_loop(g, 1)
    if g.chance(0.3):
        body += g.small_block(in_body=True)
    lines = [f"sub {name} {params}".rstrip()] + body + [f"return {g.expr()}"] * g.pick([0, 1, 2])
    if g.chance(0.05):
        lines.append("sub inner")
    if g.chance(0.97):
        lines.append("end sub")
    g.subs.append((name, np))
    return lines


def recursion(g):
    name = f"rec{len(g.subs)}"
    g.subs.append((name, 1))
    depth = g.pick(["5", "50", "300", "5000", "1e9", "1e308", "nan"])
    return [f"sub {name} n", "if n>0 then", "rline 0.01 0", f"v1 = {name}(n-1)", "end if",
            "return n", "end sub", f"v2 = {name}({depth})"]


def if_block(g, depth):
    condition = g.pick([g.expr(), "1", "0", "v1>2", 's1$="x"', "sqrt(-1)"])
    lines = [f"if {condition} then"]
    lines += g.filler(g.r.randrange(0, 4), in_body=True)
    if depth < 3 and g.chance(0.4):
        lines += if_block(g, depth + 1)
    if g.chance(0.5):
        lines += ["else"] + g.filler(g.r.randrange(0, 3), in_body=True)
    if depth < 2 and g.chance(0.3):
        lines += for_loop(g, depth + 1)
    return lines + ["end if"]


def loop_var(g):
    g.loop_vars += 1
    return f"i{g.loop_vars}"


def for_loop(g, depth):
    v = loop_var(g)
    start = g.pick(["1", "0", "-2", "5", "0.5"])
    count = g.pick([0, 1, 2, 3, 5, 8])
    step, sign = g.pick([("", 1), (" step 1", 1), (" step 2", 2), (" step 0.5", 0.5),
                         (" step -1", -1), (" step 0.25", 0.25), (" step 1e308", 1e308),
                         (" step -1e308", -1e308), (" step sqrt(-1)", None), (" step 1/0", None)])
    if sign is None or abs(sign) > 1e300:
        end = "10"
    else:
        end = f"{float(start) + count * sign:g}"
    if g.chance(0.05):  # an operator lacking its operand must not make the end grow
        end += g.pick(["+", "*", "-", "/", "^"])
    lines = [f"for {v} = {start} to {end}{step}" if g.chance(0.8) else f"for {v}={start} to {end}{step}"]
    lines += g.filler(g.r.randrange(0, 4), in_body=True)
    if depth < 2 and g.chance(0.4):
        lines += g.pick([lambda: for_loop(g, depth + 1), lambda: until_loop(g, depth + 1),
                         lambda: if_block(g, 2)])()
    if g.chance(0.3):
        lines += g.small_block(in_body=True)
    return lines + [g.pick([f"next {v}", "next"])]


def until_loop(g, depth):
    v = loop_var(g)
    limit = g.pick(["0", "1", "3", "6"])
    lines = [f"{v} = 0", f"until {v}>={limit}", f"{v} = {v}+1"]
    lines += g.filler(g.r.randrange(0, 3), in_body=True)
    if depth < 2 and g.chance(0.3):
        lines += for_loop(g, depth + 1)
    if g.chance(0.3):
        lines += g.small_block(in_body=True)
    return lines + ["next"]


def theme_expressions(g):
    lines = []
    for _ in range(g.r.randrange(5, 30)):
        lines += g.line_variables()
        if g.chance(0.3):
            lines.append(f"write {g.pick(['v1', 'v2', 'v3', 's1$'])} {g.string_expr()}")
    if g.chance(0.2):
        lines.append("v1 = " + "(" * 300 + "1" + ")" * 300)
    if g.chance(0.2):
        lines.append("v1 = " + "+".join("1" for _ in range(g.pick([500, 1100]))))
    if g.chance(0.2):
        lines.append('s1$ = "' + "z" * g.pick([254, 255, 256, 1000]) + '"')
        lines.append("s1$ = s1$+s1$+s1$")
        lines.append("write s1$")
    return lines


def theme_channels(g):
    g.case.files["in.txt"] = odd_data(g.r, g.pick(DATA_KINDS), g.hostility)
    lines = [f'fopen "{g.pick(["in.txt", "in.txt", "nosuch.txt", "", "."])}" f read',
             'fopen "w1.txt" o write']
    for _ in range(g.r.randrange(3, 15)):
        lines.append(g.pick([
            "fread f v1 v2", "fread f s1$", "freadln f v1", "fread f", "freadln f",
            "fwrite o v1 s1$", "fwriteln o v1 v2 " + g.string_expr(), "fwriteln o",
            f"fwriteln o {' '.join(g.expr() for _ in range(30))}",
            "fread o v1", "fwriteln f 1", f"fclose {g.pick(['f', 'o', '7', '-1', '1e9', 'nan'])}",
            f"fwriteln {g.pick(['9', '-1', '1e308', '2147483648'])} 1",
            "v3 = eof(f)+feof(o)", f"v3 = eof({g.expr()})", 'fopen "w2.txt" o2 write',
            'fopen "in.txt" f2 read', "write v1 v2 s1$"]))
    if g.chance(0.2):
        lines += [f'fopen "in.txt" h{i} read' for i in range(7)]
    return lines


def theme_names(g):
    lines = []
    for i in range(g.r.randrange(2, 8)):
        lines += [f"amove {g.pos()} {g.pos()}", g.box_line()]
        if g.chance(0.3):
            lines.append(f"save p{i}")
            g.names.append(f"p{i}")
    for _ in range(g.r.randrange(2, 10)):
        lines.append(g.pick([f"join {g.join_args()}", f"input {g.join_args()}",
                             f'move "{g.name()}"', f"move {g.name()}", f"save {g.name()}"]))
    if g.chance(0.2):
        lines += [f"amove {i % 9} {i % 7}\nsave many{i}" for i in range(45)]
    return lines


def theme_markers(g):
    lines = ["sub drawblob", f"circle {g.expr()}", "end sub", "define marker blob drawblob",
             f"defmarker mya {g.font()} {g.pick(['65', '0', '255', '256', '-1', '1e9'])} "
             f"{g.expr()} {g.expr()} {g.expr()}",
             "defmarker myb ssbi 66 1 0 0"]
    if g.chance(0.2):
        lines += ["define marker", "define", "define frob x", "defmarker", "define marker nosub nosub"]
    if g.chance(0.1):
        lines += [f"defmarker mk{i} rm 65 1 0 0" for i in range(70)]
    for _ in range(g.r.randrange(3, 20)):
        lines += [f"amove {g.pos()} {g.pos()}", f"marker {g.marker()} {g.expr()}"]
    if g.chance(0.3):
        lines += g.graph_block(small=True)
    return lines


def theme_include(g):
    """Nested INCLUDE and BIGFILE, with blocks reached through both."""
    depth = g.pick([1, 2, 3, 5, 9, 10, 12])
    for level in range(depth):
        nxt = f"include inc{level + 1}.vux" if level + 1 < depth else ""
        body = g.filler(g.r.randrange(0, 5))
        if g.chance(0.3):
            body += g.small_block()
        if g.chance(0.15):
            body.append(g.pick(["begin text", "begin graph", "begin box", "begin path stroke"]))
        g.case.files[f"inc{level}.vux"] = encode_lines(g, body + [nxt])
    lines = ["include inc0.vux"]
    if g.chance(0.2):
        lines.append(g.pick(["include nosuch.vux", "include", "include .", "include inc0.vux x"]))
    if g.chance(0.1):
        g.case.files["self.vux"] = b"rline 0.1 0\ninclude self.vux\n"
        lines.append("include self.vux")
    bdepth = g.pick([0, 1, 1, 2, 3, 12])
    for level in range(bdepth):
        nxt = f"bigfile big{level + 1}.vux" if level + 1 < bdepth else ""
        body = g.filler(g.r.randrange(1, 6))
        if g.chance(0.4):
            body += g.small_block()
        if g.chance(0.2):
            body += for_loop(g, 2)
        if g.chance(0.1):
            body += define_sub(g)[:-1]
        if g.chance(0.2):
            body.append("include inc0.vux")
        g.case.files[f"big{level}.vux"] = encode_lines(g, body + [nxt])
    if bdepth:
        lines.append(g.pick(["bigfile big0.vux", "bigfile BIG0.VUX", 'bigfile "big0.vux"']))
        if g.chance(0.2):
            lines.append(g.pick(["bigfile nosuch.vux", "bigfile", "bigfile ."]))
    if g.chance(0.2):
        g.case.files["loop.vux"] = b"bigfile loop.vux\n"
        lines.append("bigfile loop.vux")
    return lines + g.filler(g.r.randrange(0, 3))


def theme_postscript(g):
    lines = []
    for i in range(g.r.randrange(1, 4)):
        name = f"pic{i}.eps"
        g.case.files[name] = eps_file(g.r)
        lines += [f"amove {g.pos()} {g.pos()}",
                  f"postscript {g.pick([name, name.upper(), 'nosuch.eps', '.', ''])} {g.expr()} {g.expr()}"]
    return lines + g.filler(g.r.randrange(0, 4))


def theme_odd_lines(g):
    """Long lines, continuations, control characters and the token table's limit."""
    lines = []
    for _ in range(g.r.randrange(2, 8)):
        lines.append(g.pick([
            "text " + "long " * g.pick([40, 60, 200, 1700]),
            "aline 1 1 " + "1 " * g.pick([100, 260, 600]),
            "box 1 1 &", "fill red &", "&", "rline 1 1 & ", "amove 1 1&&",
            "\x1a", "\x1arline 1 1", "set hei 0.3\r", "\tamove\t1\t2", "aline 1 2\x00 3",
            "text caf\xe9 \xff\xfe", "a" * 5000, "! " + "c" * 300,
            "curve " + "1 1 " * 300, "v1 = 1 + " + "2 " * 300,
            "set " + "hei 0.3 " * 100, "write " + "v1 " * 200,
            "box 1 1 " + "fill red " * 50,
        ]))
        lines += g.filler(1)
    return lines


def theme_limits(g):
    pick = g.pick([
        lambda: [f"g{i} = {i}" for i in range(120)] + ["write g1 g119"],
        lambda: [f"sub s{i}\nend sub" for i in range(105)],
        lambda: ["sub big " + " ".join(f"a{i}" for i in range(25)), "end sub",
                 "v1 = big(" + ",".join("1" for _ in range(25)) + ")"],
        lambda: [f"for j{i} = 1 to 1" for i in range(32)] + ["next"] * 32,
        lambda: ["until 1"] * 32 + ["next"] * 32,
        lambda: ["gsave"] * 110 + ["grestore"] * 115,
        lambda: ["begin path stroke", "rline 1 0"] * 5 + ["end path"] * 6,
        lambda: ["begin box"] * 12 + ["rline 1 1"] + ["end box"] * 13,
        lambda: [f"amove {i % 10} 1\nbox 0.1 0.1 name nm{i}" for i in range(45)],
        lambda: ["begin graph"] + [f"let d{i} = x from 0 to 1" for i in range(1, 25)] +
                [f"bar d{i}" for i in range(1, 25)] + [f"fill d{i}" for i in range(1, 25)] +
                ["end graph"],
        lambda: ["begin key"] + [f"text k{i}" for i in range(110)] + ["end key"],
        lambda: [f'fopen "o{i}.txt" c{i} write' for i in range(8)],
        lambda: ["begin graph", "xnames " + " ".join(f"n{i}" for i in range(60)),
                 "xplaces " + " ".join(str(i) for i in range(60)), "end graph"],
        lambda: ["begin table"] + ["a\tb\tc\t" * 40] * 40 + ["end table"],
        lambda: ["begin text"] + ["t" * 150] * 70 + ["end text"],
        lambda: ["text " + "{" * 20 + "x" + "}" * 20, "text " + "}" * 20, "text " + "{" * 20],
    ])
    return pick() + g.filler(g.r.randrange(0, 4))


def theme_command_line(g):
    c = g.case
    roll = g.r.random()
    if roll < 0.25:
        c.args = [g.pick([q for q in QUALIFIERS if q != "/out="])]
    elif roll < 0.3:
        c.args = ["/debug"]
        c.stdin = f"{g.pick(['2', '4', '8', '16', '32', '64', '128', '1024', '65535', '99999999999', 'x'])}\n{g.pick(['0', '1'])}\nn\n".encode()
    elif roll < 0.5:
        out = g.pick(["other.ps", "sub/out.ps", "nodir/x.ps", "OUT.EPS", "x", ".", "", "fig.vux",
                      "link.ps", "dangling.ps"])
        if out == "sub/out.ps":
            c.files["sub/.keep"] = b""
        if out == "link.ps":  # a link to an earlier figure in a folder of its own
            c.files["figs/.keep"] = b""
            c.links["link.ps"] = "figs/real.ps"
            c.earlier_figure = True
        if out == "dangling.ps":
            c.links["dangling.ps"] = "figs/none.ps"
            c.files["figs/.keep"] = b""
        c.args = [f"/out={out}"]
        c.figure = out if out not in (".", "", "fig.vux") else ""
    elif roll < 0.6:
        c.args = ["/nosuch", "-x", "/eps"]
    elif roll < 0.7:
        c.stdin = b""       # compile messages and end of input: nothing runs
    elif roll < 0.8:
        c.stdin = b"y\n"
    else:
        c.args = [g.pick(["/nod", "/addd", "/nomaxpath", "/color", "/nocolor"]), g.pick(["/eps", "/a4"])]
    lines = g.filler(g.r.randrange(2, 10))
    if g.chance(0.5):
        lines.insert(0, "frob")  # a compile message, so the question is asked
    return lines


THEMES = [
    ("drawing", theme_drawing), ("state", theme_state), ("blocks", theme_blocks),
    ("text", theme_text), ("graph", theme_graph), ("graph", theme_graph), ("key", theme_key),
    ("control", theme_control), ("expressions", theme_expressions), ("channels", theme_channels),
    ("names", theme_names), ("markers", theme_markers), ("include", theme_include),
    ("include", theme_include), ("postscript", theme_postscript), ("odd-lines", theme_odd_lines),
    ("limits", theme_limits), ("command-line", theme_command_line),
]


def encode_lines(g, lines):
    end = "\r\n" if g.chance(0.05) else "\n"
    text = end.join(lines)
    if g.chance(0.9):
        text += end
    return text.encode("latin-1", errors="replace")


def make_case(seed, index):
    r = random.Random(f"{seed}:{index}")
    theme, fn = THEMES[index % len(THEMES)]
    case = Case(index=index, theme=theme)
    g = Gen(r, case)
    head = []
    if g.chance(0.92):
        w, h = ("16", "12") if not g.chance(g.hostility * 0.3) else (g.pos(), g.pos())
        head.append(f"size {w} {h}" + (" box" if g.chance(0.1) else ""))
    head += ["v1 = 1", "v2 = 2", "v3 = 3", 's1$ = "abc"', 'c$ = "red"', 'm$ = "circle"',
             'f$ = "rm"', 'fname$ = "d0.dat"', 'bf$ = "big0.dat"', "set hei 0.3"]
    body = fn(g)
    if g.chance(0.5):
        at = r.randrange(len(body) + 1)
        body[at:at] = g.filler(r.randrange(1, 6))
    case.script = encode_lines(g, head + body)
    if not case.args or not any(a.startswith("/out=") for a in case.args):
        eps = any(a.lower().endswith("eps") for a in case.args)
        case.figure = "fig.eps" if eps else "fig.ps"
    # The earlier figure needs a folder to stand in; nodir/ is missing on purpose.
    folder = os.path.dirname(case.figure)
    case.earlier_figure = case.earlier_figure or bool(case.figure) and \
        (not folder or folder + "/.keep" in case.files) and g.chance(0.2)
    return case

// Scripts made of random verbs and operands, compiled and then run anyway
// (answer n): every one must end normally, with no sanitizer report when the
// suite runs under the sanitizers. Loops are left out: a random loop may
// rightly never end.
#include <gtest/gtest.h>

#include <random>

#include "harness/e2e.h"

namespace {

// Each entry opens a line of a random script. `x =` makes the words that follow it the right-hand
// side of an assignment.
const char* const verbs[] = {
    "aline",     "amove",   "arc",       "arcto",     "begin",  "bezier",  "box",      "circle",
    "closepath", "curve",   "define",    "dfont",     "else",   "end",     "fclose",   "fill",
    "fopen",     "goto",    "gsave",     "icon",      "if",     "input",   "join",     "marker",
    "move",      "narc",    "newpath",   "pie",       "print",  "rbezier", "region",   "reverse",
    "rline",     "rmove",   "rotate",    "save",      "scale",  "set",     "size",     "stroke",
    "sub",       "text",    "translate", "write",     "return", "call",    "grestore", "postscript",
    "draw",      "plotter", "textdef",   "defmarker", "fread",  "freadln", "fwrite",   "fwriteln",
    "x =",       "@f"};

// Drawn without regard to the verb before them. Openers such as `sin(` and the stray `)` and `))`
// mostly leave brackets unbalanced, and `1e308` lies near the top of the range of a double.
const char* const words[] = {
    "fill",    "red",       "blue",     "justify",    "cc",     "tr",     "bl",       "name",
    "a",       "b",         "arrow",    "end",        "start",  "both",   "step",     "to",
    "=",       "+",         "-",        "*",          "/",      "(",      ")",        ",",
    "\"x\"",   "x$",        "y",        "1",          "0",      "-1",     "2.5",      "1e9",
    "-1e-9",   "0.0001",    "hei",      "color",      "lwidth", "lstyle", "dash",     "cap",
    "round",   "join",      "mitre",    "path",       "box",    "scale",  "clip",     "origin",
    "text",    "graph",     "key",      "table",      "marker", "font",   "rm",       "texcmr",
    "plsr",    "write",     "read",     "sin(",       "num$(",  "seg$(",  "len(",     "pos(",
    "cvtrgb(", "cvtcolor(", "cvtfont(", "cvtmarker(", "eof(",   "@",      "&",        "!",
    ";",       ".h",        ".v",       "->",         "<-",     "<->",    "nostroke", "add",
    "width",   "99999",     "1e308",    "))"};

// Taking the table by reference keeps its length in n, so entries can be added without updating a
// count.
template <size_t n>
const char* pick(std::mt19937& random, const char* const (&table)[n]) {
  // Both bounds are inclusive, hence n - 1: the 58 verbs give indices 0 to 57.
  return table[std::uniform_int_distribution<size_t>(0, n - 1)(random)];
}

// The generator comes by reference so that its state moves on; a copy would yield the same script
// every time.
std::string random_script(std::mt19937& random) {
  std::string script = "size 10 12\n";
  int lines = std::uniform_int_distribution<int>(1, 25)(random);
  for (int i = 0; i < lines; ++i) {
    script += pick(random, verbs);
    // Zero is allowed, so a verb can also stand alone on its line.
    int operands = std::uniform_int_distribution<int>(0, 8)(random);
    for (int j = 0; j < operands; ++j) script += std::string(" ") + pick(random, words);
    script += "\n";
  }
  return script;
}

TEST(RandomScripts, CompileAndRunWithoutCrashing) {
  // The fixed seed repeats the same scripts on each run with the same standard library; changing
  // either table changes them.
  std::mt19937 random(20261222);
  for (int i = 0; i < 40; ++i) {
    std::string script = random_script(random);
    // Without the n, end of input would take the default, Y, and abort with status 1.
    e2e_result r = run_vux({.args = {"fig"}, .files = {{"fig.vux", script}}, .stdin_text = "n"});
    ASSERT_EQ(r.status, 0) << script << r.err;
    // UBSan by default reports and carries on, so the exit status alone could miss its finding.
    ASSERT_EQ(r.err.find("runtime error"), std::string::npos) << script << r.err;
  }
}

}  // namespace

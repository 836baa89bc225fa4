// UTF-8 texts through the real binary: each character measures as the glyph
// it names reached another way, the PostScript shows the right glyphs by
// name, a character without one is reported once, a Latin-1 file draws as
// it always did, and Ghostscript draws the letters typed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"
#include "text/font_fixture.h"
#include "text/font_table.h"

namespace {

using values = std::vector<std::string>;

class Utf8Texts : public font_fixture {};

// Each UTF-8 character against the same glyph reached by its 8-bit code, by
// \accent or by the control word of the math vocabulary: the same ink width,
// height and depth.
TEST_F(Utf8Texts, EachCharacterMeasuresAsItsOtherForm) {
  struct case_t {
    const char* font;
    std::string text, other;
  };
  const case_t cases[] = {
      // PostScript fonts: the glyphs of the standard encoding, through the planes too.
      {"rm", "–", "\xb1"},
      {"rm", "—", "\xd0"},
      {"rm", "“", "\xaa"},
      {"rm", "”", "\xba"},
      {"rm", "„", "\xb9"},
      {"rm", "‘", "`"},
      {"rm", "’", "'"},
      {"rm", "•", "\xb7"},
      {"rm", "…", "\xbc"},
      {"rm", "‰", "\xbd"},
      {"rm", "ß", "\xfb"},
      {"rm", "Æ", "\xe1"},
      {"rm", "ø", "\xf9"},
      {"rm", "£", "\xa3"},
      {"rm", "¥", "\xa5"},
      {"rm", "§", "\xa7"},
      {"rm", "¶", "\xb6"},
      {"rm", "·", "\xb4"},
      {"rm", "Ł", "\xe8"},
      {"rm", "œ", "\xfa"},
      {"ss", "–", "\xb1"},
      {"ss", "ł", "\xf8"},
      {"pspr", "¿", "\xbf"},
      {"tt", "”", "\xba"},
      // The TeX layouts: accents over the base, and the layout's own letters.
      {"texcmr", "é", "\\accent{texcmr}{19}{e}"},
      {"texcmr", "Å", "\\accent{texcmr}{23}{A}"},
      {"texcmr", "ñ", "\\accent{texcmr}{126}{n}"},
      {"texcmr", "Ö", "\\accent{texcmr}{127}{O}"},
      {"texcmr", "č", "\\accent{texcmr}{20}{c}"},
      {"texcmr", "ç", "\\accent{texcmr}{24}{c}"},
      {"texcmb", "ő", "\\accent{texcmb}{125}{o}"},
      {"texcmr", "ß", "\\char{25}"},
      {"texcmr", "–", "--"},
      {"texcmr", "“", "``"},
      {"plsr", "é", "\\accent{texcmr}{19}{e}"},
      // Greek letters and math symbols in every font.
      {"rm", "α", "\\alpha"},
      {"rm", "Ω", "\\Omega"},
      {"rm", "≤", "\\le"},
      {"rm", "≠", "\\ne"},
      {"rm", "∑", "\\sum"},
      {"rm", "∞", "\\infty"},
      {"rm", "→", "\\rightarrow"},
      {"texcmr", "λ", "\\lambda"},
      {"texcmr", "±", "\\pm"},
      {"texcmr", "µ", "\\mu"},
      {"ss", "∂", "\\partial"},
  };
  std::string body = "set hei 0.8\n";
  for (const case_t& c : cases) {
    body += std::string("set font ") + c.font + "\n";
    for (const char* fn : {"twidth", "theight", "tdepth"})
      for (const std::string& t : {c.text, c.other})
        body += std::string("amove ") + fn + "(\"" + t + "\") 9\n";
  }
  e2e_result r = run_body(body);
  EXPECT_EQ(messages(r), "");
  values got = probes(r);
  ASSERT_EQ(got.size(), std::size(cases) * 6);
  for (size_t i = 0; i < std::size(cases); ++i)
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(got[i * 6 + 2 * k], got[i * 6 + 2 * k + 1])
          << cases[i].font << " " << cases[i].text << " " << k;
}

// Letters with accents that the standard encoding lacks measure as their AFM
// glyphs: ink width, height and depth of the plane glyph.
TEST_F(Utf8Texts, AccentedLettersMeasureAsTheirAfmGlyphs) {
  struct case_t {
    const char* font;
    std::string text;
    int plane;
    int code;
  };
  const case_t cases[] = {
      {"rm", "é", 1, 0xE9}, {"rm", "Å", 1, 0xC5},           {"rm", "°", 1, 0xB0},
      {"rm", "€", 1, 0x80}, {"rm", "™", 1, 0x83},           {"rmb", "ü", 1, 0xFC},
      {"ss", "ą", 2, 0x85}, {"psbl", "Ž", 2, 0x17D - 0x80}, {"pspi", "ğ", 2, 0x11F - 0x80},
  };
  std::string body;
  for (const case_t& c : cases) {
    body += std::string("set font ") + c.font + "\n";
    for (const char* fn : {"twidth", "theight", "tdepth"})
      body += std::string("amove ") + fn + "(\"" + c.text + "\") 9\n";
  }
  e2e_result r = run_body(body);
  EXPECT_EQ(messages(r), "");
  values got = probes(r);
  ASSERT_EQ(got.size(), std::size(cases) * 3);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const case_t& c = cases[i];
    double x1, y1, x2, y2;
    font_char_bbox(cvtfont(c.font), font_glyph(c.plane, c.code), x1, y1, x2, y2);
    ASSERT_GT(x2 - x1, 0) << c.text;
    EXPECT_NEAR(std::stod(got[i * 3]), x2 - x1, 1e-5) << c.text;
    EXPECT_NEAR(std::stod(got[i * 3 + 1]), y2, 1e-5) << c.text;
    EXPECT_NEAR(std::stod(got[i * 3 + 2]), y1, 1e-5) << c.text;
  }
}

// The glyph names of the encoding vector of a plane, as the page defines it.
std::map<int, std::string> plane_vector(const std::string& ps, const std::string& encoding) {
  std::map<int, std::string> names;
  size_t at = ps.find(encoding + " 128 [");
  if (at == std::string::npos) return names;
  size_t end = ps.find("] putinterval", at);
  std::string list = ps.substr(at, end - at);
  int code = 128;
  for (size_t slash = list.find(" /"); slash != std::string::npos;
       slash = list.find(" /", slash + 1)) {
    size_t stop = list.find_first_of(" \n", slash + 2);
    names[code++] = list.substr(slash + 2, stop - slash - 2);
  }
  return names;
}

// The PostScript shows each letter in the font's re-encoding that holds it,
// and the encoding names the letter's glyph at that code.
TEST_F(Utf8Texts, ThePostScriptShowsTheGlyphsByName) {
  e2e_result r = run_body("amove 1 5\ntext Łódź, €5 café\nset font ss\namove 1 3\ntext Ørsted\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find(" 1.000000 /Times-Roman-LatinExt f (\\301) s "), std::string::npos) << ps;
  EXPECT_NE(ps.find(" 1.000000 /Times-Roman-Latin1 f (\\363) s "), std::string::npos);
  EXPECT_NE(ps.find(" 1.000000 /Times-Roman-LatinExt f (\\372) s "), std::string::npos);
  EXPECT_NE(ps.find(" 1.000000 /Times-Roman-Latin1 f (\\351) s "), std::string::npos);
  EXPECT_NE(ps.find(" 1.000000 /Times-Roman-Latin1 f (\\200) s "), std::string::npos);
  EXPECT_NE(ps.find(" 1.000000 /Helvetica-Latin1 f (\\330) s "), std::string::npos);
  EXPECT_EQ(count_of(ps, "/Times-Roman-Latin1 VuxLatin1 /Times-Roman vuxrecode \n"), 1u);
  EXPECT_EQ(count_of(ps, "/Helvetica-Latin1 VuxLatin1 /Helvetica vuxrecode \n"), 1u);
  EXPECT_EQ(count_of(ps, "/VuxLatin1 StandardEncoding 256 array copy def"), 1u);
  std::map<int, std::string> latin1 = plane_vector(ps, "VuxLatin1");
  std::map<int, std::string> ext = plane_vector(ps, "VuxLatinExt");
  ASSERT_EQ(latin1.size(), 128u);
  ASSERT_EQ(ext.size(), 128u);
  EXPECT_EQ(latin1[0363], "oacute");
  EXPECT_EQ(latin1[0351], "eacute");
  EXPECT_EQ(latin1[0200], "Euro");
  EXPECT_EQ(latin1[0330], "Oslash");
  EXPECT_EQ(ext[0301], "Lslash");
  EXPECT_EQ(ext[0372], "zacute");
}

// A character that no font here can draw is reported once for its text,
// though the text is measured before it is drawn, and drawn as "?".
TEST_F(Utf8Texts, ACharacterNoFontHasIsReportedOnceAndDrawnAsAQuestionMark) {
  e2e_result r = run_body(
      "amove 1 5\nset just cc\ntext a☃b☃\namove twidth(\"a☃b\") 9\namove twidth(\"a?b\") 9\n"
      "set font texcmr\namove 1 3\ntext €\n");
  EXPECT_EQ(messages(r),
            "=== text a☃b☃\n4: No glyph for U+2603 in font RM, drawn as ? \n"
            "=== amove twidth(\"a☃b\") 9\n5: No glyph for U+2603 in font RM, drawn as ? \n"
            "=== text €\n9: No glyph for U+20AC in font TEXCMR, drawn as ? \n");
  EXPECT_EQ(r.status, 0);
  std::string ps = r.file("fig.ps");
  EXPECT_EQ(count_of(ps, "(\\77) s "), 2u);
  values got = probes(r);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], got[1]);
}

// A script written in Latin-1 holds bytes that are no UTF-8: they are the
// characters of the font's own encoding, shown as before; no re-encoded font
// is defined.
TEST_F(Utf8Texts, ALatin1FileDrawsAsItAlwaysDid) {
  e2e_result r = run_body("amove 1 5\ntext caf\xe9 \xc5ngstr\xf6m 25\xb0\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  EXPECT_EQ(ps.find("Latin"), std::string::npos);
  EXPECT_EQ(ps.find("vuxrecode"), std::string::npos);
  std::string shown;
  for (size_t at = ps.find(") s "); at != std::string::npos; at = ps.find(") s ", at + 1))
    shown += ps.substr(ps.rfind('(', at) + 1, at - ps.rfind('(', at) - 1) + " ";
  EXPECT_EQ(shown, "c a f \\351 \\305 n g s t r \\366 m 2 5 \\260 ");
  EXPECT_EQ(count_of(ps, " /Times-Roman f "), 1u);
}

// Ghostscript draws a UTF-8 figure without error, and the accents typed
// stand above their letters: an e with an acute reaches higher than an e,
// in a PostScript font, a TeX layout and a plotter font, in texts, graph
// titles, axis names and keys.
TEST_F(Utf8Texts, AFigureInUtf8RendersItsLetters) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  std::string script =
      "size 12 14\nset hei 1\nset just left\n"
      "amove 1 10\ntext e\namove 3 10\ntext é\n"
      "set font texcmr\namove 5 10\ntext e\namove 7 10\ntext é\n"
      "set font plsr\namove 9 10\ntext e\namove 11 10\ntext é\n"
      "set font rm\nset hei 0.4\namove 1 1\n"
      "begin graph\n size 10 7\n title \"Wärme λ(T) — Ångström\"\n"
      " xtitle \"T (°C)\"\n ytitle \"λ / µW\"\n data d.dat\n d1 line key \"Messung ≤ 5 µm\"\n"
      " xnames \"½\" \"1\" \"1½\" \"2\"\n xaxis min 0.5 max 2 dticks 0.5\nend graph\n";
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", script}, {"d.dat", "0.5 1\n1 2\n2 1.5\n"}},
                          .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  for (double x : {1.0, 5.0, 9.0}) {
    ink_box plain = ink_of(page, rgb::black, x - 0.2, x + 1.5, 9.5, 11.5);
    ink_box accented = ink_of(page, rgb::black, x + 1.8, x + 3.5, 9.5, 11.5);
    ASSERT_TRUE(plain.any) << x;
    ASSERT_TRUE(accented.any) << x;
    EXPECT_NEAR(accented.ymin, plain.ymin, 2 * cm_per_pixel) << x;
    EXPECT_GT(accented.ymax, plain.ymax + 0.15) << x;
  }
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("/Times-Roman-Latin1 f (\\344) s "), std::string::npos);  // the title's ä
  EXPECT_NE(ps.find("/Times-Roman-Latin1 f (\\260) s "), std::string::npos);  // the degree sign
  EXPECT_NE(ps.find("/Times-Roman-Latin1 f (\\275) s "), std::string::npos);  // one half
}

}  // namespace

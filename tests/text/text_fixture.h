// Text compiler tests: the committed fonts, the built-in tables without an
// "inittex.ini", Times at size 1, messages captured as of line 1.
#ifndef VUX_TESTS_TEXT_TEXT_FIXTURE_H
#define VUX_TESTS_TEXT_TEXT_FIXTURE_H

#include <string>
#include <vector>

#include "graphics/gstate.h"
#include "text/font_fixture.h"
#include "text/text_compile.h"
#include "text/text_engine.h"
#include "text/text_tables.h"

class text_fixture : public font_fixture {
 protected:
  static constexpr int times = 1;

  void SetUp() override {
    font_fixture::SetUp();
    graphics_reset();
    text_engine_reset();
    text_tables_reset();
    text_init();  // without an "inittex.ini": the built-in tables
    init_output = output();
    msg_reset();
    msg_line(1);
    text_engine.p_fnt = times;
    text_engine.p_hei = 1;
    text_engine.math_hei = 1;
  }
  void TearDown() override {
    text_tables_reset();
    text_engine_reset();
    graphics_reset();
    font_fixture::TearDown();
  }
  // Expands and compiles source as a text.
  static std::vector<int32_t> compile_pcode(const std::string& source) {
    std::string buffer;
    text_expand(source, buffer, text_expand_capacity);
    std::vector<int32_t> pcode;
    text_compile(buffer, pcode);
    return pcode;
  }

  std::string init_output;  // what text_init printed
};

#endif

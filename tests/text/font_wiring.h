// Pages drawn with the real font data: the committed font folder, and every
// hook installed as start-up installs it.
#ifndef VUX_TESTS_TEXT_FONT_WIRING_H
#define VUX_TESTS_TEXT_FONT_WIRING_H

#include <string>

#include "graphics/page_fixture.h"

// The folder holding the committed font/ and exe/ data, ending with "/".
inline const std::string data_dir = std::string(VUX_SOURCE_DIR) + "/data/";

// A page test whose characters and markers come from the committed fonts.
class font_page_test : public page_test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

#endif

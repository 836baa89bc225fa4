// Graph tests run on an open page in a fresh temporary folder that is also
// the working folder, so that data files are named as a script names them.
#ifndef VUX_TESTS_GRAPH_GRAPH_FIXTURE_H
#define VUX_TESTS_GRAPH_GRAPH_FIXTURE_H

#include <filesystem>
#include <string>

#include "graphics/page_fixture.h"
#include "harness/capture.h"

// printed without the "=== " echoes of the reported lines' sources.
std::string without_echo(const std::string& printed);

class graph_test : public page_test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the working folder.
  void write(const std::string& name, const std::string& text);
  // Starts a graph (graph_begin) on a 10 x 10 page at the current point.
  void begin();
  // Runs each line of lines as a line of the graph block (numbered from 1);
  // what was printed, without the echoes of the reported lines.
  std::string lines(const std::string& lines);

 private:
  std::filesystem::path previous_;
};

#endif

/*
 * Runs short scripts through run_vux and picks their results out of what the run leaves behind.
 * run_body gives the result that probes and messages search, the first in fig.ps and the second in
 * the printed output, while path_points works on PostScript text handed to it.
 */
#include "interpreter/script_probe.h"

#include <sstream>

e2e_result run_body(const std::string& body, const std::string& answer) {
  e2e_run run{.args = {"fig"}, .files = {{"fig.vux", "size 10 12\n" + body}}};
  if (answer.empty())
    run.stdin_closed = true;
  else
    run.stdin_text = answer;
  return run_vux(run);
}

std::vector<std::string> probes(const e2e_result& r) {
  std::vector<std::string> xs;
  std::string ps = r.file("fig.ps");
  const std::string tag = " 9 m \n";
  // In the line "1 9 m " the tag is found at the blank after the 1, and the text from the line
  // start up to there is the value "1".
  for (size_t at = ps.find(tag); at != std::string::npos; at = ps.find(tag, at + 1)) {
    size_t start = ps.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    xs.push_back(ps.substr(start, at - start));
  }
  return xs;
}

std::string messages(const e2e_result& r) {
  const std::string opening = "\n Writing output to file (fig.ps) \n";
  std::string out = r.out;
  size_t at = out.find(opening);
  if (at != std::string::npos) out.erase(at, opening.size());
  return out;
}

std::vector<std::pair<double, double>> path_points(const std::string& ps, const std::string& from) {
  std::vector<std::pair<double, double>> points;
  size_t at = ps.find(from);
  if (at == std::string::npos) return points;
  // Without a later "stroke" find gives npos, and the length stays so large that substr takes the
  // rest of the text.
  std::istringstream in(ps.substr(at + from.size(), ps.find("stroke", at) - at - from.size()));
  // The two words before "m" or "l" are its point; any other word starts afresh.
  std::string x, y, word;
  while (in >> word) {
    bool point = word == "m" || word == "l";
    if (point && !x.empty()) points.emplace_back(std::stod(x), std::stod(y));
    bool number = word.find_first_not_of("-.0123456789e") == std::string::npos;
    x = point || !number ? "" : y;
    y = point || !number ? "" : word;
  }
  return points;
}

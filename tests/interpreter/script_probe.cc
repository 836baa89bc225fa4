#include "interpreter/script_probe.h"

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

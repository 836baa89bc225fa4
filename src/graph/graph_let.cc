#include "graph/graph_let.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "graph/graph_commands.h"
#include "graph/graph_state.h"
#include "language/eval.h"
#include "language/pcode.h"
#include "language/polish.h"
#include "language/tokenizer.h"
#include "language/variables.h"

namespace {

// A LET line has a token table of its own.
constexpr int let_token_capacity = 200;
// Steps a range on a logarithmic X axis takes when the script asks for too few or too many.
constexpr double log_steps_min = 9, log_steps_max = 300, log_steps_default = 60;
// Points one LET makes at most: beyond this the arrays could not be had.
constexpr double max_let_points = 1e6;
// Highest dataset a D-variable names.
constexpr int max_let_dataset = 99;

// How far (b - a) / s may lie from a whole number, relative to it, and still
// count as whole: the rounding of decimal steps such as 0.1, and of b - a.
constexpr double whole_steps_tolerance = 1e-9;

struct let_range {
  bool given = false;  // FROM ... TO ... was written
  double a = 0, b = 0, s = 0;
  bool ends_on_b = false;  // a linear range whose steps reach b: b is its last point
};

// The compiled expression and its variables inside the LET's own local scope.
struct let_expression {
  std::vector<int32_t> words;
  std::vector<int> dataset_vars, dataset_numbers;  // D-variables and their datasets
  int x_var = -1;
};

// The dataset number of a D-variable name (D1 .. D99), 0 for any other name.
int dataset_of_name(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'D') return 0;
  int n = 0;
  for (char c : name.substr(1)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= max_let_dataset ? n : 0;
}

// X and the D-variables of text become locals before the compile, so that a
// global of the same name cannot stand in for them.
void declare_let_names(std::string_view text) {
  var_create("X");
  size_t i = 0;
  while (i < text.size()) {
    auto word_char = [&](size_t k) {
      unsigned char c = static_cast<unsigned char>(text[k]);
      return std::isalnum(c) || c == '_' || c == '$';
    };
    if (!word_char(i)) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && word_char(i)) ++i;
    std::string_view name = text.substr(start, i - start);
    if (dataset_of_name(name) && var_find(name).index < var_local_base) var_create(name);
  }
}

// Reads FROM a TO b [STEP s] from the tokens after the expression; false
// after the message when TO is missing.
bool read_range(const token_list& tokens, let_range& r) {
  for (int ct = 4; ct <= tokens.count; ++ct) {
    if (tokens[ct] != "FROM") continue;
    r.given = true;
    r.a = tok_expr(tokens, ct);
    const std::string& to = block_token(tokens, ct + 1);
    if (to != "TO") {
      msg_printf("Found token {%s} Wanted {%s} \n", to.c_str(), "TO");
      return false;
    }
    ++ct;
    r.b = tok_expr(tokens, ct);
    if (block_token(tokens, ct + 1) == "STEP") {
      ++ct;
      r.s = tok_expr(tokens, ct);
    } else {
      r.s = (r.b - r.a) / 100;
    }
    return true;
  }
  return true;
}

bool compile_expression(const std::string& text, let_expression& e) {
  int position = 0, type = item_type_number;
  var_local_begin();
  declare_let_names(text);
  polish(text, e.words, position, type);
  var_local_end();
  if (type == 0 || position == 0) return false;
  e.words.resize(static_cast<size_t>(position));
  var_dataset_locals(e.dataset_vars, e.dataset_numbers);
  e.x_var = var_find("X").index;
  return true;
}

double evaluate(const let_expression& e) {
  static std::string text;
  int at = 0, type = 0;
  double result = 0;
  eval(e.words.data(), at, result, text, type);
  return result;
}

// The points made, installed into the dataset at the end, so that a LET may
// read the dataset it replaces.
struct let_points {
  std::vector<double> x, y;
  std::vector<int16_t> miss;
  bool reported = false;  // a value that is not finite was reported

  // A value that is not finite (log(0), sqrt(-1) ...) is a missing point.
  void add(double px, double py) {
    bool missing = !std::isfinite(py);
    if (missing && !reported)
      msg_printf("LET gives no finite value at X = %g, taken as missing \n", px);
    reported = reported || missing;
    x.push_back(px);
    y.push_back(missing ? 0 : py);
    miss.push_back(missing ? 1 : 0);
    graph_range_update(px, py, missing);
  }
};

// The number of points a range makes on a linear X axis; false after a
// message when the range or its step makes none.
bool linear_count(let_range& r, int& m) {
  if (!std::isfinite(r.a) || !std::isfinite(r.b) || !std::isfinite(r.s) || r.b < r.a) {
    msg_printf("LET range FROM %g TO %g holds no points \n", r.a, r.b);
    return false;
  }
  if (r.a == r.b) {
    m = 1;
    return true;
  }
  if (r.s <= 0) {
    msg_printf("LET STEP %g does not lead from %g to %g \n", r.s, r.a, r.b);
    return false;
  }
  const double steps = (r.b - r.a) / r.s, whole = std::round(steps);
  r.ends_on_b = std::fabs(steps - whole) <= whole_steps_tolerance * std::fmax(1, whole);
  double count = (r.ends_on_b ? whole : std::floor(steps)) + 1;
  if (count > max_let_points) {
    msg_printf("Too many points in LET, %g wanted, at most %g \n", count, max_let_points);
    return false;
  }
  m = held_int(count);
  return true;
}

// The same on a logarithmic X axis, where the step is a number of steps;
// q is the factor from one x to the next.
bool log_count(let_range& r, int& m, double& q) {
  if (!std::isfinite(r.a) || !std::isfinite(r.b) || r.a <= 0 || r.b < r.a) {
    msg_printf("LET range FROM %g TO %g holds no points on a log axis \n", r.a, r.b);
    return false;
  }
  if (!(r.s >= log_steps_min && r.s <= log_steps_max)) {
    r.s = log_steps_default;
    msg_printf("Due to LOG xaxis stepsize is taken as number of steps (set to 60)\n");
  }
  m = held_int(std::floor(2 * r.s));
  q = 1 + (std::log10(r.b) - std::log10(r.a)) / (r.s / 3);
  return true;
}

void add_point(const let_expression& e, double x, let_points& out) {
  var_set(e.x_var, x);
  out.add(x, evaluate(e));
}

// Point i is a + i s, not a sum of steps, so that no rounding builds up.
void run_linear(const let_expression& e, const let_range& r, int m, let_points& out) {
  for (int i = 0; i < m; ++i) add_point(e, r.ends_on_b && i == m - 1 ? r.b : r.a + i * r.s, out);
}

void run_log(const let_expression& e, const let_range& r, int m, double q, let_points& out) {
  double x = r.a;
  while (x <= r.b && static_cast<int>(out.x.size()) < m) {
    add_point(e, x, out);
    if (x >= r.b) break;
    // The first x past the end is the end itself, the last point.
    x = x * q > r.b ? r.b : x * q;
  }
}

// The y value of dataset n at point i into variable var; the variable keeps
// its last value when the dataset has no such point.
void load_dataset_value(int var, int n, int i) {
  const dataset_rec* d = graph.datasets[n];
  if (!d || !d->yv || i >= d->np) {
    msg_printf("Dataset not defined {%d} \n", n);
    return;
  }
  var_set(var, d->yv[i]);
}

void run_datasets(const let_expression& e, const dataset_rec& lead, let_points& out) {
  for (int i = 0; i < lead.np; ++i) {
    var_set(e.x_var, lead.xv[i]);
    for (size_t k = 0; k < e.dataset_vars.size(); ++k)
      load_dataset_value(e.dataset_vars[k], e.dataset_numbers[k], i);
    double value = evaluate(e);
    if (lead.miss && lead.miss[i]) continue;
    out.add(lead.xv[i], value);
  }
}

void install(int n, const let_points& points) {
  dataset_rec* d = graph.datasets[n];
  int np = static_cast<int>(points.x.size());
  dataset_alloc_points(*d, np);
  std::copy(points.x.begin(), points.x.end(), d->xv);
  std::copy(points.y.begin(), points.y.end(), d->yv);
  std::copy(points.miss.begin(), points.miss.end(), d->miss);
  d->np = np;
}

// The target dataset, made when new; announces that its points are replaced.
void prepare_target(int n) {
  dataset_rec* d = dataset_get(n);
  if (d->np > 0) msg_printf("Over writing dataset %d \n", n);
}

// Makes the points of one LET inside its open local scope.
void let_points_of(int n, const std::string& text, const let_range& range) {
  let_expression e;
  if (!compile_expression(text, e)) return;
  let_points points;
  if (range.given) {
    let_range r = range;
    bool log = graph.graph_axis[axis_x].log;
    int m = 0;
    double q = 1;
    if (log ? !log_count(r, m, q) : !linear_count(r, m)) return;
    prepare_target(n);
    points.x.reserve(static_cast<size_t>(m));
    points.y.reserve(static_cast<size_t>(m));
    points.miss.reserve(static_cast<size_t>(m));
    if (log)
      run_log(e, r, m, q, points);
    else
      run_linear(e, r, m, points);
  } else {
    if (e.dataset_vars.empty()) {
      msg_printf("Expecting    FROM exp TO exp [ STEP exp] \n");
      msg_printf("or expression containing Dataset d1,d2 etc\n");
      msg_printf("But only got {%s}\n", text.c_str());
      return;
    }
    int lead_number = e.dataset_numbers[0];
    const dataset_rec* lead = graph.datasets[lead_number];
    if (!lead || !lead->xv) {
      msg_printf("Dataset not defined {%d} \n", lead_number);
      return;
    }
    prepare_target(n);
    run_datasets(e, *lead, points);
  }
  install(n, points);
}

}  // namespace

void let_eval(const char* text) {
  std::string line = text;
  token_list tokens(let_token_capacity, " ");
  token_mode_command();
  token_split(line, tokens);
  const std::string& equals = block_token(tokens, 3);
  if (equals != "=") {
    msg_printf("%s\n", text);
    msg_printf("Found {%s} When expecting {=} at token %d \n", equals.c_str(), 3);
    return;
  }
  int n = int_after_letter(block_token(tokens, 2));
  if (!dataset_number_valid(n)) return;
  let_range range;
  if (!read_range(tokens, range)) return;
  var_frame_push();
  let_points_of(n, block_token(tokens, 4), range);
  var_local_clear();
  var_frame_pop();
}

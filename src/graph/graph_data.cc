#include "graph/graph_data.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "base/upper_case.h"
#include "graph/graph_commands.h"
#include "graph/graph_state.h"
#include "graph/hooks.h"
#include "language/number_text.h"
#include "language/variables.h"
#include "platform/platform.h"
#include "platform/text_file.h"

namespace {

// Values of a line the readers make room for at first; a line with more
// makes the list grow, once, to its size.
constexpr int data_values_capacity = 200;
// A DATA list token is read up to this many characters.
constexpr size_t data_token_max = 29;

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What the readers remember between files, within one graph: a file that
// every drawing pass streams again is reported once.
struct data_io_state {
  std::string non_finite_file;           // the file last reported for a value that is not finite
  std::vector<std::string> empty_files;  // BIGFILEs reported as holding no data
};

data_io_state graph_data_io;

bool data_missing(std::string_view value) { return value == "*" || value == "-" || value == "."; }

// A file without a single value: the axes would be made up, the datasets empty.
void report_no_data(const std::string& file) {
  msg_printf("Data file {%s} holds no data \n", file.c_str());
}

// ---- DATA ----

struct data_slot {
  int dn = 0;  // dataset number; refused_slot when its number was already reported
  int xc = 1, yc = 2;
};

constexpr int refused_slot = -1;

// The column mapping of one DATA line (slots 1..count).
struct data_mapping {
  data_slot slots[max_data_slots + 1];
  int count = 0;
  int highest = 0;          // the highest column named
  bool all_values = false;  // one dataset takes every value
  int all_values_dn = 0;
  bool full_reported = false;

  // The next slot, or null (reported once) when the line names too many.
  data_slot* add() {
    if (count < max_data_slots) return &slots[++count];
    if (!full_reported)
      msg_printf("Too many datasets in one DATA line, at most %d \n", max_data_slots);
    full_reported = true;
    return nullptr;
  }
};

void default_slots(data_mapping& m) {
  for (int k = 1; k <= max_data_slots; ++k) m.slots[k] = {dataset_free_number(k), 1, k + 1};
}

// Splits "Dn=Ca,Cb" into its three pieces; absent pieces are empty.
void mapping_pieces(std::string_view token, std::string& dn, std::string& ca, std::string& cb) {
  token = token.substr(0, data_token_max);
  size_t equals = token.find('=');
  dn = std::string(token.substr(0, equals));
  std::string_view rest =
      equals == std::string_view::npos ? std::string_view() : token.substr(equals + 1);
  size_t comma = rest.find(',');
  ca = std::string(rest.substr(0, comma));
  rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  cb = std::string(rest.substr(0, rest.find(',')));
}

// The explicit form; false when the line is to be abandoned.
bool explicit_mapping(const token_list& t, data_mapping& m) {
  for (int ct = 3; ct <= t.count; ++ct) {
    const std::string& token = block_token(t, ct);
    if (token.empty() || token == " ") continue;
    if (token[0] != 'D') {
      msg_printf("Expecting Dn=Ca,Cb   (no spaces) {%s}\n", token.c_str());
      continue;
    }
    data_slot* slot = m.add();
    if (!slot) continue;
    std::string dn, ca, cb;
    mapping_pieces(token, dn, ca, cb);
    slot->dn = int_after_letter(dn);
    if (slot->dn == 0) {
      msg_printf("Expecting Dn=Ca,Cb (no spaces) {%s}\n", token.c_str());
      slot->dn = refused_slot;
    }
    slot->xc = int_after_letter(ca);
    if (!cb.empty() && cb[0] == '*') {
      // Every value goes to one dataset: it must be one that exists.
      if (slot->dn == refused_slot || !dataset_number_valid(slot->dn)) return false;
      m.all_values = true;
      m.all_values_dn = slot->dn;
      continue;
    }
    slot->yc = int_after_letter(cb);
    // Columns count from 1.
    if (cb.empty() || slot->xc < 1 || slot->yc < 1) {
      msg_printf("Expecting Dn=Ca,Cb   (no spaces) {%s}\n", token.c_str());
      return false;
    }
    m.highest = std::max({m.highest, slot->xc, slot->yc});
  }
  return true;
}

void simple_mapping(const token_list& t, data_mapping& m) {
  for (int ct = 3; ct <= t.count; ++ct) {
    const std::string& token = block_token(t, ct);
    if (token == " ") continue;
    if (token.empty() || token[0] != 'D') {
      msg_printf("Warning, found {%s}, expecting   data a.dat d1 d2 d3 \n", token.c_str());
      continue;
    }
    data_slot* slot = m.add();
    if (!slot) continue;
    *slot = {int_after_letter(token), 1, m.count + 1};
  }
  if (m.highest == 0 && m.count >= 1) m.highest = m.count + 1;
}

bool has_equals(const token_list& t) {
  for (int ct = 1; ct <= t.count; ++ct)
    if (t[ct].find('=') != std::string::npos) return true;
  return false;
}

// The number of a data value; false when it is or gives no finite number.
inline bool finite_value(std::string_view text, double& v) {
  std::string_view word = text;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  auto starts = [&word](std::string_view upper) {
    if (word.size() < upper.size()) return false;
    for (size_t i = 0; i < upper.size(); ++i)
      if (upper_char(word[i]) != upper[i]) return false;
    return true;
  };
  // The standard conversion reads these as infinity and not-a-number.
  if (!word.empty() && (word[0] | 0x20) == 'i' && starts("INF")) return false;
  if (!word.empty() && (word[0] | 0x20) == 'n' && starts("NAN")) return false;
  v = number_prefix(text);
  return std::isfinite(v);
}

// Reported once per file; the value is shown upper-cased, as the data
// splitter gives it.
[[gnu::noinline]] void report_not_finite(std::string_view value, const std::string& file) {
  if (graph_data_io.non_finite_file != file) {
    std::string shown = upper_case(value);
    msg_printf("Value {%s} in {%s} is not a finite number, taken as missing \n", shown.c_str(),
               file.c_str());
  }
  graph_data_io.non_finite_file = file;
}

// The number of a value; false, reported, when it is not finite.
inline bool finite_or_reported(std::string_view value, const std::string& file, double& v) {
  if (finite_value(value, v)) return true;
  report_not_finite(value, file);
  return false;
}

// The values of a DATA file in reading order, 1-based; a missing value is
// kept as a NaN, which no value read is. They lie in pieces taken from the
// system as the file is read, so growing copies nothing, and the pieces the
// datasets have taken in go back at once, so that the file's values and its
// datasets are not held twice.
class data_store {
 public:
  data_store() = default;
  ~data_store() {
    for (double* piece : pieces_) platform_pages_give_back(piece, piece_bytes);
  }
  data_store(const data_store&) = delete;
  data_store& operator=(const data_store&) = delete;

  long long size() const { return size_; }
  // False when the system has no memory for another piece.
  bool push(double v) {
    size_t piece = static_cast<size_t>(size_ / piece_values);
    if (piece == pieces_.size()) {
      auto* values = static_cast<double*>(platform_pages_take(piece_bytes));
      if (!values) return false;
      pieces_.push_back(values);
    }
    pieces_[piece][size_ % piece_values] = v;
    ++size_;
    return true;
  }
  // Value i, 1 to size(), of a piece not given back.
  double at(long long i) const {
    return pieces_[static_cast<size_t>((i - 1) / piece_values)][(i - 1) % piece_values];
  }
  // Gives back every piece whose values all lie before value i.
  void release_before(long long i) {
    for (; released_ < pieces_.size() && static_cast<long long>(released_ + 1) * piece_values < i;
         ++released_) {
      platform_pages_give_back(pieces_[released_], piece_bytes);
      pieces_[released_] = nullptr;
    }
  }

 private:
  static constexpr long long piece_values = 1 << 17;  // a MiB
  static constexpr size_t piece_bytes = piece_values * sizeof(double);
  std::vector<double*> pieces_;
  size_t released_ = 0;  // pieces before this one are given back
  long long size_ = 0;
};

constexpr double missing_value = std::numeric_limits<double>::quiet_NaN();
// Values one DATA file may hold: every count stays an int.
constexpr long long data_max_values = INT_MAX / 2;

// The values of a file in reading order.
struct data_read {
  int n = 0;       // values stored
  int d = 0;       // values of the first line that had any
  int last_c = 0;  // values of the last line read
};

// Reads every line of file into the store; reports ragged lines.
void read_values(text_reader& file, const std::string& name, data_mapping& m, data_read& r,
                 data_store& store) {
  std::string line;
  while (file.read_line(line)) {
    if (!line.empty() && line[0] == '"') continue;
    // A line holds at most one value every two characters.
    bool room = r.n + static_cast<long long>(line.size() + 1) / 2 <= data_max_values;
    const char* p = line.data();
    const char* const end = p + line.size();
    std::string_view piece;
    int c = 0;
    while (room && token_data_next(p, end, piece)) {
      double v = 0;
      bool missing = data_missing(piece) || !finite_or_reported(piece, name, v);
      room = store.push(missing ? missing_value : v);
      ++c;
    }
    if (!room) {
      msg_printf("Too many points in {%s}, reduce points, split file or use VAX KVUX \n",
                 name.c_str());
      return;
    }
    r.n += c;
    if (r.d == 0) r.d = c;
    if (c >= 1 && c != r.d && !m.all_values)
      msg_printf("MUST FIX *** Inconsistent columns in {%s} %d %d \n", name.c_str(), c, r.d);
    if (m.count == 0 && c >= 2) {
      m.count = std::min(c - 1, max_data_slots);
      if (c - 1 > max_data_slots)
        msg_printf("Too many datasets in one DATA line, at most %d \n", max_data_slots);
    }
    r.last_c = c;
  }
}

// Value i of the store; a missing value, and a position outside what was
// read, give 0 and missing.
void stored_value(const data_store& store, long long i, double& v, bool& missing) {
  v = i >= 1 && i <= store.size() ? store.at(i) : missing_value;
  missing = std::isnan(v);
  if (missing) v = 0;
}

// Datasets take in a store's values this many at a time before the pieces
// they are done with go back.
constexpr int rows_between_releases = 4096;

void fill_all_values(int dn, const data_read& r, data_store& store) {
  dataset_rec& d = *dataset_get(dn);
  dataset_alloc_points(d, r.n);
  for (int i = 1; i <= r.n; ++i) {
    double y;
    bool missing;
    stored_value(store, i, y, missing);
    d.xv[i - 1] = i;
    d.yv[i - 1] = y;
    d.miss[i - 1] = missing ? 1 : 0;
    graph_range_update(i, y, missing);
    if (i % rows_between_releases == 0) store.release_before(i + 1);
  }
  d.np = r.n;
}

// Fills the slot's dataset from the store; the last slot of the file gives
// the store's pieces back as it goes (a row reads no value before its own).
void fill_slot(const data_slot& slot, const data_read& r, int np, data_store& store, bool last) {
  dataset_rec& d = *dataset_get(slot.dn);
  dataset_alloc_points(d, np);
  bool debug = settings.debug_flags & debug_device;
  for (int row = 1; row <= np; ++row) {
    long long base = static_cast<long long>(row - 1) * r.d;
    if (last && row % rows_between_releases == 0) store.release_before(base + 1);
    double x, y;
    bool xmiss, ymiss;
    stored_value(store, base + slot.xc, x, xmiss);
    stored_value(store, base + slot.yc, y, ymiss);
    bool missing = xmiss || ymiss;
    d.xv[row - 1] = x;
    d.yv[row - 1] = y;
    d.miss[row - 1] = missing ? 1 : 0;
    graph_range_update(x, y, missing);
    if (debug) msg_printf("(xym    %f %f %d \n", x, y, missing ? 1 : 0);
  }
  d.np = np;
}

// ---- BIGFILE ----

struct bigfile_reader {
  text_reader file;
  bool open = false;
  int xcol = 1, ycol = 2;
  bool all_values = false;
  int counter = 0;  // points read
  int column = 0;   // all-values mode: value of the saved line last given
  bool aborted = false;
  bool had_values = false;  // a line of the file held values
  token_list values{data_values_capacity, " "};
  std::string line;
  std::string name;  // the file, for messages
};

bigfile_reader bigfile;

// Reads lines until one has values; false at the end of the file, which is
// reported when no line of it had any.
bool bigfile_line() {
  while (bigfile.file.read_line(bigfile.line)) {
    token_data_split(bigfile.line, bigfile.values);
    if (bigfile.values.count > 0) {
      bigfile.had_values = true;
      return true;
    }
  }
  bigfile.values.count = 0;
  std::vector<std::string>& reported = graph_data_io.empty_files;
  if (!bigfile.had_values &&
      std::find(reported.begin(), reported.end(), bigfile.name) == reported.end()) {
    report_no_data(bigfile.name);
    reported.push_back(bigfile.name);
  }
  return false;
}

bool bigfile_missing(const std::string& value) { return !value.empty() && value[0] == '*'; }

void bigfile_abort_test(bool& missing) {
  if (!bigfile.aborted && bigfile.counter % bigfile_abort_interval == 1)
    bigfile.aborted = graph_hooks.user_abort() != 0;
  if (bigfile.aborted) missing = true;
}

bool bigfile_next_value(double& x, double& y, bool& missing) {
  if (bigfile.column >= bigfile.values.count) {
    if (!bigfile_line()) return false;
    bigfile.column = 0;
  }
  const std::string& value = bigfile.values[++bigfile.column];
  x = ++bigfile.counter;
  missing = bigfile_missing(value) || !finite_or_reported(value, bigfile.name, y);
  if (missing) y = 0;
  return true;
}

bool bigfile_next_point(double& x, double& y, bool& missing) {
  int need = std::max(bigfile.xcol, bigfile.ycol);
  do {
    if (!bigfile_line()) return false;
  } while (bigfile.values.count < need);
  const std::string& xs = bigfile.values[bigfile.xcol == 0 ? bigfile.ycol : bigfile.xcol];
  const std::string& ys = bigfile.values[bigfile.ycol];
  // Every row counts, so that x = 0 columns give each row its own number.
  ++bigfile.counter;
  missing = bigfile_missing(xs) || bigfile_missing(ys);
  x = bigfile.counter;
  if (!missing && bigfile.xcol != 0) missing = !finite_or_reported(xs, bigfile.name, x);
  if (!missing) missing = !finite_or_reported(ys, bigfile.name, y);
  if (missing) x = y = 0;
  return true;
}

// A last "$" makes the text the name of a string variable.
std::string dollar_substitution(const std::string& text) {
  if (!text.empty() && text.back() == '$') return string_variable_or(text);
  return text;
}

}  // namespace

double data_value(std::string_view text) { return number_prefix(text); }

bool data_finite_value(std::string_view text, double& v) { return finite_value(text, v); }

std::string string_variable_or(const std::string& name) {
  var_ref v = var_find(name);
  if (v.index < 0 || v.type != var_type_string) return name;
  std::string value;
  var_get_str(v.index, value);
  return value;
}

void graph_data(const token_list& tokens) {
  data_mapping m;
  default_slots(m);
  if (has_equals(tokens)) {
    if (!explicit_mapping(tokens, m)) return;
  } else {
    simple_mapping(tokens, m);
  }
  if (m.all_values) m.highest = 0;

  std::string name = block_token(tokens, 2);
  if (name.find('$') != std::string::npos) name = string_variable_or(name);
  name = lower_case(name);
  text_reader file;
  if (!file.open(name)) {
    msg_printf("Unable to open data file {%s} \n", name.c_str());
    msg_reason(file.error());
    return;
  }
  data_read r;
  data_store store;
  read_values(file, name, m, r, store);
  file.close();
  if (r.n == 0) report_no_data(name);
  if (m.highest >= 1 && r.d < m.highest)
    msg_printf("Warning, expecting %d columns in data file {%s} found %d \n", m.highest,
               name.c_str(), r.last_c);

  if (m.all_values) {
    fill_all_values(m.all_values_dn, r, store);
    return;
  }
  int np = r.d >= 1 ? r.n / r.d : 0;
  // The last slot that is filled gives the store back as it goes.
  int last = 0;
  for (int k = 1; k <= m.count; ++k)
    if (m.slots[k].dn >= 1 && m.slots[k].dn <= max_datasets) last = k;
  for (int k = 1; k <= m.count; ++k) {
    const data_slot& slot = m.slots[k];
    if (slot.dn == refused_slot || !dataset_number_valid(slot.dn)) continue;
    fill_slot(slot, r, np, store, k == last);
  }
}

bool bigfile_open(const std::string& spec) {
  bigfile_close();
  std::string text = dollar_substitution(spec);
  bigfile.xcol = 1;
  bigfile.ycol = 2;
  bigfile.all_values = false;
  bigfile.counter = 0;
  bigfile.column = 0;
  bigfile.aborted = false;
  bigfile.had_values = false;
  bigfile.values.count = 0;
  std::string name = text;
  size_t first = text.find(',');
  if (first != std::string::npos) {
    bigfile.xcol = leading_int(std::string_view(text).substr(first + 1));
    size_t second = text.find(',', first + 1);
    if (second != std::string::npos) {
      if (second + 1 < text.size() && text[second + 1] == '*')
        bigfile.all_values = true;
      else
        bigfile.ycol = leading_int(std::string_view(text).substr(second + 1));
      name = text.substr(0, first);
    }
  }
  // Columns count from 1 (x may be 0: the point's number); others name no value.
  if (!bigfile.all_values && (bigfile.ycol < 1 || bigfile.xcol < 0)) {
    msg_printf("Expecting \"file.name,xcoloumn,ycolumn\" found [%s] \n", text.c_str());
    return false;
  }
  name = lower_case(dollar_substitution(name));
  if (!bigfile.file.open(name)) {
    msg_printf("Unable to open data file {%s} \n", name.c_str());
    msg_reason(bigfile.file.error());
    return false;
  }
  bigfile.name = name;
  bigfile.open = true;
  return true;
}

bool bigfile_next(double& x, double& y, bool& missing) {
  if (!bigfile.open) return false;
  bool got =
      bigfile.all_values ? bigfile_next_value(x, y, missing) : bigfile_next_point(x, y, missing);
  if (got) bigfile_abort_test(missing);
  return got;
}

void bigfile_close() {
  bigfile.file.close();
  bigfile.open = false;
}

bool bigfile_is_open() { return bigfile.open; }

void graph_data_begin() { graph_data_io = data_io_state{}; }

void graph_data_reset() {
  bigfile_close();
  bigfile.xcol = 1;
  bigfile.ycol = 2;
  bigfile.all_values = false;
  bigfile.counter = bigfile.column = 0;
  bigfile.aborted = false;
  bigfile.had_values = false;
  bigfile.values.count = 0;
  bigfile.line.clear();
  bigfile.name.clear();
  graph_data_io = data_io_state{};
}

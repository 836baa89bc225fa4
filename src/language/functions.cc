#include "language/functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <deque>
#include <string>

#include "base/carried.h"
#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/upper_case.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/marker_table.h"
#include "language/number_text.h"
#include "language/pass.h"

const builtin_function& function_find(std::string_view name) {
  const builtin_function* first = std::begin(builtin_functions);
  const builtin_function* last = std::end(builtin_functions);
  const builtin_function* at = std::lower_bound(
      first, last, name, [](const builtin_function& f, std::string_view n) { return f.name < n; });
  return at != last && at->name == name ? *at : *first;
}

std::string_view function_name(int code) {
  for (const builtin_function& f : builtin_functions)
    if (f.code == code) return f.name;
  return {};
}

namespace {

// The texts handed to hooks that may evaluate again: one per nesting level,
// so that an inner call cannot overwrite the text an outer hook still reads.
// Each keeps its room from call to call; a deque keeps them in place while
// inner levels add theirs.
struct hook_text_pool {
  std::deque<std::string> texts;
  int depth = 0;

  void reset() {
    texts.clear();
    depth = 0;
  }
};

hook_text_pool hook_texts;

// Where RND's sequence starts, and where it has got to.
constexpr uint64_t random_seed = 0x5eed;
uint64_t random_state = random_seed;

// The scratch text of the current level while a hook runs.
class hook_text {
 public:
  hook_text() {
    if (hook_texts.depth == static_cast<int>(hook_texts.texts.size()))
      hook_texts.texts.emplace_back();
    text_ = &hook_texts.texts[static_cast<size_t>(hook_texts.depth++)];
  }
  ~hook_text() { --hook_texts.depth; }
  hook_text(const hook_text&) = delete;
  hook_text& operator=(const hook_text&) = delete;

  std::string& text() { return *text_; }

 private:
  std::string* text_;
};

// A colour component: the floor of fraction x 255, the fraction held to 0 to 1
// so that a value just outside the range is the nearest end, not wrapped round.
uint32_t component(double fraction) {
  if (!(fraction > 0)) return 0;
  if (fraction >= 1) return 255;
  return static_cast<uint32_t>(std::floor(fraction * 255));
}

int32_t solid_colour(double r, double g, double b) {
  return static_cast<int32_t>((1u << 24) | (component(r) << 16) | (component(g) << 8) |
                              component(b));
}

// The C library's date text: "Www Mmm dd hh:mm:ss yyyy\n".
std::string_view date_text() {
  std::time_t now = std::time(nullptr);
  const char* text = std::ctime(&now);
  return text ? std::string_view(text) : std::string_view();
}

// The top number and string slots.
double& top_number(eval_stack& st) { return st.numbers[static_cast<size_t>(st.sp)]; }
std::string& top_text(eval_stack& st) { return st.strings[static_cast<size_t>(st.sp)]; }
double& number_at(eval_stack& st, int above) {
  return st.numbers[static_cast<size_t>(st.sp + above)];
}

// Pushes an empty text for the function to fill in place.
std::string& push_empty_text(eval_stack& st) {
  st.push_number(0);
  return top_text(st);
}

// DATE$: the date text without its clock time and line end.
void push_date(eval_stack& st) {
  std::string_view d = date_text();
  std::string& t = push_empty_text(st);
  t.assign(d.substr(0, std::min<size_t>(11, d.size())));
  if (d.size() > 20) t.append(d.substr(20, 4));
}

// TIME$: the clock time and the blank after it.
void push_time(eval_stack& st) {
  std::string_view d = date_text();
  push_empty_text(st).assign(d.size() > 11 ? d.substr(11, 9) : std::string_view());
}

void push_device_type(eval_stack& st) {
  hook_text t;
  t.text().clear();
  language_hooks.device_type(t.text());
  push_empty_text(st).assign(t.text());
}

// NUM$, NUM1$: the top number as text.
void number_text(eval_stack& st, bool blank) {
  std::string& t = top_text(st);
  t.clear();
  append_g(top_number(st), t, blank);
}

void chr(eval_stack& st) {
  char c = static_cast<char>(checked_int(top_number(st), "CHR$ code", 0, 255));
  top_text(st).assign(c ? 1 : 0, c);
}

void left(eval_stack& st) {
  --st.sp;
  int count = std::max(checked_int(number_at(st, 1), "LEFT$ count"), 0);
  std::string& s = top_text(st);
  if (static_cast<size_t>(count) < s.size()) s.resize(static_cast<size_t>(count));
}

void right(eval_stack& st) {
  --st.sp;
  int from = std::max(checked_int(number_at(st, 1), "RIGHT$ position"), 1);
  std::string& s = top_text(st);
  if (static_cast<size_t>(from) - 1 >= s.size())
    s.clear();
  else
    s.erase(0, static_cast<size_t>(from) - 1);
}

void seg(eval_stack& st) {
  st.sp -= 2;
  int a = std::max(checked_int(number_at(st, 1), "SEG$ position"), 1);
  int b = checked_int(number_at(st, 2), "SEG$ position");
  std::string& s = top_text(st);
  if (b > static_cast<int>(s.size())) b = static_cast<int>(s.size());
  if (b < a) {
    s.clear();
  } else {
    // Cut in place: the slot keeps its room.
    s.resize(static_cast<size_t>(b));
    s.erase(0, static_cast<size_t>(a) - 1);
  }
}

void pos(eval_stack& st) {
  st.sp -= 2;
  int from = std::max(checked_int(number_at(st, 2), "POS position"), 1);
  const std::string& s = top_text(st);
  const std::string& wanted = st.strings[static_cast<size_t>(st.sp + 1)];
  size_t start = static_cast<size_t>(from) - 1;
  size_t at = start <= s.size() ? s.find(wanted, start) : std::string::npos;
  top_number(st) = at == std::string::npos ? 0 : static_cast<double>(at + 1);
}

void cvtcolor_of_top(eval_stack& st) {
  hook_text name;
  upper_case_into(top_text(st), name.text());
  if (name.text().find('$') != std::string::npos) {
    msg_printf("Error in color name {%s} \n", name.text().c_str());
    return;
  }
  int32_t colour = cvtcolor(name.text());
  top_number(st) = carried(colour);
}

void cvtmarker_of_top(eval_stack& st) {
  hook_text name;
  upper_case_into(top_text(st), name.text());
  int32_t marker = cvtmarker(name.text());
  top_number(st) = carried(marker);
}

// The font number as an ordinary number: it is written, stored and compared as
// one, and a font name that is an expression evaluates to it.
void cvtfont_of_top(eval_stack& st) {
  hook_text name;
  upper_case_into(top_text(st), name.text());
  top_number(st) = language_hooks.cvtfont(name.text());
}

// TWIDTH, THEIGHT, TDEPTH: one side of the measured box of the top text.
void measure_top(int32_t item, eval_stack& st) {
  hook_text t;
  t.text().assign(top_text(st));
  text_box box = language_hooks.text_measure(t.text());
  top_number(st) = item == fn_word(fn_twidth)    ? box.xmax - box.xmin
                   : item == fn_word(fn_theight) ? box.ymax
                                                 : box.ymin;
}

// VAL: the number a text starts with, after blanks; 0 when it starts with none.
double leading_number(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  return start == std::string_view::npos ? 0 : number_prefix(text.substr(start));
}

// RND: the next of a sequence of fractions from 0 up to 1 (splitmix64), the
// same sequence in every run, so that a figure drawn with it can be drawn
// again.
double next_random() {
  uint64_t z = random_state += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// XEND, YEND, XPOS, YPOS: one coordinate of a point a hook gives.
void push_coordinate(eval_stack& st, void (*point)(double&, double&), bool want_x) {
  double x = 0, y = 0;
  point(x, y);
  st.push_number(want_x ? x : y);
}

}  // namespace

void append_g(double x, std::string& out, bool blank) {
  char buffer[40];
  std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer - 1, x, std::chars_format::general, 6);
  if (blank) *r.ptr++ = ' ';
  out.append(buffer, r.ptr);
}

rare_result eval_rare_function(int32_t item, eval_stack& st, int& type) {
  switch (item) {
    case fn_word(fn_date):
      push_date(st);
      type = 2;
      break;
    case fn_word(fn_time):
      push_time(st);
      type = 2;
      break;
    case fn_word(fn_device):
      push_device_type(st);
      type = 2;
      break;
    case fn_word(fn_chr):
      chr(st);
      type = 2;
      break;
    case fn_word(fn_left):
      if (st.sp < 1) return rare_result::underflow;
      left(st);
      type = 2;
      break;
    case fn_word(fn_right):
      if (st.sp < 1) return rare_result::underflow;
      right(st);
      type = 2;
      break;
    case fn_word(fn_seg):
      if (st.sp < 2) return rare_result::underflow;
      seg(st);
      type = 2;
      break;
    case fn_word(fn_len):
      top_number(st) = static_cast<double>(top_text(st).size());
      type = 1;
      break;
    case fn_word(fn_val):
      top_number(st) = leading_number(top_text(st));
      type = 1;
      break;
    case fn_word(fn_rnd):
      top_number(st) = next_random() * top_number(st);
      type = 1;
      break;
    case fn_word(fn_pos):
      if (st.sp < 2) return rare_result::underflow;
      pos(st);
      type = 1;
      break;
    case fn_word(fn_num):
      number_text(st, true);
      type = 2;
      break;
    case fn_word(fn_num1):
      number_text(st, false);
      type = 2;
      break;
    case fn_word(fn_cvtgrey): {
      double x = top_number(st);
      top_number(st) = carried(solid_colour(x, x, x));
      break;
    }
    case fn_word(fn_cvtrgb):
      if (st.sp < 2) return rare_result::underflow;
      st.sp -= 2;
      top_number(st) = carried(solid_colour(top_number(st), number_at(st, 1), number_at(st, 2)));
      break;
    case fn_word(fn_cvtint):
      top_number(st) = carried(checked_int(std::floor(top_number(st)), "CVTINT"));
      type = 1;
      break;
    case fn_word(fn_cvtcolor):
      cvtcolor_of_top(st);
      type = 1;
      break;
    case fn_word(fn_cvtmarker):
      cvtmarker_of_top(st);
      type = 1;
      break;
    case fn_word(fn_cvtfont):
      cvtfont_of_top(st);
      type = 1;
      break;
    case fn_word(fn_eof): {
      int flag = language_hooks.channel_eof(checked_int(top_number(st), "Channel number"));
      top_number(st) = flag;
      break;
    }
    case fn_word(fn_twidth):
    case fn_word(fn_theight):
    case fn_word(fn_tdepth):
      measure_top(item, st);
      type = 1;
      break;
    case fn_word(fn_xend):
      push_coordinate(st, language_hooks.text_end, true);
      type = 1;
      break;
    case fn_word(fn_yend):
      push_coordinate(st, language_hooks.text_end, false);
      type = 1;
      break;
    case fn_word(fn_xpos):
      push_coordinate(st, language_hooks.get_xy, true);
      type = 1;
      break;
    case fn_word(fn_ypos):
      push_coordinate(st, language_hooks.get_xy, false);
      type = 1;
      break;
    case fn_word(fn_xg):
      top_number(st) = language_hooks.graph_x(top_number(st));
      type = 1;
      break;
    case fn_word(fn_yg):
      top_number(st) = language_hooks.graph_y(top_number(st));
      type = 1;
      break;
    default: return rare_result::unknown;
  }
  return rare_result::done;
}

void rare_functions_reset() {
  hook_texts.reset();
  random_state = random_seed;
}

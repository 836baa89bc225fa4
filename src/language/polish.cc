#include "language/polish.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "language/expr_items.h"
#include "language/functions.h"
#include "language/subroutines.h"
#include "language/tokenizer.h"
#include "language/variables.h"

namespace {

// Priorities: binary operators 1 to 4, prefix operators 10; every open
// bracket adds 100.
constexpr int prefix_priority = 10;
constexpr int bracket_priority = 100;

struct binop {
  std::string_view token;
  int op;
  int priority;
};
// "<=", ">=" and "<>" arrive as two tokens and are joined in binary_operator.
constexpr binop binops[] = {
    {"+", 1, 2},   {"-", 2, 2},  {"*", 3, 3},  {"/", 4, 3},      {"^", 5, 4},
    {"=", 6, 1},   {"<", 7, 1},  {"<=", 8, 1}, {">", 9, 1},      {">=", 10, 1},
    {"<>", 11, 1}, {"&", 12, 1}, {"|", 13, 1}, {".AND.", 12, 1}, {".OR.", 13, 1},
};

constexpr const char* type_names[] = {"Nothing", "Number", "String"};

struct pending_op {
  int32_t word;
  int priority;
};

// The compiler's token list, program-wide so that the nested compiles of
// function arguments go on along the same tokens. Entries past count read
// as empty texts. Where the text had blanks between two tokens the list
// holds one blank token: a blank ends an expression.
struct polish_state {
  token_list split{polish_max_tokens + 2, ""};  // one entry more than the limit shows an overflow
  std::vector<std::string> tokens = std::vector<std::string>(1);
  int count = 0;
  int cur = 1;
  // One argument area per nesting level; a deque keeps the outer levels' areas in place.
  std::deque<std::vector<int32_t>> scratch;
};

polish_state ps;

bool debugging() { return (settings.debug_flags & debug_polish) != 0; }

const std::string& token(int i) {
  static const std::string empty;
  return i >= 1 && i <= ps.count ? ps.tokens[static_cast<size_t>(i)] : empty;
}

void put(std::vector<int32_t>& out, int& pos, int32_t word) {
  if (pos >= static_cast<int>(out.size())) out.resize(static_cast<size_t>(pos) + 1);
  out[static_cast<size_t>(pos++)] = word;
}

void put_number(std::vector<int32_t>& out, int& pos, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  put(out, pos, expr_number);
  put(out, pos, static_cast<int32_t>(static_cast<uint32_t>(bits)));
  put(out, pos, static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

void put_string(std::vector<int32_t>& out, int& pos, std::string_view text) {
  if (debugging())
    msg_printf("adding string {%.*s} \n", static_cast<int>(text.size()), text.data());
  put(out, pos, expr_string);
  int n = expr_string_words(text.size());
  for (int i = 0; i < n; ++i) {
    int32_t word = 0;
    size_t from = static_cast<size_t>(i) * 4;
    if (from < text.size())
      std::memcpy(&word, text.data() + from, std::min<size_t>(4, text.size() - from));
    put(out, pos, word);
  }
}

// Splits text into the token list; false (reported) when it does not fit.
bool split_text(std::string_view text) {
  std::string line(text);
  token_mode_expression();
  token_split(line, ps.split);
  token_mode_command();

  ps.count = 0;
  size_t at = 0;  // position in the text, to see where blanks stood
  size_t bytes = 0;
  bool overflow = ps.split.count > polish_max_tokens;
  for (int i = 1; i <= ps.split.count && !overflow; ++i) {
    bool blank = false;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
      ++at;
      blank = true;
    }
    for (int k = blank && i > 1 ? 2 : 1; k > 0; --k) {
      static const std::string blank_token = " ";
      const std::string& t = k == 2 ? blank_token : ps.split[i];
      if (ps.count + 1 > polish_max_tokens) {
        overflow = true;
        break;
      }
      ++ps.count;
      if (ps.tokens.size() <= static_cast<size_t>(ps.count))
        ps.tokens.resize(static_cast<size_t>(ps.count) + 1);
      ps.tokens[static_cast<size_t>(ps.count)] = t;
      bytes += t.size() + 1;
    }
    at += ps.split[i].size();
  }
  if (overflow) {
    msg_printf("Expression has too many tokens (limit %d) \n", polish_max_tokens);
    return false;
  }
  if (bytes > polish_token_text) {
    msg_printf("Expression text is too long (limit %d characters with its tokens) \n",
               polish_token_text);
    return false;
  }
  return true;
}

// Digits, "." and "E" only, starting with a digit or a point: E2, EE and
// E10 are names.
bool is_number(const std::string& t) {
  if (t.empty() || !((t[0] >= '0' && t[0] <= '9') || t[0] == '.')) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'E')) return false;
  return true;
}

// The value of a number token: std::from_chars when it reads the whole text;
// odd texts ("1.2.3", "1E", "EE") get the longest prefix that strtod reads.
double number_value(const std::string& t) {
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
  return std::strtod(t.c_str(), nullptr);
}

// The operator number of the token at ps.cur (moving past a joined second
// token), or 0 when it is none.
int binary_operator() {
  const std::string& t = token(ps.cur);
  std::string joined = t;
  if (t == "<" && (token(ps.cur + 1) == "=" || token(ps.cur + 1) == ">"))
    joined += token(ps.cur + 1);
  else if (t == ">" && token(ps.cur + 1) == "=")
    joined += token(ps.cur + 1);
  for (const binop& b : binops)
    if (b.token == joined) {
      ps.cur += joined.size() > t.size() ? 2 : 1;
      return b.op;
    }
  return 0;
}

// A binary operator that cannot stand where an operand belongs ("+" and "-"
// can: they are prefix operators there).
bool is_infix_only(const std::string& t) {
  for (const binop& b : binops)
    if (b.token == t && b.op > 2) return true;
  return false;
}

int operator_priority(int op) {
  for (const binop& b : binops)
    if (b.op == op) return b.priority;
  return 0;
}

// One expression, from ps.cur on, into out from pos on. Returns the type, or
// 0 after an abort (reported; pos back at the block's start).
class compiler {
 public:
  compiler(std::string_view text, int expected, std::vector<int32_t>& out, int& pos, int level)
      : text_(text), out_(out), pos_(pos), level_(level), t_(expected), create_(expected == 1) {}

  // Writes the block marker and the placeholder; false when the text is empty.
  int run_top(bool& empty) {
    begin();
    empty = false;
    bool blank = text_.find_first_not_of(" \t") == std::string_view::npos;
    if (!blank) {
      if (!split_text(text_)) return abort();
      ps.cur = 1;
      blank = ps.count == 0;
    }
    if (blank) {
      msg_printf("Zero length expression\n");
      out_[static_cast<size_t>(start_ + 1)] = 0;
      empty = true;
      return t_;
    }
    return body();
  }

  int run_nested() {
    begin();
    return body();
  }

 private:
  void begin() {
    start_ = pos_;
    put(out_, pos_, expr_block);
    put(out_, pos_, 0);
    if (debugging())
      msg_printf("====Start of expression {%.*s} \n", static_cast<int>(text_.size()), text_.data());
  }

  int abort() {
    msg_printf("Aborting expression parsing. \n");
    pos_ = start_;
    return 0;
  }

  // An operator with nothing to work on: "3+", "+" alone, "3*/2".
  bool missing_operand() {
    msg_printf("Missing operand in expression {%.*s} \n", static_cast<int>(text_.size()),
               text_.data());
    return false;
  }

  bool push_op(int32_t word, int priority) {
    if (nops_ >= polish_max_operators) {
      msg_printf("Too many operators pending in expression (limit %d) \n", polish_max_operators);
      return false;
    }
    if (debugging()) msg_printf("Stack oper %d priority %d \n", word, priority);
    ops_[nops_++] = {word, priority};
    return true;
  }

  void put_variable(const var_ref& v) {
    put(out_, pos_, v.type == var_type_string ? expr_string_var : expr_variable);
    put(out_, pos_, v.index);
    t_ = v.type;
  }

  // A call: the name at ps.cur, "(", the arguments as nested blocks, ")".
  // Fewer than required arguments are reported; a built-in is then refused,
  // a subroutine is called with its missing parameters 0 or empty.
  bool call(int nargs, int required, const int16_t* arg_types, int result, int32_t word,
            bool user) {
    if (debugging()) msg_printf(user ? "Found user function \n" : "Found built in function \n");
    ++ps.cur;
    if (token(ps.cur) != "(") {
      msg_printf("Expecting left bracket after function name");
      return false;
    }
    ++ps.cur;
    int given = 0;
    if (token(ps.cur) == ")") {
      ++ps.cur;
    } else {
      if (ps.scratch.size() <= static_cast<size_t>(level_))
        ps.scratch.resize(static_cast<size_t>(level_) + 1);
      for (int count = 1;; ++count) {
        int expected = count <= nargs ? arg_types[count - 1] : 0;
        std::vector<int32_t>& area = ps.scratch[static_cast<size_t>(level_)];
        int at = 0;
        int type = compiler(text_, expected, area, at, level_ + 1).run_nested();
        if (debugging())
          msg_printf("Got expression , curtok=%d {%s} \n", ps.cur, token(ps.cur).c_str());
        if (count > nargs) {
          msg_printf(user ? "Too many U paramters got=%d want=%d \n"
                          : "Too many parameters got=%d want=%d \n",
                     count, nargs);
          return false;
        }
        if (type == 0) return false;
        if (at > polish_max_argument) {
          msg_printf("Function argument is too long (limit %d words) \n", polish_max_argument);
          return false;
        }
        for (int i = 0; i < at; ++i) put(out_, pos_, area[static_cast<size_t>(i)]);
        given = count;
        if (token(ps.cur) == ",") {
          ++ps.cur;
          continue;
        }
        if (token(ps.cur) == ")") ++ps.cur;
        break;
      }
    }
    if ((result == 1 && t_ == 2) || (result == 2 && t_ == 1)) {
      msg_printf("Function of wrong type Expecting {%s} \n", type_names[result]);
      return false;
    }
    if (given < required) {
      msg_printf(
          user ? "Too few U parameters got=%d want=%d \n" : "Too few parameters got=%d want=%d \n",
          given, nargs);
      if (!user) return false;
    }
    if (debugging()) msg_printf(" add Function %d \n", word);
    put(out_, pos_, word);
    if (!user || result == 1 || result == 2) t_ = result;
    return true;
  }

  // Returns false to abort.
  bool operand(bool& expecting_operand) {
    const std::string& t = token(ps.cur);
    if (after_operator_ && (t == " " || t == "," || (t == ")" && depth_ > 0)))
      return missing_operand();
    // In a numeric place an operator here would become a variable of its name.
    if (create_ && is_infix_only(t)) return missing_operand();
    if (is_number(t)) {
      std::string number = t;
      while (number.back() == 'E' && ps.cur < ps.count) {
        const std::string& next = token(++ps.cur);
        number += next;
        if ((next == "+" || next == "-") && ps.cur < ps.count) number += token(++ps.cur);
      }
      ++ps.cur;
      if (debugging()) msg_printf("Found number {%s}\n", number.c_str());
      put_number(out_, pos_, number_value(number));
      if (t_ == 2) msg_printf("Expecting string {%s} \n", number.c_str());
      t_ = 1;
      expecting_operand = false;
      return true;
    }
    const builtin_function& f = function_find(t);
    if (f.code > fn_abs) {
      if (!call(f.nargs, fn_required_args(f), f.arg_types, f.result, fn_word(f.code), false))
        return false;
      expecting_operand = false;
      return true;
    }
    if (f.code != fn_none) {
      ++ps.cur;
      after_operator_ = true;
      return push_op(fn_word(f.code), prefix_priority + depth_);
    }
    if (int slot = sub_find(t)) {
      const sub_record* r = sub_get(slot);
      if (!call(r->np, r->np, r->types + 1, r->result_type, sub_base + slot, true)) return false;
      expecting_operand = false;
      return true;
    }
    if (var_ref v = var_find(t); v.index >= 0) {
      if (debugging()) msg_printf("Found variable %d \n", v.index);
      ++ps.cur;
      put_variable(v);
      expecting_operand = false;
      return true;
    }
    if (t[0] == '"') {
      if (debugging()) msg_printf("Found string \n");
      std::string_view inside = std::string_view(t).substr(1);
      if (!inside.empty()) inside.remove_suffix(1);  // the closing quote is taken to be last
      put_string(out_, pos_, inside);
      ++ps.cur;
      t_ = 2;
      expecting_operand = false;
      return true;
    }
    if (t == "(") {
      depth_ += bracket_priority;
      ++ps.cur;
      return true;
    }
    if (t == ")") {
      if (depth_ <= 0) {
        msg_printf("Too many right brackets found in exp \n");
        return false;
      }
      depth_ -= bracket_priority;
      ++ps.cur;
      expecting_operand = false;
      return true;
    }
    // A name the full table refused is refused again, never taken for a text.
    if (create_ || var_was_refused(t)) {
      if (debugging()) msg_printf("Found un-initialized variable {%s} /n", t.c_str());
      var_ref v = var_create(t);
      if (v.index < 0) return false;
      put_variable(v);
    } else {
      if (debugging()) std::printf("Unquoted string (%s) \n", t.c_str());
      put_string(out_, pos_, t);
      t_ = 2;
      unquoted_ = true;
    }
    ++ps.cur;
    expecting_operand = false;
    return true;
  }

  // Returns false to abort; sets done at the end of the expression.
  bool operator_token(bool& expecting_operand, bool& done) {
    const std::string& t = token(ps.cur);
    if (t == " " || t == "," || (t == ")" && depth_ == 0)) {
      if (debugging()) msg_printf("Found END OF EXPRESSION \n");
      done = true;
      return true;
    }
    if (unquoted_) {
      msg_printf("Expression contained unquoted string\n");
      return false;
    }
    create_ = true;
    if (int op = binary_operator()) {
      if (t_ != 1 && t_ != 2) t_ = 1;
      int priority = operator_priority(op) + depth_;
      if (debugging()) {
        msg_printf("Found binary operator \n");
        msg_printf("stack, i %d, type %d \n", op, t_);
      }
      while (nops_ > 0 && ops_[nops_ - 1].priority >= priority) {
        --nops_;
        if (debugging()) msg_printf("ADDING oper stack = %d  oper=%d \n", nops_, ops_[nops_].word);
        put(out_, pos_, ops_[nops_].word);
      }
      if (!push_op(binary_op_code(t_, op), priority)) return false;
      expecting_operand = true;
      after_operator_ = true;
      return true;
    }
    if (t == ")") {
      depth_ -= bracket_priority;
    } else if (t[0] == '.') {
      msg_printf("Unrecognised operator {%s} in expression \n", t.c_str());
      return false;
    }
    ++ps.cur;
    return true;
  }

  int body() {
    bool expecting_operand = true;
    bool done = false;
    while (ps.cur <= ps.count && !done) {
      if (debugging())
        msg_printf("First word token=%d via (1=unary %d) cts {%s} %d \n ", ps.cur,
                   expecting_operand ? 1 : 0, token(ps.cur).c_str(), ps.count);
      bool ok =
          expecting_operand ? operand(expecting_operand) : operator_token(expecting_operand, done);
      if (!ok) return abort();
      if (!expecting_operand) after_operator_ = false;
    }
    if (expecting_operand && after_operator_) {
      missing_operand();
      return abort();
    }
    if (token(ps.cur) == " ") ++ps.cur;
    if (level_ == 0 && depth_ != 0) msg_printf("Missing right brackets");
    while (nops_ > 0) {
      --nops_;
      if (debugging())
        msg_printf("Adding left over operators  I = %d  op=%d \n", nops_, ops_[nops_].word);
      put(out_, pos_, ops_[nops_].word);
    }
    out_[static_cast<size_t>(start_ + 1)] = pos_ - start_ - 2;
    return t_;
  }

  std::string_view text_;
  std::vector<int32_t>& out_;
  int& pos_;
  int level_;
  int start_ = 0;
  int t_;
  bool create_;
  bool unquoted_ = false;
  bool after_operator_ = false;  // the last token was an operator: an operand must follow
  int depth_ = 0;
  pending_op ops_[polish_max_operators];
  int nops_ = 0;
};

}  // namespace

void polish(std::string_view text, std::vector<int32_t>& words, int& position, int& type) {
  size_t entry_size = words.size();
  int start = position;
  bool empty = false;
  int result = compiler(text, type, words, position, 0).run_top(empty);
  if (empty) return;
  type = result;
  if (result == 0 && position == start && words.size() > entry_size) words.resize(entry_size);
}

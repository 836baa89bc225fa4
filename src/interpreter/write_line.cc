#include "interpreter/write_line.h"

#include "base/messages.h"
#include "interpreter/executor.h"
#include "language/functions.h"
#include "language/operands.h"
#include "language/pcode.h"

namespace {

void append_item(const int32_t* p, int& cp, int plen, std::string& text) {
  int32_t marker = p[cp++];
  if (marker != pcode_list_item)
    msg_printf("WRITE, PCODE ERROR, %d  cp %d plen %d\n", marker, cp, plen);
  const int compiled = operand_code(p, cp, plen);
  int type = compiled;
  double number = 0;
  // A string item's value is taken out at once, so one text serves every item.
  static std::string value;
  value.clear();
  if (cp < plen) eval(p, cp, number, value, type);
  // An item of strings can still give a number: "A"="B" compares them.
  if (compiled == item_type_string && type == item_type_string)
    text += value;
  else
    append_g(number, text, true);
}

}  // namespace

void assemble_write_line(const int32_t* p, int& cp, int plen, std::string_view command,
                         std::string& line) {
  // The items are assembled in line's own room, taken out of line while their
  // expressions run: a subroutine they call may write a line of its own.
  std::string text;
  text.swap(line);
  text.clear();
  while (cp < plen) append_item(p, cp, plen, text);
  if (text.size() > write_line_max) {
    msg_printf("%.*s line too long, cut to %d characters \n", static_cast<int>(command.size()),
               command.data(), static_cast<int>(write_line_max));
    text.resize(write_line_max);
  }
  line.swap(text);
}

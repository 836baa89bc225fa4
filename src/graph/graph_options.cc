/*
 * Reads what follows an option's name into the option_value field its kind uses, moving ct along;
 * read_options reuses one option_value for a whole list, so fields of other kinds keep earlier
 * values.
 */
#include "graph/graph_options.h"

#include "base/int_conversion.h"
#include "graph/graph_state.h"

void read_operand(operand kind, std::string_view name, const token_list& tokens, int& ct,
                  option_value& value) {
  switch (kind) {
    case operand::none: break;
    case operand::number: value.number = tok_expr(tokens, ct); break;
    case operand::finite: value.ok = tok_finite_expr(tokens, ct, value.number); break;
    case operand::two_numbers:
      value.number = tok_expr(tokens, ct);
      value.second = tok_expr(tokens, ct);
      break;
    case operand::count:
      // The name is copied because a string_view need not end in a zero, which c_str() guarantees.
      value.integer = checked_int(tok_expr(tokens, ct), std::string(name).c_str());
      break;
    case operand::word: value.text = tok_word(tokens, ct); break;
    case operand::text: value.text = tok_text(tokens, ct); break;
    case operand::colour: value.colour = tok_color(tokens, ct); break;
    case operand::font: value.integer = tok_font(tokens, ct); break;
    case operand::marker: value.integer = tok_marker(tokens, ct); break;
    case operand::dataset:
      // D3 gives 3; an invalid number stays in integer, and only ok tells the option's put
      // function.
      value.integer = int_after_letter(tok_word(tokens, ct));
      value.ok = dataset_number_valid(value.integer);
      break;
    case operand::skip: ++ct; break;
  }
}

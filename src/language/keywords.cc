/*
 * Turns words of a script into the codes of a keyword table by exact, case-sensitive comparison.
 * Both reporting lookups rest on the same linear search, which returns the first match. On failure
 * they print the accepted words and return 0.
 */
#include "language/keywords.h"

#include <string>

#include "base/messages.h"
#include "base/settings.h"

namespace {

// keyword_token lists the names of a table three to a console line.
constexpr int names_per_line = 3;

std::string token_at(const token_list& tokens, int tok) {
  // Tokens count from 1, and count itself is a valid index.
  if (tok < 1 || tok > tokens.count) return {};
  return tokens[tok];
}

}  // namespace

const keyword* keyword_find(keyword_table table, std::string_view name) {
  for (const keyword& k : table)
    if (k.name == name) return &k;
  return nullptr;
}

int32_t keyword_token(keyword_table table, const token_list& tokens, int& tok) {
  std::string name = token_at(tokens, tok);
  // Moves on before the lookup, so that a wrong word is passed too.
  ++tok;
  if (const keyword* k = keyword_find(table, name)) return k->value;
  msg_printf("Found {%s} expecting one of: \n", name.c_str());
  msg_printf("\t\t");
  int listed = 0;
  for (const keyword& k : table) {
    msg_printf("%s, ", std::string(k.name).c_str());
    if (++listed % names_per_line == 0) msg_printf("\n\t\t");
  }
  if (listed % names_per_line != 0) msg_printf("\n");
  return 0;
}

int32_t keyword_match(keyword_table table, std::string_view name) {
  // Copied because %s needs a terminated string, which a view need not be.
  std::string text(name);
  if (const keyword* k = keyword_find(table, name)) {
    if (settings.debug_flags & debug_pass) msg_printf("Got match {%s} \n", text.c_str());
    return k->value;
  }
  msg_printf("Found {%s} expecting one of: \n", text.c_str());
  for (const keyword& k : table) msg_printf("\t\t%s \n", std::string(k.name).c_str());
  return 0;
}

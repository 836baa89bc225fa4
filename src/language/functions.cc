#include "language/functions.h"

#include <algorithm>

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

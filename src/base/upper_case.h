// Upper case as the language knows it: the ASCII letters a to z become A to
// Z and every other byte stays, whatever the locale says.
#ifndef VUX_BASE_UPPER_CASE_H
#define VUX_BASE_UPPER_CASE_H

#include <string>
#include <string_view>

constexpr char upper_char(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// out becomes text in upper case; its storage is reused.
inline void upper_case_into(std::string_view text, std::string& out) {
  out.assign(text.data(), text.size());
  for (char& c : out) c = upper_char(c);
}

inline std::string upper_case(std::string_view text) {
  std::string out;
  upper_case_into(text, out);
  return out;
}

#endif

/*
 * Packs text into p-code words, reads it back, and prints compiled lines as decimal words. Writer
 * and reader both size a text with pcode_text_words, so a read leaves pos on the word after the
 * operand.
 */
#include "language/pcode.h"

#include <cstring>

#include "base/messages.h"
#include "language/pass.h"

namespace {

// Words per console line of pcode_dump: six words of at most eleven
// characters, with the position in front, stay inside one 80-character message.
constexpr int dump_words_per_line = 6;

}  // namespace

void pcode_put_text(std::vector<int32_t>& words, std::string_view text) {
  size_t at = words.size();
  // The zero fill supplies the terminator and padding: 3 bytes take one word, 4 bytes take two.
  words.resize(at + static_cast<size_t>(pcode_text_words(text.size())), 0);
  if (!text.empty()) std::memcpy(words.data() + at, text.data(), text.size());
}

std::string pcode_get_text(const int32_t* words, int count, int& pos) {
  std::string text;
  if (pos < 0 || pos >= count) return text;
  const char* bytes = reinterpret_cast<const char*>(words + pos);
  size_t limit = static_cast<size_t>(count - pos) * sizeof(int32_t);
  size_t len = 0;
  while (len < limit && bytes[len] != '\0') ++len;
  text.assign(bytes, len);
  pos += pcode_text_words(len);
  // Text with no zero byte before count fills n words but is sized as n + 1, so pos must be pulled
  // back.
  if (pos > count) pos = count;
  return text;
}

std::string pcode_words_text(const int32_t* words, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += std::to_string(words[i]);
  }
  return out;
}

void pcode_dump(const int32_t* words, int count) {
  // count is tested first, so words[0] is not read for an empty line.
  std::string verb =
      count > 0 && words[0] != cmd_empty ? std::string(verb_name(words[0])) : "empty line";
  msg_printf("pcode of %s, %d words\n", verb.c_str(), count);
  for (int i = 0; i < count; i += dump_words_per_line) {
    int n = count - i < dump_words_per_line ? count - i : dump_words_per_line;
    msg_printf("  %3d: %s\n", i, pcode_words_text(words + i, n).c_str());
  }
}

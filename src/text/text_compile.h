// The text compiler: expands the macros and active characters of a text and
// compiles the result by character categories into text p-code (characters
// with fonts and widths, glue, moves, rules, sizes, line and paragraph ends).
#ifndef VUX_TEXT_TEXT_COMPILE_H
#define VUX_TEXT_TEXT_COMPILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes of the expansion buffers: a whole text, and a \sup or \sub argument.
constexpr size_t text_expand_capacity = 8000;
constexpr size_t text_sub_capacity = 1000;
// Bytes of the buffer a macro's replacement is built in.
constexpr size_t text_replacement_capacity = 1000;
// Replacements in one text before the run is stopped: a macro that expands to itself.
constexpr int text_replacements_max = 300;
// Characters of a primitive's argument.
constexpr size_t text_argument_max = 99;
// Letters of a control sequence name.
constexpr size_t text_name_max = 20;

// Builds the tables at the first call of the run (categories, values,
// "inittex.ini", the built-in macros); later calls do nothing.
void text_init();

// Copies source into buffer (at most capacity - 1 characters) and expands
// its macros and active characters there. False when the text was cut; more
// than 300 replacements end the run ("Loop in text macros").
bool text_expand(std::string_view source, std::string& buffer, size_t capacity);

// Scans an expanded text and appends its items to pcode, which never grows
// past text_pcode_max words (the rest of the text is dropped with a message).
// Uses and changes the engine's current font and size.
void text_compile(std::string_view expanded, std::vector<int32_t>& pcode);

// The argument of \sup or \sub: expanded (1000 bytes), compiled into pcode
// (emptied first) and line-broken with no width limit.
void text_subcompile(std::string_view text, std::vector<int32_t>& pcode);

// TEXTDEF: compiles text without macro expansion into the engine's buffer,
// neither breaking nor drawing it (definitions take effect).
void text_define(std::string_view text);

// Gives character ch the category (the text block switches the line end's).
void text_set_category(int ch, int category);

// The debug listing of length words of p-code.
void text_pcode_print(const int32_t* pcode, int length);

#endif

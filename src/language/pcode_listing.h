// The disassembler of command p-code: a compiled line decoded through its
// command's operand shape (pcode.h), with every expression item by item.
// For debugging and for tests; nothing here runs while a script runs.
#ifndef VUX_LANGUAGE_PCODE_LISTING_H
#define VUX_LANGUAGE_PCODE_LISTING_H

#include <cstdint>
#include <string>

// A decoded line: the listing, and the first thing in the words that does not
// fit the shape (empty when every slot is valid and the walk used up exactly
// the line's words).
struct pcode_decoding {
  std::string listing;
  std::string problem;
  bool clean() const { return problem.empty(); }
};

// Decodes words[0..count). The listing starts with the command's name, code
// and length, then one line per operand with its word position: expressions
// as [items] in reverse-Polish order (numbers, variables and subroutines by
// name, operators by token, functions by name, nested blocks in brackets),
// texts quoted, qualifier slots by their names. Names of variables and
// subroutines come from the tables as they stand.
pcode_decoding pcode_decode(const int32_t* words, int count);

// The listing of pcode_decode, ending with a line "?? " and the problem when
// there is one.
std::string pcode_listing(const int32_t* words, int count);

#endif

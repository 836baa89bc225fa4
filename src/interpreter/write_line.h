// The output line of WRITE and FWRITE: one assembler for both commands.
#ifndef VUX_INTERPRETER_WRITE_LINE_H
#define VUX_INTERPRETER_WRITE_LINE_H

#include <cstdint>
#include <string>
#include <string_view>

// Replaces line with the items at p[cp] onwards (plen words in all), and
// leaves cp after them. Each item is the marker word 49 (any other reports
// "WRITE, PCODE ERROR, %d  cp %d plen %d\n" and the item is read all the
// same), a type word and an expression: type 2 appends the string unchanged,
// any other, and any item whose value is a number (a comparison of strings),
// the number formatted "%g " (a blank after it). A line longer than
// write_line_max is cut there with "<command> line too long, cut to 79
// characters \n". An item that runs a nested WRITE cannot disturb the line.
void assemble_write_line(const int32_t* p, int& cp, int plen, std::string_view command,
                         std::string& line);

#endif

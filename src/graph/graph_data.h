// Data files of graphs: the DATA sub-command, which reads a file at once into
// datasets in memory, and the BIGFILE reader, which streams a dataset's file
// point by point each time the dataset is drawn. Values are separated by
// blanks, commas, "=", tabs and line ends; a value starting with a double
// quote, "!" or ";" ends its line; a line starting with a double quote is a
// comment.
#ifndef VUX_GRAPH_GRAPH_DATA_H
#define VUX_GRAPH_GRAPH_DATA_H

#include <cstddef>
#include <string>
#include <string_view>

#include "language/tokenizer.h"

// The BIGFILE reader asks whether the user wants to stop once per this many points.
constexpr int bigfile_abort_interval = 256;

// DATA file [Dn ...] or DATA file Dn=Ca,Cb ... or DATA file Dn=Ca,*: reads
// the file (token 2) into the datasets the list names, or into one dataset
// per column after the first; every point widens the data range. A file
// without a single value is reported.
void graph_data(const token_list& tokens);

// The number a data value starts with (its longest decimal prefix); 0 when
// it starts with none.
double data_value(std::string_view text);
// The number of a data value as data_value gives it; false when the value is
// or gives no finite number ("inf", "nan", 1e999), which counts as missing.
bool data_finite_value(std::string_view text, double& v);

// The text itself, or the value of the string variable it names when there
// is one.
std::string string_variable_or(const std::string& name);

// Opens the file of a BIGFILE text "file", "file,xcol,ycol" or "file,xcol,*"
// (x column 0: x counts the points; "*": every value is a point). False, with
// a message, when the reader stays closed.
bool bigfile_open(const std::string& spec);
// The next point of the open file; false at its end (or when none is open).
// A file without a single value is reported there, once a graph. missing is
// set for a value starting with "*" and once the user asked to stop.
bool bigfile_next(double& x, double& y, bool& missing);
void bigfile_close();
bool bigfile_is_open();

// A new graph: files reported once per graph (a value that is not finite, a
// BIGFILE that holds no data) are reported again.
void graph_data_begin();

// Closes the reader and forgets its settings (tests, start of the program).
void graph_data_reset();

#endif

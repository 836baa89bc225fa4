// File channels: five numbered text files that scripts open with FOPEN, read
// token by token from whole lines with FREAD and FREADLN (one token always
// read ahead), write line by line with FWRITE and FWRITELN, and close with
// FCLOSE.
#ifndef VUX_INTERPRETER_CHANNELS_H
#define VUX_INTERPRETER_CHANNELS_H

#include <cstdint>
#include <string>
#include <string_view>

// Channels 0 to 4: the table a script may have open at once.
constexpr int channel_count = 5;
// Tokens travel through buffers of 80 bytes: longer ones are cut, with a report.
constexpr size_t channel_token_max = 79;

// The commands. Each reads its operands from p-code words p[cp] onwards
// (plen words in all) and leaves cp after the last word it read. A channel
// that the compiler could not give (a variable the full table refused, a
// channel expression that failed to compile) makes the command do nothing.
void channel_fopen(const int32_t* p, int& cp, int plen);
void channel_fclose(const int32_t* p, int& cp, int plen);
void channel_fread(const int32_t* p, int& cp, int plen);
void channel_freadln(const int32_t* p, int& cp, int plen);
void channel_fwrite(const int32_t* p, int& cp, int plen);
void channel_fwriteln(const int32_t* p, int& cp, int plen);

// A channel number from a script value: truncated; outside 0 to 4 it reports
// "Error in channel number %d\n" and gives 0.
int channel_number(double value);

// FOPEN without the variable: takes the first free channel (channel 0, with a
// report, when all are taken), opens name for writing (mode 1) or reading
// (otherwise, with the first token read ahead) and returns the channel.
// A file that cannot be opened is reported and reads as an empty file.
int channel_open(const std::string& name, int mode);
// Closes the channel's file and drops its line and token (FCLOSE).
void channel_close(int channel);
// The token read ahead (the next item), reading the one after it ahead;
// once the end of the file has been met each take reports it. A channel
// without a file reads as an empty file.
std::string channel_take(int channel);
// Drops what is left of the current line (FREADLN); the token read ahead stays.
void channel_next_line(int channel);
// Writes text unchanged to the channel's file, if it has one.
void channel_write(int channel, std::string_view text);

// EOF() and FEOF(): 1 once the end of the channel's file has been met, else 0.
int channel_eof(int channel);

// Closes every file and drops every line and token (before each run).
void channels_close_all();
// Closes everything and forgets every mode and end flag (tests).
void channels_reset();

#endif

// cbl_gen: general helpers shared by the host suite's programs.
#ifndef CBL_GEN_H
#define CBL_GEN_H

#include <istream>
#include <string>

/// Reads the next line of `file` into `line`, without its `delimiter`, and
/// returns true; returns false when the input is exhausted. A carriage return
/// right before a newline delimiter (or ending a last line that has none) is
/// dropped too, so CRLF text reads like LF text. A last line without a
/// delimiter is still a line; an empty input has no lines.
bool gen_getline(std::istream* file, std::string* line, char delimiter);

/// strcmp: 0 exactly when the two NUL-terminated texts are equal.
int gen_strcmp(const char* left, const char* right);

/// Whether the host runs in its "kt" mode; this stand-in never does.
bool gen_get_is_kt();

#endif

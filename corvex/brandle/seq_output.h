// Writing generated files: every line is written and flushed on its own, so
// whatever reads the file while the compiler runs never sees half a line.
#ifndef SEQ_OUTPUT_H
#define SEQ_OUTPUT_H

#include <ostream>
#include <string_view>

inline void write_line(std::ostream& out, std::string_view line) { out << line << std::endl; }

#endif

// Console output of the compiler: formatting, flushing and the error exit.
#include "seq_diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

/// The source being read, for the out-of-memory message; null otherwise.
const std::string* g_reading_file = nullptr;

/// -quiet was given.
bool g_quiet = false;

void write_text(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

/// Called by operator new when memory runs out. It must not allocate: the
/// line is written piece by piece into standard output's existing buffer.
void out_of_memory()
{
    write_text("Error: Out of memory");
    if (g_reading_file != nullptr) {
        write_text(" while reading \"");
        write_text(*g_reading_file);
        write_text("\"");
    }
    write_text("\n");
    end_run(USER_ERROR_STATUS);
}

} // namespace

void print_line(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void set_quiet(bool quiet) { g_quiet = quiet; }

void print_progress(std::string_view line)
{
    if (!g_quiet) {
        print_line(line);
    }
}

void print_info(std::string_view text) { print_progress(std::string("Info: ").append(text)); }

void print_warning(std::string_view text) { print_line(std::string("Warning: ").append(text)); }

void end_run(int status)
{
    std::fflush(stdout);
#ifdef RAVLIN_FUZZ_BUILD
    throw RAVLIN_RUN_ENDED{status};
#else
    std::exit(status);
#endif
}

void fail(std::string_view text)
{
    print_line(std::string("Error: ").append(text));
    end_run(USER_ERROR_STATUS);
}

void fail_at(std::string_view location, std::initializer_list<std::string_view> texts)
{
    for (std::string_view text : texts) {
        print_line(std::string("Error: ").append(location).append(": ").append(text));
    }
    end_run(USER_ERROR_STATUS);
}

void fail_lines(std::initializer_list<std::string_view> lines)
{
    for (std::string_view line : lines) {
        print_line(line);
    }
    end_run(USER_ERROR_STATUS);
}

std::string quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

std::string format_location(std::string_view file_name, uint32_t line_index)
{
    const uint32_t number = line_index + 1u;
    return std::string(file_name).append("(").append(std::to_string(number)).append(")");
}

void report_out_of_memory_as_error() { std::set_new_handler(out_of_memory); }

SEQ_READING_SCOPE::SEQ_READING_SCOPE(const std::string& file_name) : m_outer(g_reading_file)
{
    g_reading_file = &file_name;
}

SEQ_READING_SCOPE::~SEQ_READING_SCOPE() { g_reading_file = m_outer; }

// Console output of the compiler: formatting, flushing and the error exit.
#include "seq_diagnostics.h"

#include <cstdio>
#include <cstdlib>

void print_line(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void print_info(std::string_view text) { print_line(std::string("Info: ").append(text)); }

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

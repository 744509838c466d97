// The layout of a fuzz input for the compiler, shared by the fuzz target and
// its documentation: the AC source, a NUL byte, the instruction source, a NUL
// byte, then one -D macro definition per line (without the "-D"). Missing
// parts are empty. tests/fuzz/replay.py reads the same layout.
#ifndef FUZZ_INPUT_H
#define FUZZ_INPUT_H

#include <string>
#include <string_view>
#include <vector>

struct FUZZ_INPUT {
    std::string m_ac_source;
    std::string m_inst_source;
    std::vector<std::string> m_macros;
};

inline FUZZ_INPUT split_fuzz_input(std::string_view data)
{
    FUZZ_INPUT input;
    const size_t first = data.find('\0');
    input.m_ac_source = std::string(data.substr(0, first));
    if (first == std::string_view::npos) {
        return input;
    }
    data.remove_prefix(first + 1);
    const size_t second = data.find('\0');
    input.m_inst_source = std::string(data.substr(0, second));
    if (second == std::string_view::npos) {
        return input;
    }
    data.remove_prefix(second + 1);
    while (!data.empty()) {
        const size_t end = data.find('\n');
        const std::string_view line = data.substr(0, end);
        if (!line.empty()) {
            input.m_macros.emplace_back(line);
        }
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    }
    return input;
}

#endif

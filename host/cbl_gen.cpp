// cbl_gen: general helpers shared by the host suite's programs.
#include "cbl_gen.h"

#include <cstring>

bool gen_getline(std::istream* file, std::string* line, char delimiter)
{
    if (!std::getline(*file, *line, delimiter)) {
        return false;
    }
    if (delimiter == '\n' && !line->empty() && line->back() == '\r') {
        line->pop_back();
    }
    return true;
}

int gen_strcmp(const char* left, const char* right) { return std::strcmp(left, right); }

bool gen_get_is_kt() { return false; }

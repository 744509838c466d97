// cbl_gen: general helpers shared by the host suite's programs.
#include "cbl_gen.h"

#include <cstring>

int gen_strcmp(const char* left, const char* right) { return std::strcmp(left, right); }

bool gen_get_is_kt() { return false; }

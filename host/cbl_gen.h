// cbl_gen: general helpers shared by the host suite's programs.
#ifndef CBL_GEN_H
#define CBL_GEN_H

/// strcmp: 0 exactly when the two NUL-terminated texts are equal.
int gen_strcmp(const char* left, const char* right);

/// Whether the host runs in its "kt" mode; this stand-in never does.
bool gen_get_is_kt();

#endif

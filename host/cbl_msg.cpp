// cbl_msg: process entry and internal-error reporting.
#include "cbl_msg.h"

#include <cstdio>
#include <cstdlib>

void msg_set_stack_size(int) {}

int msg_exe_main(int argc, const char** argv, MSG_MAIN_ROUTINE main_routine)
{
    return main_routine(argc, argv);
}

void MSG_INTERNAL_ERROR::report(const char* condition, const char* subsystem,
                                const char* file, int line)
{
    std::printf("Internal Error: %s (%s, %s, line %d)\n", condition, subsystem, file, line);
    std::fflush(stdout);
#ifdef CBL_MSG_ABORT_ON_INTERNAL_ERROR
    // Fuzzing builds: a broken invariant is a crash the fuzzer must report.
    std::abort();
#else
    std::exit(EXIT_STATUS);
#endif
}

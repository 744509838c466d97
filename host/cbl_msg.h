// cbl_msg: process entry and internal-error reporting.
//
// Our stand-in for the host suite's message library. The programs only need a
// wrapper that runs their main routine and a reporter for broken invariants
// that never returns.
#ifndef CBL_MSG_H
#define CBL_MSG_H

using MSG_MAIN_ROUTINE = int (*)(int argc, const char** argv);

/// Accepted for compatibility; the stand-in keeps the platform's stack size.
void msg_set_stack_size(int size);

/// Calls `main_routine` once with the arguments and returns its result, which
/// the caller makes the process exit status.
int msg_exe_main(int argc, const char** argv, MSG_MAIN_ROUTINE main_routine);

class MSG_INTERNAL_ERROR {
public:
    /// Exit status of a run that ended in an internal error: neither success (0)
    /// nor a user error (1).
    static constexpr int EXIT_STATUS = 3;

    /// Prints "Internal Error: <condition> (<subsystem>, <file>, line <line>)"
    /// on standard output, flushes, and ends the process with EXIT_STATUS.
    [[noreturn]] static void report(const char* condition, const char* subsystem,
                                    const char* file, int line);
};

#endif

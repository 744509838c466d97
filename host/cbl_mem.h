// cbl_mem: memory accounting set-up.
//
// Our stand-in records what it is asked for and writes nothing: running the
// compiler must not leave log files in the user's directory.
#ifndef CBL_MEM_H
#define CBL_MEM_H

#include <string>

class MEM_INITIALIZER {
public:
    explicit MEM_INITIALIZER(const char* tag);
    ~MEM_INITIALIZER();
    MEM_INITIALIZER(const MEM_INITIALIZER&) = delete;
    MEM_INITIALIZER& operator=(const MEM_INITIALIZER&) = delete;

    /// Number of initializers alive in the process (for tests).
    static int live_count();
};

/// What the memory manager has been asked to do at process exit.
struct MEM_SETTINGS {
    std::string m_memory_log;
    std::string m_subsystem_usage;
    std::string m_typeinfo_usage;
    std::string m_detailed_usage;
    std::string m_memory_dump;
};

class MEM_MANAGER {
public:
    static void start_memory_logging(const char* file);
    static void write_subsystem_memory_usage_on_exit(const char* file);
    static void write_typeinfo_memory_usage_on_exit(const char* file);
    static void write_detailed_memory_usage_on_exit(const char* file);
    static void dump_memory_on_exit(const char* file);

    /// The recorded requests (for tests).
    static const MEM_SETTINGS& settings();
};

#endif

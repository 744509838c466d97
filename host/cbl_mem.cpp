// cbl_mem: memory accounting set-up (recording only).
#include "cbl_mem.h"

namespace {

int g_live_initializers = 0;

MEM_SETTINGS& mutable_settings()
{
    static MEM_SETTINGS settings;
    return settings;
}

} // namespace

MEM_INITIALIZER::MEM_INITIALIZER(const char*) { ++g_live_initializers; }
MEM_INITIALIZER::~MEM_INITIALIZER() { --g_live_initializers; }
int MEM_INITIALIZER::live_count() { return g_live_initializers; }

void MEM_MANAGER::start_memory_logging(const char* file) { mutable_settings().m_memory_log = file; }
void MEM_MANAGER::write_subsystem_memory_usage_on_exit(const char* file) { mutable_settings().m_subsystem_usage = file; }
void MEM_MANAGER::write_typeinfo_memory_usage_on_exit(const char* file) { mutable_settings().m_typeinfo_usage = file; }
void MEM_MANAGER::write_detailed_memory_usage_on_exit(const char* file) { mutable_settings().m_detailed_usage = file; }
void MEM_MANAGER::dump_memory_on_exit(const char* file) { mutable_settings().m_memory_dump = file; }
const MEM_SETTINGS& MEM_MANAGER::settings() { return mutable_settings(); }

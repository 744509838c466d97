// The process on Windows: the wide command line, start-up, randomness, the
// program's own path, the console events that end a run, and the system's
// words for an error.
//
// Windows delivers Ctrl-C, Ctrl-Break and the closing of the console to a
// handler that runs in a thread of its own, beside the program. Holding
// interruptions is therefore a lock: every change of a temporary's state is
// made holding it, and the handler takes it before it cleans up, so it waits
// for a step under way (or for the whole commit) and then finds every
// temporary in a state it can undo. It ends the process at once, with
// status 1 as any failed run, never with the internal-error status.
#include "seq_diagnostics.h"
#include "seq_platform.h"
#include "seq_platform_win32.h"

#include <bcrypt.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

/// The lock interruptions wait for. A critical section may be entered
/// again by the thread that holds it, so holds nest.
CRITICAL_SECTION& hold_lock()
{
    static CRITICAL_SECTION* const lock = [] {
        static CRITICAL_SECTION section;
        InitializeCriticalSection(&section);
        return &section;
    }();
    return *lock;
}

/// Ctrl-C, Ctrl-Break, the console closing, the user logging off, the
/// system shutting down: each ends the run as a failed one. The program's
/// thread is left as it is: the process ends without its exit handlers,
/// whose clean-up is done here (standard output is flushed line by line).
BOOL WINAPI on_console_event(DWORD)
{
    EnterCriticalSection(&hold_lock());  // never left: the process ends here
    seq_clean_up_temporaries();
    TerminateProcess(GetCurrentProcess(), USER_ERROR_STATUS);
    return TRUE;
}

/// The exit handler: the run is ending, interruptions wait for good.
void clean_up_at_exit()
{
    EnterCriticalSection(&hold_lock());
    seq_clean_up_temporaries();
}

/// "ravlin" for "C:\tools\ravlin.exe", "build/ravlin.EXE" or "ravlin".
std::string program_name(std::string path)
{
    const size_t separator = path.find_last_of(SEQ_FOLDER_SEPARATORS);
    if (separator != std::string::npos) {
        path.erase(0, separator + 1);
    }
    if (path.size() > 4 && CompareStringOrdinal(wide_text(path.substr(path.size() - 4)).c_str(), -1, L".exe", -1,
                                                TRUE) == CSTR_EQUAL) {
        path.resize(path.size() - 4);
    }
    return path;
}

} // namespace

// --- The process -------------------------------------------------------------------------

std::vector<std::string> seq_arguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(utf8_text(wide[i]));
    }
    LocalFree(wide);
    if (!arguments.empty()) {
        arguments[0] = program_name(arguments[0]);
    }
    return arguments;
}

void seq_start_process()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    // A program started without standard handles (from a GUI, detached)
    // would find every message failing, and fail the run for it.
    const struct {
        FILE* stream;
        const char* mode;
    } standard[] = {{stdin, "r"}, {stdout, "w"}, {stderr, "w"}};
    for (const auto& s : standard) {
        if (_get_osfhandle(_fileno(s.stream)) < 0 && std::freopen("NUL", s.mode, s.stream) == nullptr) {
            // Nowhere to put it either: messages fail as they would have.
        }
    }
    // No dialog box for a drive without a medium: the call fails instead.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void seq_install_clean_up()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        std::atexit(clean_up_at_exit);
    }
}

bool seq_system_random(void* bytes, size_t size)
{
    return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes), static_cast<ULONG>(size),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

std::string seq_program_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::string();
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // A program started by its long name gets it with "\\?\" in front.
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        path.replace(0, 8, L"\\\\");
    } else if (path.compare(0, 4, L"\\\\?\\") == 0) {
        path.erase(0, 4);
    }
    return utf8_text(path);
}

void seq_hold_interruptions() { EnterCriticalSection(&hold_lock()); }

void seq_release_interruptions() { LeaveCriticalSection(&hold_lock()); }

// --- Errors ----------------------------------------------------------------------------------

std::string error_text(DWORD error)
{
    // The usual ones in the words the Linux build uses.
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return "it is open in another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "No such file or directory";
    case ERROR_WRITE_PROTECT:
        return "Read-only file system";
    default:
        break;
    }
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string result = length > 0 ? utf8_text(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == '.' ||
                               result.back() == ' ')) {
        result.pop_back();
    }
    return result.empty() ? "Windows error " + std::to_string(error) : result;
}

bool is_held_elsewhere(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

void close_handle(HANDLE handle)
{
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
        CloseHandle(handle);
    }
}

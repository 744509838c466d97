// A Windows console program that shows what a program run by wine_run.py
// sees and how its results come back: check_launcher.py runs it.
//   launcher_probe status <n>        ends with exit(n)
//   launcher_probe exit-process <n>  ends with ExitProcess(n), n may be 0x...
//   launcher_probe abort             ends with abort()
//   launcher_probe crash             writes through a null pointer
//   launcher_probe lines             "out 1", "out 2" on standard output (text
//                                    mode), "err" on standard error
//   launcher_probe args <arg>...     each argument as UTF-8 and its code points
//   launcher_probe cwd               the working directory
//   launcher_probe stdin             how many bytes standard input holds
//   launcher_probe open <path>...    whether each path opens for reading, and
//                                    its volume serial number and file index
//   launcher_probe write <path>      whether one byte can be written to path
//   launcher_probe hold <path> <ms> [delete]
//                                    holds path open without sharing (with
//                                    "delete": sharing reading and deletion,
//                                    as a well-behaved reader does), then ends
//   launcher_probe serve <name> <file> <ms>
//                                    serves the named pipe \\.\pipe\<name> to
//                                    one reader: waits <ms> after it connects,
//                                    then writes <file> and ends
//   launcher_probe replace <from> <to>   MoveFileExW, replacing <to>
//   launcher_probe ctrl <ms>         waits for a console control event
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string to_utf8(const wchar_t* text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    }
    return result;
}

int print_arguments(int argc, wchar_t** argv)
{
    for (int i = 2; i < argc; ++i) {
        std::printf("%s", to_utf8(argv[i]).c_str());
        for (const wchar_t* c = argv[i]; *c != L'\0'; ++c) {
            std::printf(" U+%04X", static_cast<unsigned>(*c));
        }
        std::printf("\n");
    }
    return 0;
}

int print_opens(int argc, wchar_t** argv)
{
    for (int i = 2; i < argc; ++i) {
        HANDLE file = CreateFileW(argv[i], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::printf("%s: error %lu\n", to_utf8(argv[i]).c_str(), GetLastError());
        } else {
            BY_HANDLE_FILE_INFORMATION about{};
            GetFileInformationByHandle(file, &about);
            std::printf("%s: opened, volume %08lx, index %08lx%08lx, type %lu\n", to_utf8(argv[i]).c_str(),
                        about.dwVolumeSerialNumber, about.nFileIndexHigh, about.nFileIndexLow,
                        GetFileType(file));
            CloseHandle(file);
        }
    }
    return 0;
}

int write_one_byte(const wchar_t* path)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("open: error %lu\n", GetLastError());
        return 1;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, "x", 1, &written, nullptr);
    DWORD error = ok ? 0 : GetLastError();
    BOOL flushed = FlushFileBuffers(file);
    DWORD flush_error = flushed ? 0 : GetLastError();
    std::printf("write: %s %lu, flush: %s %lu\n", ok ? "ok" : "error", ok ? written : error,
                flushed ? "ok" : "error", flush_error);
    CloseHandle(file);
    return 0;
}

int hold_open(const wchar_t* path, const wchar_t* milliseconds, bool share_delete)
{
    HANDLE file = CreateFileW(path, GENERIC_READ | (share_delete ? 0 : GENERIC_WRITE),
                              share_delete ? FILE_SHARE_READ | FILE_SHARE_DELETE : 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("hold: error %lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::wcstoul(milliseconds, nullptr, 0)));
    CloseHandle(file);
    return 0;
}

int serve_pipe(const wchar_t* name, const wchar_t* path, const wchar_t* milliseconds)
{
    const std::wstring pipe = std::wstring(L"\\\\.\\pipe\\") + name;
    HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16,
                                     1 << 16, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) {
        std::printf("serve: error %lu\n", GetLastError());
        return 1;
    }
    std::printf("serving\n");
    std::fflush(stdout);
    if (!ConnectNamedPipe(server, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
        std::printf("connect: error %lu\n", GetLastError());
        return 1;
    }
    Sleep(static_cast<DWORD>(std::wcstoul(milliseconds, nullptr, 0)));
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char buffer[1 << 16];
    DWORD count = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        DWORD written = 0;
        WriteFile(server, buffer, count, &written, nullptr);
    }
    FlushFileBuffers(server);
    CloseHandle(file);
    CloseHandle(server);
    return 0;
}

int replace_file(const wchar_t* from, const wchar_t* to)
{
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING)) {
        std::printf("replace: ok\n");
    } else {
        std::printf("replace: error %lu\n", GetLastError());
    }
    return 0;
}

BOOL WINAPI on_control(DWORD event)
{
    std::printf("control event %lu\n", event);
    std::fflush(stdout);
    ExitProcess(1);
}

int wait_for_control(const wchar_t* milliseconds)
{
    SetConsoleCtrlHandler(on_control, TRUE);
    std::printf("waiting\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::wcstoul(milliseconds, nullptr, 0)));
    std::printf("no event\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring what = argc > 1 ? argv[1] : L"";
    if (what == L"status" && argc > 2) {
        std::exit(static_cast<int>(std::wcstol(argv[2], nullptr, 0)));
    }
    if (what == L"exit-process" && argc > 2) {
        ExitProcess(static_cast<UINT>(std::wcstoul(argv[2], nullptr, 0)));
    }
    if (what == L"abort") {
        std::abort();
    }
    if (what == L"crash") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    if (what == L"lines") {
        std::printf("out 1\nout 2\n");
        std::fflush(stdout);
        std::fprintf(stderr, "err\n");
        return 0;
    }
    if (what == L"args") {
        return print_arguments(argc, argv);
    }
    if (what == L"cwd") {
        wchar_t folder[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, folder);
        std::printf("%s\n", to_utf8(folder).c_str());
        return 0;
    }
    if (what == L"stdin") {
        long count = 0;
        while (std::getchar() != EOF) {
            ++count;
        }
        std::printf("%ld bytes\n", count);
        return 0;
    }
    if (what == L"open") {
        return print_opens(argc, argv);
    }
    if (what == L"write" && argc > 2) {
        return write_one_byte(argv[2]);
    }
    if (what == L"hold" && argc > 3) {
        return hold_open(argv[2], argv[3], argc > 4 && std::wstring(argv[4]) == L"delete");
    }
    if (what == L"serve" && argc > 4) {
        return serve_pipe(argv[2], argv[3], argv[4]);
    }
    if (what == L"replace" && argc > 3) {
        return replace_file(argv[2], argv[3]);
    }
    if (what == L"ctrl" && argc > 2) {
        return wait_for_control(argv[2]);
    }
    std::fprintf(stderr, "usage: launcher_probe status|exit-process|abort|crash|lines|args|cwd|stdin|open|write|"
                         "hold|serve|replace|ctrl ...\n");
    return 2;
}

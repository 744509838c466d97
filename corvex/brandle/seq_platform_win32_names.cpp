// Where names lead on Windows, how an output can be written there, and plain
// file handles: opening, reading, writing.
//
// Windows itself turns a name into a full path as text before it opens
// anything ("sub\..\out.hex" is "out.hex" whatever "sub" is), so a name is
// followed by making it a full path (seq_platform_win32.h) and asking what
// is there. A symbolic link or junction there is followed to the file it
// finally names (GetFinalPathNameByHandleW), so that an output through a
// link replaces the file behind it and keeps the link; a link to nothing is
// refused. The folder that holds the file is kept open without letting
// others delete it: while the run holds it, NTFS lets nobody rename or
// delete it or a folder above it, so its path stays the one the run
// creates and renames in. Reserved device names (NUL, CON, COM1, and on
// older Windows NUL.txt too) and named pipes are written directly, as
// devices and FIFOs are on Linux.
#include "seq_file_target.h"
#include "seq_platform.h"
#include "seq_platform_win32.h"

#include <functional>

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool starts_with(std::wstring_view text, std::wstring_view start)
{
    return text.size() >= start.size()
           && CompareStringOrdinal(text.data(), static_cast<int>(start.size()), start.data(),
                                   static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

bool is_drive_root(std::wstring_view path)
{
    return (path.size() == 3 && path[1] == L':' && path[2] == L'\\')
           || (path.size() == 7 && starts_with(path, L"\\\\?\\") && path[5] == L':' && path[6] == L'\\');
}

/// "\\server\share\" and "\\?\UNC\server\share\": the root of a share.
bool is_share_root(std::wstring_view path)
{
    size_t at = starts_with(path, L"\\\\?\\UNC\\") ? 8 : starts_with(path, L"\\\\") ? 2 : std::wstring_view::npos;
    if (at == std::wstring_view::npos || is_drive_root(path)) {
        return false;
    }
    at = path.find(L'\\', at);                 // after the server
    at = at == std::wstring_view::npos ? at : path.find(L'\\', at + 1);  // after the share
    return at == std::wstring_view::npos || at + 1 == path.size();
}

bool is_root(std::wstring_view path) { return is_drive_root(path) || is_share_root(path); }

SEQ_FILE_STATUS status_of(HANDLE file, const BY_HANDLE_FILE_INFORMATION& about)
{
    SEQ_FILE_STATUS status;
    if ((about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        status.m_type = SEQ_FILE_TYPE::FOLDER;
    } else {
        switch (GetFileType(file)) {
        case FILE_TYPE_DISK:
            status.m_type = SEQ_FILE_TYPE::REGULAR;
            break;
        case FILE_TYPE_CHAR:
            status.m_type = SEQ_FILE_TYPE::DEVICE;
            break;
        case FILE_TYPE_PIPE:
            status.m_type = SEQ_FILE_TYPE::FIFO;
            break;
        default:
            status.m_type = SEQ_FILE_TYPE::OTHER;
            break;
        }
    }
    status.m_id = {about.dwVolumeSerialNumber, uint64_t{about.nFileIndexHigh} << 32 | about.nFileIndexLow};
    status.m_size = uint64_t{about.nFileSizeHigh} << 32 | about.nFileSizeLow;
    return status;
}

/// A device has no file index: it is known by its path.
SEQ_FILE_STATUS device_status(const std::wstring& path)
{
    SEQ_FILE_STATUS status;
    status.m_type = is_pipe_path(path) ? SEQ_FILE_TYPE::FIFO : SEQ_FILE_TYPE::DEVICE;
    std::wstring upper = path;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    status.m_id = {0, std::hash<std::wstring>()(upper)};
    return status;
}

/// Opens what a full path names, to ask about it (also a folder);
/// `follow`: through a link to what it finally names.
HANDLE open_to_ask(const std::wstring& path, bool follow)
{
    return CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

/// Whether `path` would open with `access` for this user: a file another
/// program holds now may be free by the time the run needs it, and one
/// that another run is replacing this moment (it has no name between the
/// two renames of a replace) is in nobody's way.
bool may_open(const std::wstring& path, DWORD access)
{
    const HANDLE file = CreateFileW(system_path(path).c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_NOT_FOUND;
    }
    CloseHandle(file);
    return true;
}

/// Opens the folder `path` for the run to work in: to read its identity,
/// not letting others rename or delete it, else (someone has it open to
/// delete it) as others do.
HANDLE open_folder(const std::wstring& path)
{
    const std::wstring name = system_path(path);
    const DWORD access = FILE_READ_ATTRIBUTES | FILE_TRAVERSE;
    HANDLE folder = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
        folder = CreateFileW(name.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                             nullptr);
    }
    return folder;
}

/// The path of the file a link finally leads to, or "" when it leads nowhere.
std::wstring final_path(const std::wstring& link)
{
    const HANDLE file = open_to_ask(link, true);
    if (file == INVALID_HANDLE_VALUE) {
        return std::wstring();
    }
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    }
    CloseHandle(file);
    if (length == 0 || length >= path.size()) {
        return std::wstring();
    }
    path.resize(length);
    // "\\?\C:\..." or "\\?\UNC\server\...": written as a user would.
    if (starts_with(path, L"\\\\?\\UNC\\")) {
        path.replace(0, 8, L"\\\\");
    } else if (starts_with(path, L"\\\\?\\") && !is_device_path(path)) {
        path.erase(0, 4);
    }
    return path;
}

bool is_link(HANDLE file, const BY_HANDLE_FILE_INFORMATION& about)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return (about.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
           && GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)
           && (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

/// How an existing regular file is written: replaced, in place, or not at all.
SEQ_WRITE_MODE plan_regular(const std::wstring& path, DWORD attributes, std::string& refusal)
{
    // Neither a replace nor a write may change it.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        refusal = "it is read-only";
        return SEQ_WRITE_MODE::REFUSED;
    }
    // A replace would succeed where the shell's ">" would not: ask as ">" would.
    if (!may_open(path, FILE_WRITE_DATA)) {
        return SEQ_WRITE_MODE::REFUSED;
    }
    // ReplaceFileW reads the file (its attributes and streams go to the new
    // one) and renames it away (DELETE on it, or on its folder's children),
    // and the folder takes the new file.
    if (may_open(path, FILE_READ_DATA | DELETE) && may_open(folder_part(path), FILE_ADD_FILE)) {
        return SEQ_WRITE_MODE::REPLACE;
    }
    return SEQ_WRITE_MODE::IN_PLACE;
}

SEQ_WRITE_MODE plan_output(const SEQ_FILE_TARGET& target, DWORD attributes, std::string& refusal)
{
    const bool stream = target.type() == SEQ_FILE_TYPE::FIFO || target.type() == SEQ_FILE_TYPE::DEVICE;
    switch (target.kind()) {
    case SEQ_FILE_TARGET::DESCRIPTOR:
    case SEQ_FILE_TARGET::UNRESOLVED:
        return stream ? SEQ_WRITE_MODE::DIRECT : SEQ_WRITE_MODE::REFUSED;
    case SEQ_FILE_TARGET::MISSING:
        return SEQ_WRITE_MODE::REPLACE;
    case SEQ_FILE_TARGET::EXISTING:
        break;
    }
    switch (target.type()) {
    case SEQ_FILE_TYPE::REGULAR:
        return plan_regular(wide_text(target.path()), attributes, refusal);
    case SEQ_FILE_TYPE::FOLDER:
        return SEQ_WRITE_MODE::REFUSED;
    default:
        return SEQ_WRITE_MODE::DIRECT;
    }
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

} // namespace

// --- Names and paths (seq_platform_win32.h) ----------------------------------------------

std::wstring wide_text(std::string_view text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::string utf8_text(std::wstring_view text)
{
    if (text.empty()) {
        return std::string();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

std::wstring full_path(const std::string& name)
{
    const std::wstring wide = wide_text(name);
    if (wide.empty()) {
        return std::wstring();
    }
    DWORD size = MAX_PATH;
    for (;;) {
        std::wstring path(size, L'\0');
        const DWORD length = GetFullPathNameW(wide.c_str(), size, path.data(), nullptr);
        if (length == 0) {
            return std::wstring();
        }
        if (length < size) {
            path.resize(length);
            return path;
        }
        size = length;
    }
}

bool is_device_path(std::wstring_view path)
{
    // "\\.\C:\..." reaches a file through the device namespace: a file.
    const bool drive_path = path.size() >= 7 && path[5] == L':' && path[6] == L'\\';
    return starts_with(path, L"\\\\.\\") && !drive_path;
}

bool is_pipe_path(std::wstring_view path) { return starts_with(path, L"\\\\.\\pipe\\"); }

std::wstring system_path(const std::wstring& path)
{
    if (starts_with(path, L"\\\\?\\") || is_device_path(path)) {
        return path;
    }
    if (starts_with(path, L"\\\\.\\")) {
        return L"\\\\?\\" + path.substr(4);
    }
    if (starts_with(path, L"\\\\")) {
        return L"\\\\?\\UNC\\" + path.substr(2);
    }
    return L"\\\\?\\" + path;
}

std::wstring folder_part(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos) {
        return path;
    }
    std::wstring folder = path.substr(0, separator);
    // "C:" alone is the drive's current folder, "\\?\C:" the volume itself.
    if (is_root(folder + L'\\')) {
        folder += L'\\';
    }
    return folder;
}

std::wstring last_part(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// --- Where names lead ----------------------------------------------------------------------

void seq_follow_name(SEQ_FILE_TARGET& target, bool for_output)
{
    target.m_kind = SEQ_FILE_TARGET::UNRESOLVED;
    std::wstring path = full_path(target.m_name);
    // "out\" is no file, existing or new: the system would refuse it too.
    const bool names_folder = target.m_name.size() > 1 && is_separator(target.m_name.back());
    while (path.size() > 1 && is_separator(path.back()) && !is_root(path)) {
        path.pop_back();
    }
    DWORD attributes = 0;
    if (path.empty()) {
        // Not a name Windows can take at all.
    } else if (is_device_path(path)) {
        target.m_kind = SEQ_FILE_TARGET::EXISTING;
        target.m_status = device_status(path);
    } else {
        HANDLE file = open_to_ask(path, false);
        BY_HANDLE_FILE_INFORMATION about{};
        if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &about) && is_link(file, about)) {
            CloseHandle(file);
            path = final_path(path);  // "" for a link to nothing
            file = path.empty() ? INVALID_HANDLE_VALUE : open_to_ask(path, false);
        }
        if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &about)) {
            target.m_kind = SEQ_FILE_TARGET::EXISTING;
            target.m_status = status_of(file, about);
            attributes = about.dwFileAttributes;
        } else if (!path.empty()) {
            const DWORD error = GetLastError();
            target.m_kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                ? SEQ_FILE_TARGET::MISSING
                                : SEQ_FILE_TARGET::UNRESOLVED;
        }
        close_handle(file);
        if (!path.empty() && !is_root(path)) {
            target.m_folder = reinterpret_cast<SEQ_HANDLE>(open_folder(folder_part(path)));
            target.m_base = utf8_text(last_part(path));
        }
    }
    if (!path.empty()) {
        target.m_path = utf8_text(path);
    }
    if (names_folder && !(target.m_kind == SEQ_FILE_TARGET::EXISTING && target.type() == SEQ_FILE_TYPE::FOLDER)) {
        target.m_kind = SEQ_FILE_TARGET::UNRESOLVED;
        target.m_status = SEQ_FILE_STATUS();
    }
    if (for_output) {
        target.m_write_mode = plan_output(target, attributes, target.m_refusal);
    }
}

bool seq_folder_id(SEQ_HANDLE folder, SEQ_FILE_ID& id)
{
    BY_HANDLE_FILE_INFORMATION about{};
    if (folder == SEQ_NO_HANDLE || !GetFileInformationByHandle(reinterpret_cast<HANDLE>(folder), &about)) {
        return false;
    }
    id = {about.dwVolumeSerialNumber, uint64_t{about.nFileIndexHigh} << 32 | about.nFileIndexLow};
    return true;
}

void seq_close_folder(SEQ_HANDLE folder) { close_handle(reinterpret_cast<HANDLE>(folder)); }

bool seq_is_folder(const std::string& path)
{
    const std::wstring full = full_path(path);
    const DWORD attributes = full.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(system_path(full).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool seq_same_name(const std::string& left, const std::string& right)
{
    return CompareStringOrdinal(wide_text(left).c_str(), -1, wide_text(right).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// --- Reading and writing -------------------------------------------------------------------

SEQ_HANDLE seq_open_source(const std::string& name, SEQ_FILE_STATUS& status)
{
    const std::wstring path = full_path(name);
    if (path.empty()) {
        return SEQ_NO_HANDLE;
    }
    // Read as bytes: Ctrl-Z is a byte like any other, and a line's CR LF is
    // split off as on Linux. Without FILE_FLAG_BACKUP_SEMANTICS a folder
    // does not open.
    const HANDLE source = CreateFileW(system_path(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        return SEQ_NO_HANDLE;
    }
    BY_HANDLE_FILE_INFORMATION about{};
    if (GetFileType(source) == FILE_TYPE_DISK && GetFileInformationByHandle(source, &about)) {
        status = status_of(source, about);
    } else {
        status = device_status(path);
        status.m_type = GetFileType(source) == FILE_TYPE_PIPE ? SEQ_FILE_TYPE::FIFO : SEQ_FILE_TYPE::DEVICE;
    }
    return reinterpret_cast<SEQ_HANDLE>(source);
}

int64_t seq_read(SEQ_HANDLE handle, char* buffer, size_t size)
{
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : DWORD{1} << 30);
    if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, wanted, &count, nullptr)) {
        // A pipe whose writer has gone has simply ended.
        const DWORD error = GetLastError();
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return count;
}

SEQ_HANDLE seq_open_direct(const SEQ_FILE_TARGET& target)
{
    const HANDLE output = CreateFileW(system_path(wide_text(target.path())).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (output != INVALID_HANDLE_VALUE && GetFileType(output) == FILE_TYPE_DISK) {
        // It became a regular file since it was looked at: not written directly.
        CloseHandle(output);
        return SEQ_NO_HANDLE;
    }
    return reinterpret_cast<SEQ_HANDLE>(output);
}

SEQ_HANDLE seq_open_in_place(const SEQ_FILE_TARGET& target)
{
    const HANDLE output = CreateFileW(system_path(wide_text(target.path())).c_str(), GENERIC_WRITE, SHARE_ALL,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION about{};
    if (output != INVALID_HANDLE_VALUE
        && (!GetFileInformationByHandle(output, &about) || !(status_of(output, about).m_id == target.status().m_id))) {
        CloseHandle(output);  // another file took the name since it was looked at
        return SEQ_NO_HANDLE;
    }
    return reinterpret_cast<SEQ_HANDLE>(output);
}

bool seq_write(SEQ_HANDLE handle, const char* data, size_t size)
{
    while (size > 0) {
        const DWORD wanted = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : DWORD{1} << 30);
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle), data, wanted, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool seq_write_in_place(SEQ_HANDLE handle, const char* data, size_t size, std::string& cause)
{
    const HANDLE output = reinterpret_cast<HANDLE>(handle);
    // Room first (the file's allocation, which changes no byte): a full disk
    // is found before the file changes. Only ever grown: a smaller
    // allocation would cut the file.
    LARGE_INTEGER current{};
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (GetFileSizeEx(output, &current) && current.QuadPart < room.AllocationSize.QuadPart
        && !SetFileInformationByHandle(output, FileAllocationInfo, &room, sizeof room)
        && GetLastError() != ERROR_INVALID_PARAMETER && GetLastError() != ERROR_NOT_SUPPORTED) {
        cause = error_text(GetLastError());
        return false;
    }
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(output, at, nullptr, FILE_BEGIN) || !seq_write(handle, data, size)) {
        cause = error_text(GetLastError());
        return false;
    }
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(output, at, nullptr, FILE_BEGIN) || !SetEndOfFile(output)) {
        cause = error_text(GetLastError());
        return false;
    }
    return true;
}

bool seq_close(SEQ_HANDLE handle) { return CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0; }

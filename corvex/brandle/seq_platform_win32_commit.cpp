// Temporaries and the commit on Windows: new files beside the outputs that
// no other program can open while they are written, the replace that puts
// one in place and keeps the old file under a backup name, and the folder
// locks around it all.
//
// A temporary is opened without sharing but deletion, and marked for
// deletion until it is complete: a run killed while it computes
// (TerminateProcess cannot be caught) leaves no temporary behind, and the
// clean-up can delete one that is still open. An existing file is replaced
// by ReplaceFileW, which gives the new file the old one's attributes,
// security and streams and keeps the old file under the backup name until
// the run settles; a new one is renamed in by MoveFileExW. Windows refuses
// to rename a file that another program has open without delete sharing
// (an editor, a simulator, a virus scanner for a moment), and a read-only
// file: ready() looks for both before anything is replaced, a short hold is
// waited for, and a replace that still fails is put back with the others.
#include "seq_diagnostics.h"
#include "seq_file_target.h"
#include "seq_platform.h"
#include "seq_platform_win32.h"

#include <algorithm>

namespace {

constexpr int CREATE_ATTEMPTS = 100;

/// The path the calls take for `name` in the folder of `target`.
std::wstring path_in_folder(const SEQ_FILE_TARGET& target, const std::string& name)
{
    std::wstring path = folder_part(wide_text(target.path()));
    if (path.back() != L'\\') {
        path += L'\\';
    }
    return system_path(path + wide_text(name));
}

std::wstring target_path(const SEQ_FILE_TARGET& target) { return system_path(wide_text(target.path())); }

bool file_exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

/// Marks an open file for deletion at its last close.
void delete_on_close(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

/// Takes that back; false when the file would still go at its close.
bool keep_at_close(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = FALSE;
    if (SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
        return true;
    }
    FILE_STANDARD_INFO standard{};
    return GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) && !standard.DeletePending;
}

/// Deletes a file, read-only or not.
void delete_file(const std::wstring& path)
{
    if (!DeleteFileW(path.c_str()) && GetLastError() == ERROR_ACCESS_DENIED
        && SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        DeleteFileW(path.c_str());
    }
}

} // namespace

// --- SEQ_TEMPORARY -------------------------------------------------------------------------

bool SEQ_TEMPORARY::create(const SEQ_FILE_TARGET& target)
{
    RAVLIN_CHECK(m_state == NONE);
    if (target.folder() == SEQ_NO_HANDLE) {
        return false;
    }
    const SEQ_INTERRUPTIONS_HELD held;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < CREATE_ATTEMPTS && file == INVALID_HANDLE_VALUE; ++attempt) {
        m_name = seq_temporary_name(target.base());
        // Shared with nobody but a deleter: private while it is written.
        file = CreateFileW(path_in_folder(target, m_name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS
            && GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        m_name.clear();
        return false;
    }
    // Gone with the process until complete(), however the process ends. A
    // file system without deletion at close just keeps it until clean-up.
    delete_on_close(file);
    m_target = &target;
    m_handle = reinterpret_cast<SEQ_HANDLE>(file);
    m_state = WRITING;
    m_slot = list(this);
    return true;
}

bool SEQ_TEMPORARY::complete()
{
    if (m_handle == SEQ_NO_HANDLE) {
        return false;
    }
    const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    // Kept from now on: it waits for the commit. (It takes the old file's
    // attributes and security as it replaces it; a new output has what a
    // plain create gives in its folder.)
    const bool kept = keep_at_close(file);
    m_handle = SEQ_NO_HANDLE;
    return seq_close(reinterpret_cast<SEQ_HANDLE>(file)) && kept;
}

bool SEQ_TEMPORARY::ready(std::string& cause) const
{
    if (m_state != WRITING) {
        return false;
    }
    const std::wstring target = target_path(*m_target);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return true;  // nothing there (any more): nothing in the way
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        cause = "it is read-only";
        return false;
    }
    // The replace renames the old file away, which another program that has
    // it open without delete sharing prevents: as long as it holds it.
    HANDLE probe = INVALID_HANDLE_VALUE;
    const bool free = retry_while_held([&] {
        probe = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        return probe != INVALID_HANDLE_VALUE;
    });
    if (!free) {
        const DWORD error = GetLastError();
        cause = error_text(error);
        return error == ERROR_FILE_NOT_FOUND;
    }
    CloseHandle(probe);
    return true;
}

bool SEQ_TEMPORARY::replace(std::string& cause)
{
    RAVLIN_CHECK(m_state == WRITING && m_handle == SEQ_NO_HANDLE);
    const std::wstring temporary = path_in_folder(*m_target, m_name);
    const std::wstring target = target_path(*m_target);
    const SEQ_INTERRUPTIONS_HELD held;
    if (!file_exists(target)) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), 0)) {
            m_state = CREATED;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) {
            cause = error_text(GetLastError());
            return false;
        }
        // A file took the name since it was looked at: replaced like any other.
    }
    m_backup = seq_temporary_name(m_target->base());
    const std::wstring backup = path_in_folder(*m_target, m_backup);
    if (retry_while_held([&] {
            return ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(),
                                REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)
                   != 0;
        })) {
        m_state = BACKED_UP;
        return true;
    }
    const DWORD error = GetLastError();
    // ReplaceFileW may fail after it moved the old file to the backup name
    // (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2): that is undone here.
    if (!file_exists(target) && file_exists(backup)) {
        MoveFileExW(backup.c_str(), target.c_str(), 0);
    }
    m_backup.clear();
    cause = error_text(error);
    return false;
}

void SEQ_TEMPORARY::put_back()
{
    const SEQ_INTERRUPTIONS_HELD held;
    if (m_state == BACKED_UP) {
        const std::wstring backup = path_in_folder(*m_target, m_backup);
        const std::wstring target = target_path(*m_target);
        // The new file goes with the move.
        if (retry_while_held([&] { return MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING); })) {
            m_state = NONE;
            unlist();
        }
    } else if (m_state == CREATED) {
        if (MoveFileExW(target_path(*m_target).c_str(), path_in_folder(*m_target, m_name).c_str(), 0)) {
            m_state = WRITING;
        }
    }
}

void SEQ_TEMPORARY::settle()
{
    const SEQ_INTERRUPTIONS_HELD held;
    if (m_state == BACKED_UP) {
        // Another program that has the old file open with delete sharing
        // keeps it until it lets go; its name goes now.
        delete_file(path_in_folder(*m_target, m_backup));
    }
    if (m_state != WRITING) {
        m_state = NONE;
        unlist();
    }
}

void SEQ_TEMPORARY::discard()
{
    if (m_state == NONE && m_handle == SEQ_NO_HANDLE) {
        return;
    }
    const SEQ_INTERRUPTIONS_HELD held;
    if (m_handle != SEQ_NO_HANDLE) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));  // and the file goes, marked for deletion
        m_handle = SEQ_NO_HANDLE;
    }
    clean_up_in_handler();
    m_state = NONE;
    unlist();
}

// Runs in the console event's thread too, while the program's thread waits
// (see seq_platform_win32.cpp): any call may be made.
void SEQ_TEMPORARY::clean_up_in_handler() const
{
    if (m_state == NONE) {
        return;
    }
    const std::wstring temporary = path_in_folder(*m_target, m_name);
    const std::wstring target = target_path(*m_target);
    switch (m_state) {
    case BACKED_UP:
        MoveFileExW(path_in_folder(*m_target, m_backup).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
        return;  // the new file went with the move
    case CREATED:
        MoveFileExW(target.c_str(), temporary.c_str(), 0);
        break;
    default:
        break;
    }
    // Still open (interrupted while written), it is marked for deletion and
    // goes with the process; this removes it otherwise.
    DeleteFileW(temporary.c_str());
}

// --- SEQ_FOLDER_LOCKS ----------------------------------------------------------------------
//
// A folder is locked with a named mutex of the session's and services'
// common namespace, named after the folder's identity: a folder handle
// cannot be locked, and the mutex of a run that was killed is simply
// abandoned, which the next run takes as free.

void SEQ_FOLDER_LOCKS::add(const SEQ_FILE_TARGET& target)
{
    RAVLIN_CHECK(!m_locked);
    if (target.folder() == SEQ_NO_HANDLE
        || std::find(m_added.begin(), m_added.end(), target.folder()) != m_added.end()) {
        return;  // most outputs share the working folder
    }
    m_added.push_back(target.folder());
    SEQ_FILE_ID id;
    if (!seq_folder_id(target.folder(), id)) {
        return;
    }
    const auto before = [](const std::pair<SEQ_FILE_ID, SEQ_HANDLE>& entry, const SEQ_FILE_ID& key) {
        return entry.first.m_device != key.m_device ? entry.first.m_device < key.m_device : entry.first.m_file < key.m_file;
    };
    const auto at = std::lower_bound(m_folders.begin(), m_folders.end(), id, before);
    if (at != m_folders.end() && at->first == id) {
        return;
    }
    wchar_t name[64];
    swprintf(name, sizeof name / sizeof name[0], L"Global\\ravlin-folder-%08llx-%016llx",
             static_cast<unsigned long long>(id.m_device), static_cast<unsigned long long>(id.m_file));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
        return;  // a lock another user's run made, which this one may not use: not locked
    }
    m_folders.insert(at, {id, reinterpret_cast<SEQ_HANDLE>(mutex)});
}

void SEQ_FOLDER_LOCKS::lock()
{
    // In the order of the folders' identities, the same for every run.
    for (const auto& folder : m_folders) {
        WaitForSingleObject(reinterpret_cast<HANDLE>(folder.second), INFINITE);  // also WAIT_ABANDONED: taken
    }
    m_locked = true;
}

void SEQ_FOLDER_LOCKS::release()
{
    for (const auto& folder : m_folders) {
        if (m_locked) {
            ReleaseMutex(reinterpret_cast<HANDLE>(folder.second));
        }
        CloseHandle(reinterpret_cast<HANDLE>(folder.second));
    }
    m_folders.clear();
    m_added.clear();
    m_locked = false;
}

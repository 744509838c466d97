// What the three Windows platform files share: names in UTF-8 and UTF-16,
// the paths they are opened by, the system's words for an error, and the
// retries of a file another program holds for a moment. Only the
// seq_platform_win32*.cpp files include it.
//
// A name is made a full path once (GetFullPathNameW, which applies every
// rule of Windows' own: both separators, drive-relative names such as
// "C:file", UNC names, "." and ".." taken away as text, trailing dots and
// spaces dropped, reserved device names such as NUL), and that path is
// opened with the "\\?\" prefix, which takes it as it is and lifts the
// limit of 260 characters.
#ifndef SEQ_PLATFORM_WIN32_H
#define SEQ_PLATFORM_WIN32_H

#include <windows.h>

#include <string>
#include <string_view>

/// UTF-8 to UTF-16 and back. Invalid UTF-8 and lone surrogates become U+FFFD.
std::wstring wide_text(std::string_view text);
std::string utf8_text(std::wstring_view text);

/// The full path of `name` as Windows would take it ("" when it cannot):
/// "C:\work\out.hex", "\\server\share\out.hex", or a device's "\\.\NUL".
std::wstring full_path(const std::string& name);
/// Whether a full path names a device ("\\.\NUL", "\\.\COM1", a named pipe).
bool is_device_path(std::wstring_view path);
/// Whether it names a named pipe ("\\.\pipe\name").
bool is_pipe_path(std::wstring_view path);
/// A full path as the file calls take it: with "\\?\" (or "\\?\UNC\") in
/// front, so that its length is no limit; a device's path as it is.
std::wstring system_path(const std::wstring& path);
/// The folder part of a full path and its last component ("C:\" and "out.hex").
std::wstring folder_part(const std::wstring& path);
std::wstring last_part(const std::wstring& path);

/// The system's words for `error`, for a message's end: the usual errors in
/// the Linux build's words ("Permission denied"), the rest as Windows says.
std::string error_text(DWORD error);

/// Whether `error` means that another program has the file open in a way
/// that stops this call: the retries below wait for it.
bool is_held_elsewhere(DWORD error);
/// Calls `attempt` until it succeeds or fails otherwise than with a file held
/// elsewhere, for up to about a second (a virus scanner or an indexer holds
/// a new file a moment); GetLastError() is the last attempt's.
template <typename ATTEMPT>
bool retry_while_held(ATTEMPT attempt)
{
    constexpr int ATTEMPTS = 20;
    constexpr DWORD WAIT_MS = 50;
    for (int round = 1;; ++round) {
        if (attempt()) {
            return true;
        }
        const DWORD error = GetLastError();
        if (round == ATTEMPTS || !is_held_elsewhere(error)) {
            SetLastError(error);
            return false;
        }
        Sleep(WAIT_MS);
    }
}

/// Closes a handle that may be INVALID_HANDLE_VALUE.
void close_handle(HANDLE handle);

#endif

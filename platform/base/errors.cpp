/*
 * Keeps each thread's last error code and, for failures that came from a C library call, the errno
 * behind it. The errno is kept so that LastErrorText can give the system's own wording. Its text
 * comes from strerror when there is an errno, otherwise from the fixed text for the code,
 * otherwise from a numbered message.
 */
#include "platform/base/errors.h"

#include <cstring>

namespace {
thread_local DWORD t_lastError = 0;
// Zero means the last error came with no errno, so LastErrorText falls back to the text for the
// code.
thread_local int t_lastErrno = 0;

// Fixed text for the codes declared beside these functions; any other code gets nullptr, which
// LastErrorText turns into a numbered message.
const char* CodeText(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return "The operation completed successfully.";
        case ERROR_INVALID_FUNCTION:
            return "The device does not support this function.";
        case ERROR_FILE_NOT_FOUND:
            return "The device or file was not found.";
        case ERROR_ACCESS_DENIED:
            return "Access is denied.";
        case ERROR_INVALID_HANDLE:
            return "The handle is invalid.";
        case ERROR_GEN_FAILURE:
            return "The device is not working.";
        case ERROR_SHARING_VIOLATION:
            return "Another program is using the file.";
        case ERROR_NOT_SUPPORTED:
            return "The request is not supported.";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_MORE_DATA:
            return "More data is available.";
        case ERROR_NO_MORE_ITEMS:
            return "No more data is available.";
        case ERROR_TIMEOUT:
            return "The operation timed out.";
        case ERROR_PRIVILEGE_NOT_HELD:
            return "A required privilege is not held.";
        case ERROR_DEVICE_REMOVED:
            return "The device has been removed.";
        default:
            return nullptr;
    }
}
}  // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD error) {
    t_lastError = error;
    // Cleared so that LastErrorText does not describe an errno left over from an earlier failure.
    t_lastErrno = 0;
}
void SetLastErrorFromErrno(DWORD error, int errnum) {
    t_lastError = error;
    t_lastErrno = errnum;
}

std::string LastErrorText() {
    if (t_lastErrno != 0) return std::strerror(t_lastErrno);
    if (const char* text = CodeText(t_lastError)) return text;
    // A code with no text, such as 4000, reads "Error 4000.".
    return "Error " + std::to_string(t_lastError) + ".";
}

#include "sharedfilelock.h"

#include <QDir>

#include <windows.h>

namespace {

HANDLE handleOf(qintptr value)
{
    return reinterpret_cast<HANDLE>(value);
}

// The locked range: the whole file, from its first byte on, whatever its length.
constexpr DWORD WholeFileLow = MAXDWORD;
constexpr DWORD WholeFileHigh = MAXDWORD;

} // namespace

// Unlocked before the handle closes: the system frees the locks of a closed handle or an ended
// process too, but only when it gets round to it.
SharedFileLock::~SharedFileLock()
{
    if (handleOf(m_handle) == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED fromStart = {};
    UnlockFileEx(handleOf(m_handle), 0, WholeFileLow, WholeFileHigh, &fromStart);
    CloseHandle(handleOf(m_handle));
}

// A byte-range lock over the whole file. It belongs to this handle, so a second handle in the
// same process is kept out as well; the handle is not inherited by child processes.
SharedFileLock::Result SharedFileLock::tryLock()
{
    if (handleOf(m_handle) == INVALID_HANDLE_VALUE) {
        const std::wstring native = QDir::toNativeSeparators(m_path).toStdWString();
        m_handle = reinterpret_cast<qintptr>(
            CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (handleOf(m_handle) == INVALID_HANDLE_VALUE) {
        m_error = qt_error_string(int(GetLastError()));
        return Result::Unavailable;
    }
    OVERLAPPED fromStart = {};
    if (LockFileEx(handleOf(m_handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   WholeFileLow, WholeFileHigh, &fromStart))
        return Result::Taken;
    const DWORD cause = GetLastError();
    if (cause == ERROR_LOCK_VIOLATION)
        return Result::HeldElsewhere;
    m_error = qt_error_string(int(cause));
    return Result::Unavailable;
}

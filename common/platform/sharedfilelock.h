#pragma once

#include <QString>

#include <utility>

// An exclusive lock on a file, seen by every process that opens the same file, on this host
// or (where the file system passes locks on) another one sharing the folder. It goes with the
// holder: released when the holder is destroyed or its process ends, however it ends, so a
// lock left behind never blocks anyone. Built on each platform's own locks: an open-file-
// description lock (POSIX) or LockFileEx (Windows), on a descriptor or handle kept open.
class SharedFileLock
{
public:
    enum class Result
    {
        Taken,
        HeldElsewhere,
        Unavailable, // the file cannot be made or the file system keeps no such locks
    };

    explicit SharedFileLock(QString path) : m_path(std::move(path)) {}
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock &) = delete;
    SharedFileLock &operator=(const SharedFileLock &) = delete;

    Result tryLock();
    QString path() const { return m_path; }
    // Why the lock was unavailable.
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    // The open lock file: a POSIX descriptor or a Windows HANDLE, -1 (INVALID_HANDLE_VALUE) while
    // none is open.
    qintptr m_handle = -1;
};

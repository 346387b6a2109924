#include "sharedfilelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

SharedFileLock::~SharedFileLock()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

// An open-file-description lock: unlike a classic POSIX record lock it also keeps out a second
// holder in the same process, and closing another descriptor of the file does not drop it.
SharedFileLock::Result SharedFileLock::tryLock()
{
    if (m_handle < 0)
        m_handle =
            ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_handle < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Unavailable;
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(int(m_handle), F_OFD_SETLK, &whole) == 0)
        return Result::Taken;
    const int cause = errno;
    if (cause == EAGAIN || cause == EACCES)
        return Result::HeldElsewhere;
    m_error = QString::fromLocal8Bit(std::strerror(cause));
    return Result::Unavailable;
}

/*
 * Takes exclusive flock locks on a lock file. TFileLock waits for the lock and holds it for its
 * lifetime, while TryLockFile takes it without waiting and keeps it until ReleaseFileLock. Both
 * open the file through openLockFile, then lock the descriptor it returns.
 */
#include "platform/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a lock file without ever following a link: an existing file is opened with
// O_NOFOLLOW, a missing one created with O_CREAT | O_EXCL, so a link planted at the
// name (even one to a missing file) is refused and nothing is created through it.
int openLockFile(const QString &lockPath, mode_t mode, QString *error) {
    const QByteArray native = QFile::encodeName(lockPath);
    int fd = -1;
    // The retries are bounded. The existing file can vanish before it is opened (ENOENT again), or
    // appear before it is created (EEXIST), and a signal gives EINTR. Any other error ends the
    // loop at once.
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT)
            fd = ::open(native.constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
        if (fd < 0 && errno != EINTR && errno != EEXIST && errno != ENOENT)
            break;
    }
    if (fd < 0) {
        // errno is saved at once, since building the message below may change it.
        const int err = errno;
        if (error)
            *error = err == ELOOP ? QStringLiteral("%1 is a symbolic link; refused").arg(lockPath)
                                  : QStringLiteral("%1: %2").arg(
                                        lockPath, QString::fromLocal8Bit(std::strerror(err)));
        return -1;
    }
    struct stat st {};
    // The check runs on the open descriptor, so the object actually opened (a FIFO or device, say)
    // is what gets refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1 is not a regular file; refused").arg(lockPath);
        return -1;
    }
    return fd;
}

} // namespace

TFileLock::TFileLock(const QString &lockPath) {
    // The mode only matters when the file is created here, and the umask narrows it.
    const int fd = openLockFile(lockPath, 0666, &m_error);
    if (fd < 0)
        return;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return;
    }
    m_fd = fd;
}

TFileLock::~TFileLock() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

int TryLockFile(const QString &lockPath, QString *error) {
    const int fd = openLockFile(lockPath, 0600, error);
    if (fd < 0)
        return -1;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // When the lock is held elsewhere, *error is left untouched, which tells this case apart from
    // a failure to open.
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void ReleaseFileLock(int fd) {
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

#pragma once

#include <QString>

// An exclusive advisory lock (flock) on a lock file, held for the object's
// lifetime. Cooperating processes that lock the same file take turns; others
// are not kept out. The lock file is created when missing and never removed,
// so that two processes always lock the same inode. A symbolic link (or anything
// but a regular file) at its name is refused, never followed.
class TFileLock {
public:
    explicit TFileLock(const QString &lockPath);
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    // False when the lock file could not be opened or locked; the reason is in error().
    bool locked() const { return m_fd >= 0; }
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

// Takes an exclusive lock on the file without waiting. Returns the descriptor that
// holds it (released by ReleaseFileLock or when the process ends), or -1 when
// another process holds it or the file cannot be opened; only in the latter case
// is *error set.
int TryLockFile(const QString &lockPath, QString *error = nullptr);
void ReleaseFileLock(int fd);

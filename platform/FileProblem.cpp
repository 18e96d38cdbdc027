/*
 * Opens the path read-only and closes it at once. A failed open gives the system's error text, a
 * folder is reported as one, and anything else that opens gives an empty string.
 */
#include "platform/FileProblem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString FileReadProblem(const QString &path) {
    if (path.isEmpty())
        return QStringLiteral("no file name was given");
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st;
    const bool isDir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    return isDir ? QStringLiteral("it is a folder") : QString();
}

/*
 * Lists processes by walking the numeric entries of /proc: each pid's stat file gives the state
 * letter and flags used to leave out kernel threads and ended processes, and processName picks a
 * name from the exe link, then the first command-line word, then comm. The same stat parsing,
 * cutting after the last ')', also gives a process's start time, which together with its pid names
 * one process. Every read goes through readProcFile, which reads a file whole. KillProcess checks
 * the pid and then sends SIGKILL.
 */
#include "platform/ProcessList.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads a small /proc file whole; false when it cannot be opened (the process is gone or
// not ours to look at).
bool readProcFile(const QByteArray &path, QByteArray *out) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out->clear();
    char buf[4096];
    // Reads until end of file (n == 0) or an error; an interrupted read is retried, and any other
    // error ends the loop keeping what was read so far.
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out->append(buf, int(n));
    }
    ::close(fd);
    return true;
}

constexpr unsigned long KernelThreadFlag = 0x00200000; // PF_KTHREAD

// From /proc/<pid>/stat: the state letter and the flags, past the name in parentheses
// (which may itself hold blanks and parentheses).
bool readStat(const QByteArray &dir, char *state, unsigned long *flags) {
    QByteArray stat;
    if (!readProcFile(dir + "/stat", &stat))
        return false;
    // The name field may itself hold ')', so the last one ends it: in "42 (a) b) S 1 …" it is the
    // one after b, and mid(close + 2) skips ") " to start at "S".
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // fields[0] is the state and fields[6] the flags, which is the ninth field of the file.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // state ppid pgrp session tty_nr tpgid flags
    if (fields.size() < 7 || fields[0].isEmpty())
        return false;
    *state = fields[0].at(0);
    *flags = fields[6].toULong();
    return true;
}

QString processName(const QByteArray &dir) {
    char target[4096];
    // readlink does not terminate the buffer, so n gives the length; when the link cannot be read,
    // n is -1 and the fallbacks below apply.
    const ssize_t n = readlink((dir + "/exe").constData(), target, sizeof target - 1);
    if (n > 0) {
        QString exe = QFile::decodeName(QByteArray(target, int(n)));
        // The kernel appends this to the link when the executable file has been removed or
        // replaced; chopping it keeps the path.
        const QString deleted = QStringLiteral(" (deleted)");
        if (exe.endsWith(deleted))
            exe.chop(deleted.size());
        return exe;
    }
    QByteArray cmdline;
    if (readProcFile(dir + "/cmdline", &cmdline)) {
        // cmdline holds the arguments separated by NULs, so the text up to the first NUL is
        // argv[0]; with no NUL, indexOf gives -1 and left(-1) returns the whole array.
        const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
        if (!argv0.isEmpty())
            return QFile::decodeName(argv0);
    }
    QByteArray comm;
    if (readProcFile(dir + "/comm", &comm)) {
        // comm ends in a newline, which trimmed removes.
        comm = comm.trimmed();
        if (!comm.isEmpty())
            return QFile::decodeName(comm);
    }
    return QString();
}

} // namespace

bool ListProcesses(QVector<ProcessEntry> *list, QString *error) {
    list->clear();
    DIR *proc = opendir("/proc");
    if (!proc) {
        if (error)
            *error = QStringLiteral("Cannot read the process list: %1")
                         .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error; clearing errno before each call
        // means only a real error leaves it set.
        errno = 0;
        const dirent *entry = readdir(proc);
        if (!entry) {
            if (errno != 0) {
                ok = false;
                if (error)
                    *error = QStringLiteral("Cannot read the process list: %1")
                                 .arg(QString::fromLocal8Bit(strerror(errno)));
            }
            break;
        }
        char *end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        // Only names made entirely of digits are process folders; "self" and similar entries stop
        // strtoul early and are skipped.
        if (!end || *end != '\0' || pid == 0 || entry->d_name[0] == '\0')
            continue;
        const QByteArray dir = QByteArray("/proc/") + entry->d_name;
        char state = 0;
        unsigned long flags = 0;
        if (!readStat(dir, &state, &flags))
            continue; // vanished
        // Zombie ('Z') and dead ('X') processes have ended.
        if ((flags & KernelThreadFlag) || state == 'Z' || state == 'X')
            continue;
        const QString name = processName(dir);
        if (name.isEmpty())
            continue;
        list->append(ProcessEntry{quint32(pid), name});
    }
    closedir(proc);
    // readdir order is unspecified, hence the sort by pid.
    std::sort(list->begin(), list->end(),
              [](const ProcessEntry &a, const ProcessEntry &b) { return a.pid < b.pid; });
    return ok;
}

int KillProcess(quint32 pid) {
    // pid 0 and values that turn negative would address whole process groups.
    if (pid == 0 || pid > quint32(INT32_MAX))
        return ESRCH;
    // On refusal kill returns -1 and sets errno, which is returned as it stands.
    return ::kill(pid_t(pid), SIGKILL) == 0 ? 0 : errno;
}

quint64 ProcessStartTime(qint64 pid) {
    if (pid <= 0)
        return 0;
    QByteArray stat;
    if (!readProcFile("/proc/" + QByteArray::number(pid) + "/stat", &stat))
        return 0;
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // field 3 (state) is fields[0]; field 22 (starttime) is fields[19]
    if (fields.size() < 20 || fields[0].isEmpty() || fields[0].at(0) == 'X')
        return 0;
    return fields[19].toULongLong();
}

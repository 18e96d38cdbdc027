#include "platform/FileCopyKernel.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool g_kernelCopy = true;
constexpr size_t BufferSize = 524288;
// What the kernel copies between two looks at goOn: a millisecond or a few of work from
// the page cache, so a break is seen long before anyone notices the wait.
constexpr size_t KernelChunk = size_t(1) << 20;
constexpr int MaxLinkDepth = 40;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now; false when the close reports an error (data not stored).
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

FileCopyResult copyData(int in, int out, const CopyGoOn &goOn) {
    if (g_kernelCopy) {
        // Any error here (unsupported pair of files, full disk, ...) leaves the offsets
        // after the bytes already copied; the loop below carries on from there and
        // tells a read error from a write error.
        bool copiedSome = false;
        for (;;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, KernelChunk, 0);
            if (n > 0) {
                copiedSome = true;
                if (goOn && !goOn())
                    return FileCopyResult::Cancelled;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // End of the source after bytes went across: nothing left for the loop.
            // Zero at once proves nothing (some kernels report it for files whose size
            // reads as 0, such as those under /proc), so the loop has a look then.
            if (n == 0 && copiedSome)
                return FileCopyResult::Copied;
            break;
        }
    }
    std::unique_ptr<char[]> buffer(new char[BufferSize]);
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), BufferSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileCopyResult::ReadFailed;
        }
        if (got == 0)
            return FileCopyResult::Copied;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer.get() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return FileCopyResult::WriteFailed;
            done += put;
        }
        if (goOn && !goOn())
            return FileCopyResult::Cancelled;
    }
}

// The path a target names once symbolic links are followed (the link's own path when
// the chain is too long; opening it then fails like any unusable target). `*found` is
// what stat says of that path (taken from the lstat when it is not a link, saving a
// second look at it), with `*error` 0; else `*error` is the failed call's errno.
QByteArray followLinks(const QByteArray &path, struct stat *found, int *error) {
    QByteArray current = path;
    auto statLink = [&] {
        *error = ::stat(current.constData(), found) == 0 ? 0 : errno;
        return current;
    };
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat &st = *found;
        if (::lstat(current.constData(), &st) != 0) {
            *error = errno;
            return current;
        }
        if (!S_ISLNK(st.st_mode)) {
            *error = 0;
            return current;
        }
        QByteArray link(4096, '\0');
        const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (n <= 0 || n >= link.size())
            return statLink();
        link.truncate(n);
        if (!link.startsWith('/')) {
            const int slash = current.lastIndexOf('/');
            link = (slash >= 0 ? current.left(slash + 1) : QByteArray()) + link;
        }
        current = link;
    }
    return statLink();
}

QByteArray temporaryNameBeside(const QByteArray &target) {
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? target.left(slash + 1) : QByteArray();
    // Short enough to stay within a file name's length limit whatever the target's.
    const QByteArray base = target.mid(slash + 1).left(96);
    const quint64 tag = QRandomGenerator::global()->generate64();
    return folder + '.' + base + ".tw-" + QByteArray::number(tag, 36) + ".part";
}

FileCopyResult copyInPlace(int in, const QByteArray &target, const CopyGoOn &goOn) {
    Fd out(::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (!out.valid())
        return FileCopyResult::TargetNotCreated;
    const FileCopyResult r = copyData(in, out.get(), goOn);
    if (!out.close() && r == FileCopyResult::Copied)
        return FileCopyResult::WriteFailed;
    return r;
}

// A target that does not exist yet is created in its place: O_EXCL guarantees nothing
// is replaced, and a failed copy removes what it made, so no partial file is left.
// Only when the name turns up meanwhile does the copy go the temporary road.
FileCopyResult copyToNewTarget(int in, const QByteArray &target, bool *raced,
                               const CopyGoOn &goOn) {
    *raced = false;
    Fd out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!out.valid()) {
        *raced = errno == EEXIST;
        return FileCopyResult::TargetNotCreated;
    }
    FileCopyResult r = copyData(in, out.get(), goOn);
    if (!out.close() && r == FileCopyResult::Copied)
        r = FileCopyResult::WriteFailed;
    if (r != FileCopyResult::Copied)
        ::unlink(target.constData());
    return r;
}

FileCopyResult copyThroughTemporary(int in, const QByteArray &target, const struct stat *old,
                                    const CopyGoOn &goOn) {
    if (old && ::access(target.constData(), W_OK) != 0)
        return FileCopyResult::TargetNotCreated;
    QByteArray temp;
    Fd out;
    for (int attempt = 0; attempt < 8 && !out.valid(); ++attempt) {
        temp = temporaryNameBeside(target);
        out.reset(
            ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (!out.valid() && errno != EEXIST)
            break;
    }
    if (!out.valid())
        return FileCopyResult::TargetNotCreated;
    if (old) {
        // What overwriting the file in place would have kept.
        if (::fchown(out.get(), old->st_uid, old->st_gid) != 0) {
            // Only the superuser may give a file away; the copy is still ours then.
        }
        ::fchmod(out.get(), old->st_mode & 07777);
    }
    FileCopyResult r = copyData(in, out.get(), goOn);
    if (!out.close() && r == FileCopyResult::Copied)
        r = FileCopyResult::WriteFailed;
    if (r == FileCopyResult::Copied && ::rename(temp.constData(), target.constData()) != 0)
        r = FileCopyResult::TargetNotCreated;
    if (r != FileCopyResult::Copied)
        ::unlink(temp.constData());
    return r;
}

// Non-blocking, so that a pipe met as source cannot hang the run before it is refused.
constexpr int SourceFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

} // namespace

FileCopyResult CopyFileContents(const QString &source, const QString &target,
                                const CopyGoOn &goOn) {
    Fd in(::open(QFile::encodeName(source).constData(), SourceFlags));
    if (!in.valid())
        return FileCopyResult::SourceUnreadable;
    return CopyOpenFile(in.get(), target, goOn);
}

FileCopyResult CopyFileContentsAt(int dirFd, const QString &name, const QString &target,
                                  bool followLink, const CopyGoOn &goOn) {
    Fd in(::openat(dirFd, QFile::encodeName(name).constData(),
                   SourceFlags | (followLink ? 0 : O_NOFOLLOW)));
    if (!in.valid())
        return FileCopyResult::SourceUnreadable;
    return CopyOpenFile(in.get(), target, goOn);
}

FileCopyResult CopyOpenFile(int sourceFd, const QString &target, const CopyGoOn &goOn) {
    struct stat srcStat {};
    if (::fstat(sourceFd, &srcStat) != 0 || !S_ISREG(srcStat.st_mode))
        return FileCopyResult::SourceUnreadable;
    // A caller's descriptor keeps its other status flags.
    const int flags = ::fcntl(sourceFd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(sourceFd, F_SETFL, flags & ~O_NONBLOCK);

    const QByteArray named = QFile::encodeName(target);
    if (named.isEmpty() || named.endsWith('/'))
        return FileCopyResult::TargetNotCreated;
    // Most targets do not exist yet: made at once under their own name, as the road
    // below would make them once it had found nothing there. O_EXCL refuses anything
    // that is there, a link included, and that goes the road below.
    {
        bool exists = false;
        const FileCopyResult r = copyToNewTarget(sourceFd, named, &exists, goOn);
        if (r != FileCopyResult::TargetNotCreated)
            return r;
    }
    struct stat st {};
    int error = 0;
    const QByteArray resolved = followLinks(named, &st, &error);
    if (error != 0) {
        if (error != ENOENT)
            return FileCopyResult::TargetNotCreated;
        bool raced = false;
        const FileCopyResult r = copyToNewTarget(sourceFd, resolved, &raced, goOn);
        if (!raced)
            return r;
        if (::stat(resolved.constData(), &st) != 0)
            return FileCopyResult::TargetNotCreated;
    }
    if (S_ISDIR(st.st_mode))
        return FileCopyResult::TargetNotCreated;
    if (!S_ISREG(st.st_mode))
        return copyInPlace(sourceFd, resolved, goOn);
    return copyThroughTemporary(sourceFd, resolved, &st, goOn);
}

void SetKernelCopyEnabled(bool enabled) {
    g_kernelCopy = enabled;
}

bool KernelCopyEnabled() {
    return g_kernelCopy;
}

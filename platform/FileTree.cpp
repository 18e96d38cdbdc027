#include "platform/FileTree.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

EntryKind kindOfMode(mode_t mode) {
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::Other;
}

EntryKind kindOfDirent(int dirFd, const dirent *e) {
    switch (e->d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Link;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    struct stat st {};
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Missing;
    return kindOfMode(st.st_mode);
}

SystemFileRemoval g_systemRemoval;
IFileRemoval *g_removal = nullptr;

} // namespace

EntryKind EntryKindOf(const QString &path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return EntryKind::Missing;
    return kindOfMode(st.st_mode);
}

namespace {
// Hands each entry of the open folder fd except "." and ".." to take(name, kind); the
// directory stream takes fd over and closes it.
template <typename Take> bool readEntries(int fd, Take take) {
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent *e = ::readdir(dir);
        if (!e) {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        take(e->d_name, kindOfDirent(::dirfd(dir), e));
    }
    ::closedir(dir);
    return ok;
}

// The same into a list of entries.
bool readEntries(int fd, QList<FolderEntry> *entries) {
    return readEntries(fd, [entries](const char *name, EntryKind kind) {
        entries->append({QFile::decodeName(name), kind});
    });
}

} // namespace

bool ListFolder(const QString &folder, QList<FolderEntry> *entries, ListOptions options) {
    entries->clear();
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!options.followLink)
        flags |= O_NOFOLLOW;
    int fd = ::open(path.constData(), flags);
    if (fd < 0 && options.makeWritable && errno == EACCES) {
        // A folder its owner may not read: its mode can still be changed.
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
            ::chmod(path.constData(), (st.st_mode & 07777) | S_IRWXU) == 0)
            fd = ::open(path.constData(), flags);
    }
    if (fd < 0)
        return false;
    if (options.makeWritable) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    }
    return readEntries(fd, entries);
}

int OpenFolderPathFd(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int OpenSubFolder(int dirFd, const QString &name) {
    return ::openat(dirFd, QFile::encodeName(name).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void CloseFolder(int dirFd) {
    if (dirFd >= 0)
        ::close(dirFd);
}

bool ListFolderAt(int dirFd, QList<FolderEntry> *entries) {
    entries->clear();
    // A handle of its own: the directory stream takes it over and closes it.
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return false;
    return readEntries(own, entries);
}

bool IdentityOfOpen(int fd, FileIdentity *identity) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    identity->device = quint64(st.st_dev);
    identity->inode = quint64(st.st_ino);
    return true;
}

int OpenParentFolder(int dirFd, const FileIdentity &expected) {
    const int fd = ::openat(dirFd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    FileIdentity found;
    if (fd >= 0 && IdentityOfOpen(fd, &found) && found == expected)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool IdentityOf(const QString &path, FileIdentity *identity) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    identity->device = quint64(st.st_dev);
    identity->inode = quint64(st.st_ino);
    return true;
}

bool IsFolder(const QString &path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool SystemFileRemoval::removeFile(int dirFd, const QString &name) {
    return ::unlinkat(dirFd, QFile::encodeName(name).constData(), 0) == 0;
}

bool SystemFileRemoval::removeFolder(int dirFd, const QString &name) {
    return ::unlinkat(dirFd, QFile::encodeName(name).constData(), AT_REMOVEDIR) == 0;
}

IFileRemoval &FileRemoval() {
    return g_removal ? *g_removal : g_systemRemoval;
}

void SetFileRemoval(IFileRemoval *removal) {
    g_removal = removal;
}

QString OpenFolderPath(int dirFd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link, target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return QString();
    target.truncate(n);
    return QFile::decodeName(target);
}

bool RemoveFileAt(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (name.isEmpty())
        return false;
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : QFile::encodeName(path.left(slash));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = FileRemoval().removeFile(fd, name);
    ::close(fd);
    return ok;
}

namespace {

struct TreeEntry {
    QByteArray name;
    bool folder;
};

// One folder of the tree being deleted. Its handle is closed while the walk is far
// below it, so that no depth runs out of handles; it is opened again through ".."
// and must then be the very folder it was.
struct TreeFrame {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    QByteArray name; // in its parent
    std::vector<TreeEntry> entries;
    size_t next = 0;
    bool failed = false;
};

constexpr size_t OpenHandles = 64;

bool listEntries(int fd, std::vector<TreeEntry> *entries) {
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return false;
    return readEntries(own, [entries](const char *name, EntryKind kind) {
        entries->push_back({QByteArray(name), kind == EntryKind::Folder});
    });
}

// Opens the folder `name` of dirFd, never through a link, and gives its owner read,
// write and search rights on it; -1 with errno set when it is not a folder (ELOOP or
// ENOTDIR when something else took its place) or cannot be opened.
int openFolderAt(int dirFd, const char *name, struct stat *st) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(dirFd, name, flags);
    if (fd < 0 && errno == EACCES) {
        // A folder its owner may not read: its mode can still be changed, and the
        // call refuses a link that may have been swapped in meanwhile.
        struct stat lst {};
        if (::fstatat(dirFd, name, &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(lst.st_mode) &&
            ::fchmodat(dirFd, name, (lst.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
            fd = ::openat(dirFd, name, flags);
        else
            errno = EACCES;
    }
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    if ((st->st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (st->st_mode & 07777) | S_IRWXU);
    return fd;
}

void closeAll(std::vector<TreeFrame> &stack) {
    for (TreeFrame &f : stack)
        if (f.fd >= 0)
            ::close(f.fd);
    stack.clear();
}

} // namespace

bool RemoveFolderTree(const QString &folder, const std::function<bool()> &goOn) {
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    const QByteArray name = QFile::encodeName(folder.mid(slash + 1));
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    const QByteArray parentPath = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : QFile::encodeName(folder.left(slash));
    const int parentFd = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    IFileRemoval &removal = FileRemoval();

    std::vector<TreeFrame> stack;
    {
        TreeFrame top;
        struct stat st {};
        top.fd = openFolderAt(parentFd, name.constData(), &st);
        if (top.fd < 0) {
            ::close(parentFd);
            return false;
        }
        top.dev = st.st_dev;
        top.ino = st.st_ino;
        top.name = name;
        top.failed = !listEntries(top.fd, &top.entries);
        stack.push_back(std::move(top));
    }
    for (;;) {
        TreeFrame &f = stack.back();
        if (f.next < f.entries.size()) {
            if (goOn && !goOn()) {
                closeAll(stack);
                ::close(parentFd);
                return false;
            }
            const TreeEntry &e = f.entries[f.next++];
            const QString entryName = QFile::decodeName(e.name);
            if (!e.folder) {
                if (!removal.removeFile(f.fd, entryName))
                    f.failed = true;
                continue;
            }
            removal.enteringFolder(f.fd, entryName);
            struct stat st {};
            const int fd = openFolderAt(f.fd, e.name.constData(), &st);
            if (fd < 0) {
                if (errno == ELOOP || errno == ENOTDIR) {
                    // No longer a folder (a link may have been put in its place): it is
                    // removed as what it is now, and nothing behind it is touched.
                    if (!removal.removeFile(f.fd, entryName))
                        f.failed = true;
                } else if (errno != ENOENT) {
                    f.failed = true;
                }
                continue;
            }
            TreeFrame child;
            child.fd = fd;
            child.dev = st.st_dev;
            child.ino = st.st_ino;
            child.name = e.name;
            child.failed = !listEntries(fd, &child.entries);
            stack.push_back(std::move(child));
            if (stack.size() > OpenHandles) {
                TreeFrame &far = stack[stack.size() - 1 - OpenHandles];
                if (far.fd >= 0) {
                    ::close(far.fd);
                    far.fd = -1;
                }
            }
            continue;
        }
        // Every entry handled: remove the folder itself from its parent.
        TreeFrame done = std::move(stack.back());
        stack.pop_back();
        int parent = parentFd;
        if (!stack.empty()) {
            TreeFrame &up = stack.back();
            if (up.fd < 0) {
                struct stat st {};
                up.fd = ::openat(done.fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (up.fd < 0 || ::fstat(up.fd, &st) != 0 || st.st_dev != up.dev ||
                    st.st_ino != up.ino) {
                    // Moved elsewhere while the walk was below it: stop rather than
                    // delete in a folder that is no longer part of the tree.
                    ::close(done.fd);
                    closeAll(stack);
                    ::close(parentFd);
                    return false;
                }
            }
            parent = up.fd;
        }
        ::close(done.fd);
        const bool removed =
            !done.failed && removal.removeFolder(parent, QFile::decodeName(done.name));
        if (stack.empty()) {
            ::close(parentFd);
            return removed;
        }
        if (!removed)
            stack.back().failed = true;
    }
}

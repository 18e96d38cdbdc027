/*
 * Decodes text read from disk and writes files so that a reader sees either the old contents or
 * the complete new contents. Reading goes through ReadTextFile, which reads the bytes whole.
 * takeBom then strips a byte order mark, and DecodeText or DecodeSettingsText decides how a NUL is
 * treated before decode8 tries UTF-8 and falls back to DecodeWindows1252. ReadRegularFile is a
 * separate reader that works on a descriptor and checks the file's type and size before reading.
 * Both public writers end in writeFileAtomic: WriteFileAtomic first resolves a link chain with
 * followLinks, while WriteFileAtomicNoFollow refuses a link at the path.
 */
#include "formats/TextFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records which byte order mark, if any, opened the data; takeBom removes the mark so the decoders
// never see it.
enum class Bom { None, Utf8, Utf16Le, Utf16Be };

// The three-byte UTF-8 mark is checked before the two-byte UTF-16 ones. A found mark is removed
// from bytes in place, and data without a mark is left untouched.
Bom takeBom(QByteArray &bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        return Bom::Utf8;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        bytes.remove(0, 2);
        return Bom::Utf16Le;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        bytes.remove(0, 2);
        return Bom::Utf16Be;
    }
    return Bom::None;
}

// The stateless decoder handles all bytes in one call. Any Bom other than Utf16Le selects
// big-endian, so callers pass only the two UTF-16 values.
QString decodeUtf16(const QByteArray &bytes, Bom bom) {
    QStringDecoder d(bom == Bom::Utf16Le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                     QStringDecoder::Flag::Stateless);
    return d.decode(bytes);
}

// Strict UTF-8 is tried first. One invalid sequence anywhere sends the whole buffer to
// Windows-1252, so a file is never decoded as half one encoding and half the other.
QString decode8(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(bytes);
}

QString reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Stores the errno text only when the caller asked for it and always returns false, so each
// failure path is a single return.
bool fail(QString *error, int err) {
    if (error)
        *error = reason(err);
    return false;
}

// The file a link chain ends at; the path itself when it is no link or the chain
// cannot be followed (the save then fails or replaces the link, as rename does).
QByteArray followLinks(const QByteArray &path) {
    QByteArray current = path;
    // Stops after 40 hops so that a cycle of links cannot loop forever; the path reached at that
    // point is returned.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
        // The buffer holds PATH_MAX bytes, so a result that fills it may be cut short; the chain
        // then ends at the current path.
        if (n <= 0 || n >= link.size())
            return current;
        link.truncate(n);
        // A relative target is resolved against the folder of the link that holds it: "/etc/a"
        // pointing to "b" becomes "/etc/b".
        if (!link.startsWith('/')) {
            const int slash = current.lastIndexOf('/');
            link = (slash >= 0 ? current.left(slash + 1) : QByteArray()) + link;
        }
        current = link;
    }
    return current;
}

// Removes ".<name>.tw-XXXXXX" files of this user older than a minute: what a save
// that was killed before its rename left behind. Younger ones may belong to a save
// running right now in another process.
void removeStaleTemporaries(int dirFd, const QByteArray &name) {
    // The folder is opened again because fdopendir takes over its descriptor and closedir closes
    // it, while dirFd must stay open for the caller.
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    const QByteArray prefix = '.' + name + ".tw-";
    const time_t now = ::time(nullptr);
    while (const dirent *e = ::readdir(dir)) {
        const size_t len = std::strlen(e->d_name);
        // The name must be exactly the prefix plus six characters, the length of the part that
        // mkostemp fills in.
        if (len != size_t(prefix.size()) + 6 ||
            std::strncmp(e->d_name, prefix.constData(), size_t(prefix.size())) != 0)
            continue;
        struct stat st {};
        // A file is unlinked only when it is regular (checked without following a link), owned by
        // the effective user, and at least 60 seconds old by modification time. A failed unlinkat
        // is ignored.
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || now - st.st_mtime < 60)
            continue;
        ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(dir);
}

// The umask can only be read by setting it, so a placeholder is set and the old mask is put back
// at once.
mode_t currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// write may take fewer bytes than asked, so the loop continues where it stopped. EINTR is retried,
// and a write of zero bytes is reported as ENOSPC so the loop cannot spin.
bool writeAll(int fd, const QByteArray &data, QString *error) {
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(error, errno);
        if (n == 0)
            return fail(error, ENOSPC);
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

// Bytes below 0x80 and from 0xA0 up become the code point of the same value; only the 32 bytes
// from 0x80 to 0x9F go through the table. Each byte gives one QChar, so the output is exactly as
// long as the input.
QString DecodeWindows1252(const QByteArray &bytes) {
    // 0x80..0x9F differ from Latin-1; undefined positions map to the C1 control of that value.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        d[i] = (c >= 0x80 && c <= 0x9F) ? QChar(high[c - 0x80]) : QChar(c);
    }
    return out;
}

QString DecodeText(QByteArray bytes) {
    const Bom bom = takeBom(bytes);
    // After a UTF-16 mark the NUL cut is made on decoded characters, because UTF-16 bytes hold
    // zeros inside ordinary characters. 8-bit text is cut on bytes before decoding.
    if (bom == Bom::Utf16Le || bom == Bom::Utf16Be) {
        QString text = decodeUtf16(bytes, bom);
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        return text;
    }
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return decode8(bytes);
}

// Only trailing zeros are trimmed: the bytes "a\0b\0\0" keep "a\0b". UTF-16 text is trimmed after
// decoding, for the same reason as in DecodeText.
QString DecodeSettingsText(QByteArray bytes) {
    const Bom bom = takeBom(bytes);
    QString text;
    if (bom == Bom::Utf16Le || bom == Bom::Utf16Be) {
        text = decodeUtf16(bytes, bom);
    } else {
        qsizetype end = bytes.size();
        while (end > 0 && bytes[end - 1] == '\0')
            --end;
        bytes.truncate(end);
        return decode8(bytes);
    }
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() == 0)
        --end;
    text.truncate(end);
    return text;
}

// "a\r\nb\n" gives ["a","b"], "a\n\nb" gives ["a","","b"], and an empty text gives no lines.
QStringList SplitLines(const QString &text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // A CR directly followed by LF counts as one break, so the LF is skipped here.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool ReadTextFile(const QString &path, QString &text, QString *error, TextRule rule) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray bytes = f.readAll();
    // readAll reports a failure only through error(), so the check comes after the read.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    text = rule == TextRule::Settings ? DecodeSettingsText(std::move(bytes))
                                      : DecodeText(std::move(bytes));
    return true;
}

bool ReadTextLines(const QString &path, QStringList &lines, QString *error, TextRule rule) {
    QString text;
    if (!ReadTextFile(path, text, error, rule))
        return false;
    lines = SplitLines(text);
    return true;
}

// total counts each line plus two bytes for CR LF; the extra eighth reserved on top leaves room
// for characters that need several UTF-8 bytes. An empty list gives an empty array.
QByteArray EncodeCrLfLines(const QStringList &lines) {
    QByteArray out;
    qsizetype total = 0;
    for (const QString &l : lines)
        total += l.size() + 2;
    out.reserve(total + total / 8);
    for (const QString &l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}

namespace {
bool writeFileAtomic(const QByteArray &target, const QByteArray &data, QString *error);
} // namespace

bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error,
                     LinkRule links) {
    // Non-blocking, so that opening a FIFO never waits for a writer.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == LinkRule::Refuse ? O_NOFOLLOW : 0);
    int fd;
    do {
        // open is retried when a signal interrupts it. With LinkRule::Refuse, a link makes it fail
        // with ELOOP, which is turned into the readable reason below.
        fd = ::open(QFile::encodeName(path).constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error)
            *error = errno == ELOOP && links == LinkRule::Refuse
                         ? QStringLiteral("is a symbolic link; refused")
                         : reason(errno);
        return false;
    }
    struct stat st {};
    QString why;
    // The checks run on the open descriptor, so they concern the file actually read, whatever the
    // path names later.
    if (::fstat(fd, &st) != 0)
        why = reason(errno);
    else if (!S_ISREG(st.st_mode))
        why = S_ISFIFO(st.st_mode)  ? QStringLiteral("is a FIFO, not a regular file")
              : S_ISDIR(st.st_mode) ? QStringLiteral("is a folder, not a regular file")
                                    : QStringLiteral("is a device or socket, not a regular file");
    else if (st.st_size > maxBytes)
        why = QStringLiteral("is larger than %1 bytes (%2 bytes)")
                  .arg(maxBytes)
                  .arg(qint64(st.st_size));
    QByteArray data;
    if (why.isEmpty()) {
        // One byte more than the stated size lets growth show. Example: with maxBytes 100 and a
        // 40-byte file, the buffer is 41 bytes. If the file grew, got reaches 41, the buffer grows
        // to min(82, 101), and reading stops once got is 101.
        data.resize(qsizetype(st.st_size) + 1);
        qint64 got = 0;
        // One byte more than allowed tells a file that grew while it was read.
        while (got <= maxBytes) {
            if (got == data.size())
                data.resize(qMin<qsizetype>(data.size() * 2, maxBytes + 1));
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = reason(errno);
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (why.isEmpty() && got > maxBytes)
            why = QStringLiteral("is larger than %1 bytes").arg(maxBytes);
        // The data is cut to the bytes actually read, so a file that shrank after fstat yields
        // only what remained.
        data.truncate(got);
    }
    ::close(fd);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    *bytes = data;
    return true;
}

bool WriteFileAtomicNoFollow(const QString &path, const QByteArray &data, QString *error) {
    struct stat st {};
    // lstat checks the path itself; a missing path passes and is created by the write.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 is a symbolic link; refused").arg(path);
        return false;
    }
    // The new text goes into a file of its own made with O_EXCL (never through a
    // link), which then replaces the name: a link planted in between is replaced,
    // not followed.
    return writeFileAtomic(QFile::encodeName(path), data, error);
}

bool WriteFileAtomic(const QString &path, const QByteArray &data, QString *error) {
    return writeFileAtomic(followLinks(QFile::encodeName(path)), data, error);
}

namespace {

bool writeFileAtomic(const QByteArray &target, const QByteArray &data, QString *error) {
    // An empty path or one ending in "/" names no file.
    if (target.isEmpty() || target.endsWith('/'))
        return fail(error, EISDIR);
    const int slash = target.lastIndexOf('/');
    // "name" gives folder "." and "name"; "/name" gives "/"; "/a/b" gives "/a" and "b".
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : target.left(slash);
    const QByteArray name = target.mid(slash + 1);

    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return fail(error, errno);
    struct stat old {};
    // Flags 0 follow a link here, so old describes the file the name currently leads to.
    const bool hadOld = ::fstatat(dirFd, name.constData(), &old, 0) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) {
        ::close(dirFd);
        return fail(error, EISDIR);
    }
    removeStaleTemporaries(dirFd, name.left(200));

    // mkostemp needs a path; the name stays short enough for any file name limit.
    QByteArray temp = folder + '/' + '.' + name.left(200) + ".tw-XXXXXX";
    // mkostemp fills in XXXXXX and creates the file exclusively, so it never opens an existing
    // file.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        ::close(dirFd);
        return fail(error, err);
    }
    int err = 0;
    // An existing regular file passes on its owner and permission bits. Otherwise the temporary
    // file gets the mode a new file would have under the current umask.
    if (hadOld && S_ISREG(old.st_mode)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the superuser may give a file away; it stays ours then.
        }
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~currentUmask());
    }
    QString why;
    bool ok = writeAll(fd, data, &why);
    // The data is synced before the rename, so the name never points at contents not yet on disk.
    if (ok && ::fdatasync(fd) != 0) {
        err = errno;
        ok = false;
    }
    // A close error is ignored when errno is EINTR; any other one fails the save.
    if (::close(fd) != 0 && ok && errno != EINTR) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        err = errno;
        ok = false;
    }
    // On any failure the temporary file is removed and the target stays as it was. An errno reason
    // is reported in preference to the message from writeAll.
    if (!ok) {
        ::unlink(temp.constData());
        ::close(dirFd);
        if (error)
            *error = err ? reason(err) : why;
        return false;
    }
    // The rename itself reaches the disk only with the folder.
    ::fsync(dirFd);
    ::close(dirFd);
    return true;
}

} // namespace

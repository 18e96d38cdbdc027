/*
 * Matches file names against wildcard masks and deletes files or whole folder trees. BuildFileList
 * splits a path at its last "/" into a folder and its ";"-separated masks, lists that folder and
 * keeps each entry that matches a mask. io_DeleteFiles deletes those entries one by one, or
 * removes the path itself as a single file when nothing matches. DeleteDirectoryTree strips
 * trailing slashes, then removes either a real folder tree or a link to a folder.
 */
#include "execution/FileOps.h"

#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "platform/FileTree.h"

#include <QFileInfo>

namespace {

// Keeps the trailing "/". A path without any "/" gives an empty folder, because lastIndexOf
// returns -1 and -1 + 1 is 0.
QString folderPart(const QString &path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Remembers only the latest "*". On a mismatch, that star takes one more name character and
// matching resumes after it: for "ab.c" against "*.c", the star grows over "a" and then "b" before
// ".c" matches.
bool wildcardMatch(const QList<uint> &name, const QList<uint> &mask) {
    qsizetype n = 0, m = 0;
    qsizetype starAt = -1, resumeAt = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starAt = m++;
            resumeAt = n;
        } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (starAt >= 0) {
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// The ";"-separated masks of a path's last part. A blank entry beside a real one is
// a slip of the pen (a trailing ";"), not a wish to match every name: it is dropped.
QStringList masksOf(const QString &last) {
    QStringList masks = last.split(QLatin1Char(';'));
    QStringList kept;
    for (const QString &m : masks)
        if (!m.trimmed().isEmpty())
            kept.append(m);
    // When every entry is blank, as with "" or ";", the blanks are returned as they are, and an
    // empty mask matches every name.
    return kept.isEmpty() ? masks : kept;
}

} // namespace

bool MatchesFileMask(const QString &name, const QString &mask) {
    if (mask.isEmpty() || mask == QLatin1String("*") || mask == QLatin1String("*.*"))
        return true;
    QString n = name;
    // "readme" is matched as "readme.", so the mask "*." selects names without an extension, and
    // "readme.*" still matches.
    if (!n.contains(QLatin1Char('.')))
        n += QLatin1Char('.');
    // Both sides are case-folded and compared as UCS-4, so "?" stands for one whole character even
    // outside the BMP.
    return wildcardMatch(n.toCaseFolded().toUcs4(), mask.toCaseFolded().toUcs4());
}

bool BuildFileList(const QString &path, QStringList &list) {
    list.clear();
    const QString folder = folderPart(path);
    const QStringList masks = masksOf(path.mid(folder.size()));
    QList<FolderEntry> entries;
    if (!ListFolder(folder, &entries))
        return false;
    for (const FolderEntry &e : entries) {
        for (const QString &mask : masks) {
            if (MatchesFileMask(e.name, mask)) {
                list.append(e.name);
                break;
            }
        }
    }
    return true;
}

bool io_DeleteFiles(const QString &path, QStringList &lines) {
    TraceStep(QStringLiteral("io_DeleteFiles: ") + path);
    lines.clear();
    // An empty name would list the current folder and delete every file in it.
    if (path.trimmed().isEmpty()) {
        lines.append(NoFileNameGiven);
        return false;
    }
    const QString folder = folderPart(path);
    QStringList names;
    // The result is ignored. An unreadable folder gives an empty list and falls through to the
    // single-file case below.
    BuildFileList(path, names);
    if (names.isEmpty()) {
        const EntryKind kind = EntryKindOf(path);
        // A folder named directly is refused here rather than removed as a file.
        if (kind == EntryKind::Missing || kind == EntryKind::Folder) {
            lines.append(QStringLiteral("File not found!"));
            return false;
        }
        if (RemoveFileAt(path)) {
            lines.append(path + QStringLiteral(" deleted."));
            return true;
        }
        lines.append(QStringLiteral("Failed to delete ") + path +
                     QStringLiteral(" - file probably in use!"));
        return false;
    }
    bool ok = true;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Checked before each entry: cancelling at i = 2 of 5 names reports 3 entries left.
        if (!LongWorkGoesOn()) {
            lines.append(QStringLiteral("Cancelled: %1 matching entries were not deleted.")
                             .arg(names.size() - i));
            return false;
        }
        const QString item = folder + names.at(i);
        if (RemoveFileAt(item)) {
            lines.append(item + QStringLiteral(" deleted."));
        } else {
            ok = false;
            lines.append(QStringLiteral("Failed to delete ") + item +
                         QStringLiteral(" - file probably in use!"));
        }
    }
    return ok;
}

bool DeleteDirectoryTree(const QString &folder) {
    if (folder.trimmed().isEmpty())
        return false;
    // A trailing "/" would make the system follow a link in the last place.
    QString path = folder;
    // The size > 1 bound keeps the root as "/", while "/tmp//" becomes "/tmp".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    switch (EntryKindOf(path)) {
    case EntryKind::Folder:
        return RemoveFolderTree(path, LongWorkGoesOn);
    case EntryKind::Link:
        // QFileInfo::isDir follows the link, so only a link to a folder is removed. A link to a
        // file or a dangling link gives false.
        return QFileInfo(path).isDir() && RemoveFileAt(path);
    default:
        return false;
    }
}

#include "execution/CopyUnit.h"

#include "execution/FileOps.h"
#include "execution/ProgressView.h"
#include "execution/RunLog.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "platform/FileCopyKernel.h"
#include "platform/FileTree.h"
#include "settings/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

TFileCopy *FileCopier = nullptr;

namespace {

void (*g_beep)() = nullptr;
std::function<void(int, const QString &)> g_openingHook;

// Handles kept open at once along the source path; folders further up are closed and
// opened again through ".." on the way back, so depth never runs out of handles.
constexpr size_t OpenSourceFolders = 64;

QString folderPart(const QString &path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The real path of a folder, links and "." and ".." resolved; where it does not exist
// yet, its nearest existing ancestor resolved and the rest appended.
QString realFolder(const QString &folder) {
    QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
    if (!path.startsWith(QLatin1Char('/')))
        path = QDir::currentPath() + QLatin1Char('/') + path;
    QStringList rest;
    for (;;) {
        char resolved[PATH_MAX];
        if (::realpath(QFile::encodeName(path).constData(), resolved)) {
            QStringList parts =
                QFile::decodeName(resolved).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            for (auto it = rest.crbegin(); it != rest.crend(); ++it) {
                if (*it == QLatin1String(".."))
                    (void)(parts.isEmpty() || (parts.removeLast(), true));
                else if (*it != QLatin1String("."))
                    parts.append(*it);
            }
            return QLatin1Char('/') + parts.join(QLatin1Char('/'));
        }
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0 && path == QLatin1String("/"))
            return path;
        rest.append(path.mid(slash + 1));
        path = slash == 0 ? QStringLiteral("/") : path.left(slash);
    }
}

// Whether the target folder is the source folder or lies inside it, however either is
// spelt and whatever links lead there: copying a tree into itself never ends.
bool insideSource(const QString &sourceFolder, const QString &targetFolder) {
    const QString source = realFolder(sourceFolder);
    const QString target = realFolder(targetFolder);
    return source == QLatin1String("/") || target == source ||
           target.startsWith(source + QLatin1Char('/'));
}

void logReason(const QString &line) {
    if (!RunLogActive)
        return;
    QString error;
    if (!log_Append(LogTimestamp() + QStringLiteral(": ") + line, &error)) {
        RunLogActive = false;
        RunLogError = error.isEmpty() ? QStringLiteral("unknown error") : error;
        RunLogErrorFile = RunLogFile;
    }
}

} // namespace

void SetCopyBeep(void (*beep)()) {
    g_beep = beep;
}

void SetCopyOpeningHook(std::function<void(int dirFd, const QString &name)> hook) {
    g_openingHook = std::move(hook);
}

// The open source folders from the first one down to the one being copied.
struct TFileCopy::SourceWalk {
    struct Level {
        int fd;
        FileIdentity identity;
    };
    std::vector<Level> levels;
    QString mask;

    ~SourceWalk() {
        for (const Level &l : levels)
            CloseFolder(l.fd);
    }
    void push(int fd) {
        Level level{fd, {}};
        IdentityOfOpen(fd, &level.identity);
        levels.push_back(level);
        if (levels.size() > OpenSourceFolders) {
            Level &far = levels[levels.size() - 1 - OpenSourceFolders];
            CloseFolder(far.fd);
            far.fd = -1;
        }
    }
    // Back to the parent; false when it had to be opened again and is no longer
    // the folder it was (moved away meanwhile).
    bool pop() {
        const Level child = levels.back();
        levels.pop_back();
        Level &up = levels.back();
        if (up.fd < 0)
            up.fd = OpenParentFolder(child.fd, up.identity);
        CloseFolder(child.fd);
        return up.fd >= 0;
    }
};

bool TFileCopy::WantsLog() const {
    return LogToList || (ShowProgress && Memo);
}

void TFileCopy::AddLog(const QString &line) {
    if (LogToList)
        LogList.append(line);
    if (ShowProgress && Memo)
        Memo->addMemoLine(line);
}

void TFileCopy::MemoMessage(const QString &line) {
    if (ShowProgress && Memo)
        Memo->addMemoLine(line);
}

void TFileCopy::AddFailure(const QString &item) {
    ++Failures;
    AddLog(QStringLiteral("failed to copy: ") + item);
}

void TFileCopy::FailureMessage(const QString &line) {
    MemoMessage(line);
    logReason(line);
}

bool TFileCopy::GoOnBetweenFiles() {
    if (!LongWorkGoesOn())
        Cancelled = true;
    return !Cancelled;
}

bool TFileCopy::GoOnWithin(const QString &item, const QElapsedTimer &since, bool *named) {
    if (!EventPassDue())
        return true;
    if (!*named && since.elapsed() >= EventPassIntervalMs) {
        *named = true;
        MemoMessage(QStringLiteral("Copying ") + item + QStringLiteral("..."));
    }
    return GoOnBetweenFiles();
}

void TFileCopy::CopyFiles() {
    Failures = 0;
    Cancelled = false;
    if (Source.isEmpty()) {
        MemoMessage(QStringLiteral("I can't copy, Source File name missing"));
    } else if (Target.isEmpty()) {
        MemoMessage(QStringLiteral("I can't copy, Target File name missing"));
    } else if (!CopyItems(Source, Target)) {
        MemoMessage(QStringLiteral("Execution failed :") + Source + QStringLiteral(" -> ") +
                    Target);
    }
}

bool TFileCopy::CopyItems(const QString &source, const QString &target) {
    if (!source.contains(QLatin1Char('*'))) {
        const bool ok = CopyOneFile(source, target);
        if (ok)
            AddLog(source + QStringLiteral(" ... copied."));
        else
            AddFailure(source);
        return ok;
    }
    const QString sourceFolder = folderPart(source);
    const QString targetFolder = folderPart(target);
    SourceWalk walk;
    walk.mask = source.mid(sourceFolder.size());
    // The first folder may be reached through links the user named; below it every
    // folder is entered by handle and never through a link.
    const int fd = OpenFolderPathFd(sourceFolder);
    if (fd < 0)
        return true;
    walk.push(fd);
    return CopyEntries(walk, sourceFolder, targetFolder);
}

// The target side still goes by path, so a tree copies in full only where its target
// paths stay within the system's path length; the source may lie deeper than that.
bool TFileCopy::CopyEntries(SourceWalk &walk, const QString &sourceFolder,
                            const QString &targetFolder) {
    const QString &mask = walk.mask;
    QList<FolderEntry> entries;
    ListFolderAt(walk.levels.back().fd, &entries);
    // The target folder is made when the first entry needs it, and looked for only then:
    // a folder of many files is not asked about once per file.
    bool targetReady = false;
    for (const FolderEntry &e : entries) {
        if (!MatchesFileMask(e.name, mask))
            continue;
        if (!GoOnBetweenFiles())
            return false;
        const QString item = sourceFolder + e.name;
        // Each step's text is built in one piece: a tree of many small files spends a
        // good part of its time here.
        TraceStep(QStringLiteral("copy: ") % sourceFolder % QLatin1Char(';') % targetFolder %
                  QLatin1Char(';') % item);
        if (!targetReady) {
            if (!QFileInfo(targetFolder).isDir())
                CreateDirPath(targetFolder);
            targetReady = true;
        }
        const int dirFd = walk.levels.back().fd;
        bool asFile = e.kind != EntryKind::Folder;
        // Only a real folder is entered: a link to one is copied like a file, which
        // fails, so a link loop cannot keep the copy going.
        if (!asFile) {
            TraceStep(QStringLiteral("dir"));
            TraceStep(QStringLiteral("dir: ") + e.name);
            const QString subTarget = AddBackslash(targetFolder) + e.name;
            TraceStep(QStringLiteral("tFName: ") + subTarget);
            if (insideSource(sourceFolder, targetFolder)) {
                FailureMessage(QStringLiteral("ERROR : folder recursion, Can't copy !"));
                // Recorded as an outcome too, so the job is not judged a success.
                AddFailure(item);
                return false;
            }
            if (g_openingHook)
                g_openingHook(dirFd, e.name);
            const int subFd = OpenSubFolder(dirFd, e.name);
            if (subFd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
                // No longer a folder since it was listed (a link may have taken its
                // place): copied as what it is now, and nothing behind a link is read.
                asFile = true;
            } else {
                if (!QFileInfo(subTarget).isDir())
                    CreateDirPath(subTarget);
                const QString subSource = item + QLatin1Char('/') + mask;
                TraceStep(QStringLiteral("executing ext:") + subSource);
                if (subFd >= 0) {
                    walk.push(subFd);
                    CopyEntries(walk, item + QLatin1Char('/'), subTarget + QLatin1Char('/'));
                    if (!walk.pop()) {
                        AddFailure(item);
                        return false;
                    }
                    if (Cancelled)
                        return false;
                }
                TraceStep(QStringLiteral("executed: ") + subSource);
                continue;
            }
        }
        const QString targetFile = AddBackslash(targetFolder) + e.name;
        TraceStep(QStringLiteral("file, executing:") % item % QLatin1Char(';') % targetFile);
        if (g_openingHook)
            g_openingHook(dirFd, e.name);
        // A link listed as such keeps its meaning (the file it names is copied); an
        // entry listed as a file is opened only as one, so a link swapped in is refused.
        const bool ok = CopyOneFileAt(dirFd, e.name, e.kind == EntryKind::Link, item, targetFile);
        TraceStep(QStringLiteral("executed:") % item % QLatin1Char(';') % targetFile);
        if (!ok) {
            AddFailure(item);
            return false;
        }
        if (WantsLog())
            AddLog(item + QStringLiteral(" ... copied."));
    }
    return true;
}

bool TFileCopy::CopyOneFile(const QString &source, const QString &target) {
    TraceStep(QStringLiteral("exec item: ") + source + QLatin1Char(';') + target);
    if (source == target) {
        FailureMessage(QStringLiteral("Error! I can't copy ") + source +
                       QStringLiteral(" on itself"));
        return false;
    }
    QElapsedTimer since;
    since.start();
    bool named = false;
    const CopyGoOn goOn = [&] { return GoOnWithin(source, since, &named); };
    return CopyOutcome(CopyFileContents(source, target, goOn), source, target);
}

bool TFileCopy::CopyOneFileAt(int dirFd, const QString &name, bool followLink,
                              const QString &source, const QString &target) {
    TraceStep(QStringLiteral("exec item: ") % source % QLatin1Char(';') % target);
    if (source == target) {
        FailureMessage(QStringLiteral("Error! I can't copy ") + source +
                       QStringLiteral(" on itself"));
        return false;
    }
    QElapsedTimer since;
    since.start();
    bool named = false;
    const CopyGoOn goOn = [&] { return GoOnWithin(source, since, &named); };
    return CopyOutcome(CopyFileContentsAt(dirFd, name, target, followLink, goOn), source, target);
}

bool TFileCopy::CopyOutcome(FileCopyResult result, const QString &source, const QString &target) {
    switch (result) {
    case FileCopyResult::Copied:
        return true;
    case FileCopyResult::SourceUnreadable:
        if (g_beep)
            g_beep();
        FailureMessage(source +
                       QStringLiteral(" missing or corrupted or opened for exclusive use"));
        return false;
    case FileCopyResult::TargetNotCreated:
        FailureMessage(QStringLiteral("Error on creating ") + target);
        return false;
    case FileCopyResult::ReadFailed:
        FailureMessage(QStringLiteral("Read error on ") + source +
                       QStringLiteral(", copy failed."));
        return false;
    case FileCopyResult::WriteFailed:
        FailureMessage(QStringLiteral("Write error on ") + target +
                       QStringLiteral(", copy failed."));
        return false;
    case FileCopyResult::Cancelled:
        // The target is as it was before (a new one is removed), never cut short.
        FailureMessage(QStringLiteral("Copy of ") + source +
                       QStringLiteral(" cancelled; no partial copy was left at ") + target +
                       QLatin1Char('.'));
        return false;
    }
    return false;
}

bool io_CopyFile(const QString &source, const QString &target, bool clearList) {
    TraceStep(QStringLiteral("io_CopyFile"));
    const QString folder = folderPart(target);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        ShowStatus(QStringLiteral("Creating Directory ") + folder + QStringLiteral("..."));
        CreateDirPath(folder);
        if (!QFileInfo(folder).isDir())
            ShowStatus(QStringLiteral("MakeDir error!"));
    }
    if (!FileCopier)
        return false;
    FileCopier->LogToList = clearList;
    if (clearList)
        FileCopier->LogList.clear();
    IProgressView *memo = StatusMemo();
    FileCopier->ShowProgress = memo != nullptr;
    if (memo)
        FileCopier->Memo = memo;
    FileCopier->Source = source;
    FileCopier->Target = target;
    FileCopier->CopyFiles();
    return FileCopier->Failures == 0;
}

/*
 * Carries out one batch job: io_launchitem expands the file name, working folder and parameter
 * through ExpandPath, then hands the job to a helper for its command kind. Each helper reports its
 * progress and failures through ShowStatus and returns whether the job succeeded. Copies go to
 * io_CopyFile, runs go to io_RunFile, and the reasons for failure come from LastRunFileReport
 * afterwards. Deletes go through dispatcherDeletes, a replaceable pair of functions that
 * ResetDispatcherDeletes restores, after guards that refuse empty names and anything that names
 * the root folder.
 */
#include "execution/Dispatcher.h"

#include "execution/CopyUnit.h"
#include "execution/FileOps.h"
#include "execution/KillProcessUnit.h"
#include "execution/Launcher.h"
#include "execution/RunLog.h"
#include "execution/WorkObjects.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "model/Placeholders.h"
#include "platform/Clipboard.h"
#include "settings/VelloranCommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString RunError = QStringLiteral("Run Error!");
const QString ProcessNotFound = QStringLiteral("Process not found or access denied!");

// The launcher knows why a start failed and how a waited program ended; the log should
// say so on a line of its own after the fixed failure text.
void reportRunFailure() {
    // Reads the report of the latest io_RunFile call; an empty reason adds no line.
    const QString reason = LastRunFileReport().failure;
    if (!reason.isEmpty())
        ShowStatus(reason);
}

void reportEnd(const QString &program) {
    const RunFileReport &report = LastRunFileReport();
    // A line is added only when the launcher recorded an end for the program.
    if (report.ended)
        ShowStatus(QStringLiteral("%1 ended with exit code %2").arg(program).arg(report.exitCode));
}

bool runItem(const QString &fileName, const QString &workingDir, const QString &parameter,
             const QString &priority, bool maximised, bool minimised, bool wait) {
    ShowStatus(QStringLiteral("Running ") + fileName + QStringLiteral("..."));
    TraceStep(QStringLiteral("p:") + parameter + QStringLiteral("; w:") + workingDir);
    // Only -1 counts as a failed start; any other value counts as success.
    if (io_RunFile(fileName, workingDir, parameter, priority, maximised, minimised, wait) == -1) {
        TraceStep(QStringLiteral("Run error"));
        ShowStatus(RunError);
        reportRunFailure();
        return false;
    }
    TraceStep(QStringLiteral("SUCCESS!"));
    reportEnd(fileName);
    return true;
}

bool runVelloran(const QString &workingDir, const QString &parameter, const QString &priority,
                 bool maximised, bool minimised, bool wait, const QString &instance) {
    // An empty path means no executable was found, so the job fails without trying to start
    // anything.
    const QString exe = VelloranExecutable();
    if (exe.isEmpty()) {
        ShowStatus(
            QStringLiteral("Velloran executable not found! Please set path in settings menu."));
        return false;
    }
    // The quotes are for the status text only; the real arguments come from VelloranArguments.
    const QString quotedInstance = QLatin1Char('"') + instance + QLatin1Char('"');
    QString status = QStringLiteral("Running ") + exe;
    // Four forms of the status text; for example, parameter "X" with no instance gives "Running
    // <exe> with param X as last logged in...".
    if (parameter.isEmpty() && instance.isEmpty())
        status += QStringLiteral("...");
    else if (parameter.isEmpty())
        status += QStringLiteral(" with instance ") + quotedInstance + QStringLiteral("...");
    else if (instance.isEmpty())
        status +=
            QStringLiteral(" with param ") + parameter + QStringLiteral(" as last logged in...");
    else
        status += QStringLiteral(" with param ") + parameter + QStringLiteral(" and instance ") +
                  quotedInstance + QStringLiteral("...");
    ShowStatus(status);
    const QString args = VelloranArguments(parameter, instance, VelloranRunKeywords);
    if (io_RunFile(exe, workingDir, args, priority, maximised, minimised, wait) == -1) {
        ShowStatus(RunError);
        reportRunFailure();
        return false;
    }
    reportEnd(exe);
    return true;
}

bool copyItem(const QString &fileName, const QString &parameter) {
    ShowStatus(QStringLiteral("Copying ") + fileName + QStringLiteral(" to ") + parameter +
               QStringLiteral("..."));
    QString target = parameter;
    // An existing folder gets a trailing separator, so the copy treats it as a target folder
    // rather than as a file path.
    if (QFileInfo(target).isDir())
        target = AddBackslash(target);
    // Judged by what the copy reported, not by the words of its lines: a path may
    // well contain "failed".
    const bool ok = io_CopyFile(fileName, target, true);
    if (!ok)
        TraceStep(QStringLiteral("Error!"));
    return ok;
}

bool renameItem(const QString &fileName, const QString &parameter) {
    ShowStatus(QStringLiteral("Renaming ") + fileName + QStringLiteral(" to ") + parameter +
               QStringLiteral("..."));
    // rename(2) would replace an existing target; the job must fail instead.
    const QFileInfo target(parameter);
    // Fails up front unless the target is named and absent, counting a dangling link there as
    // present, and the source exists or is at least a link itself.
    bool ok = !parameter.isEmpty() && !target.exists() && !target.isSymLink() &&
              (QFileInfo(fileName).exists() || QFileInfo(fileName).isSymLink());
    if (ok)
        ok = QFileInfo(fileName).isDir() && !QFileInfo(fileName).isSymLink()
                 ? QDir().rename(fileName, parameter)
                 : QFile::rename(fileName, parameter);
    if (!ok)
        ShowStatus(QStringLiteral("Rename error!"));
    return ok;
}

bool makeDirItem(const QString &fileName) {
    ShowStatus(QStringLiteral("Creating Directory ") + fileName + QStringLiteral("..."));
    CreateDirPath(fileName);
    QString folder = fileName;
    // One trailing slash is dropped, except from "/" itself, before the check; the job succeeds
    // whenever the folder exists afterwards, including a folder that existed already.
    if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    ShowStatus(QStringLiteral("MakeDir error!"));
    return false;
}

// An empty name must never reach the deletes: it would mean the current folder.
bool refuseEmptyName(const QString &fileName) {
    // A name made only of whitespace is refused like an empty one.
    if (!fileName.trimmed().isEmpty())
        return false;
    ShowStatus(NoFileNameGiven);
    return true;
}

bool deleteItem(const QString &fileName) {
    ShowStatus(QStringLiteral("Deleting file(s) ") + fileName + QStringLiteral("..."));
    if (refuseEmptyName(fileName))
        return false;
    // Any pattern that matches every name in the root folder is refused; the "Deleting" status
    // line is the only output.
    if (IsRootFilePattern(fileName))
        return false;
    QStringList lines;
    // The delete fills lines with its report, which is shown as one status joined with CRLF.
    const bool ok = dispatcherDeletes().deleteFiles(fileName, lines);
    ShowStatus(lines.join(QStringLiteral("\r\n")));
    return ok;
}

bool delTreeItem(const QString &fileName) {
    ShowStatus(QStringLiteral("Deleting directory ") + fileName + QStringLiteral("..."));
    if (refuseEmptyName(fileName))
        return false;
    if (NamesRootFolder(fileName))
        return false;
    QString folder = fileName;
    // One trailing slash is dropped, so "a/b/" deletes the tree "a/b".
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (!dispatcherDeletes().deleteTree(folder)) {
        // A cancelled batch gets its own message, because part of the tree may already be gone.
        ShowStatus(BatchCancelled
                       ? QStringLiteral(
                             "Deleting %1 was cancelled; what was not yet deleted is still there.")
                             .arg(folder)
                       : ErrorText(6));
        return false;
    }
    return true;
}

} // namespace

DispatcherDeletes &dispatcherDeletes() {
    // Built on first use with the real delete functions; callers may assign other functions
    // through the returned reference until ResetDispatcherDeletes puts the real ones back.
    static DispatcherDeletes d{io_DeleteFiles, DeleteDirectoryTree};
    return d;
}

void ResetDispatcherDeletes() {
    dispatcherDeletes() = DispatcherDeletes{io_DeleteFiles, DeleteDirectoryTree};
}

// Only paths whose folder part names the root are checked; a path without "/" is never one.
bool IsRootFilePattern(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !NamesRootFolder(path.left(slash + 1)))
        return false;
    // Any mask that every name matches: "*", "*.*", "**", "?*", or none at all.
    const QStringList masks = path.mid(slash + 1).split(QLatin1Char(';'));
    for (const QString &mask : masks) {
        QString m = mask.trimmed();
        m.remove(QLatin1Char('.'));
        bool wide = true;
        for (const QChar c : m)
            wide = wide && (c == QLatin1Char('*') || c == QLatin1Char('?'));
        if (wide)
            return true;
    }
    return false;
}

bool NamesRootFolder(const QString &path) {
    if (path.isEmpty())
        return false;
    // Catches spellings such as "/tmp/.." that clean to "/" even when nothing is resolved.
    if (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == QLatin1String("/"))
        return true;
    // A link to the root, or a path through one, still names it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical == QLatin1String("/");
}

QString ProcessNameOf(const QString &fileName) {
    // The folder is stripped only when it is an existing folder: "/usr/bin/foo" gives "foo", and
    // "/foo" checks "/" and gives "foo", while "x/foo" with no folder "x" stays whole.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return fileName;
    const QString folder = fileName.left(slash);
    if (QFileInfo(folder.isEmpty() ? QStringLiteral("/") : folder).isDir())
        return fileName.mid(slash + 1);
    return fileName;
}

bool io_launchitem(TJobCommand command, const QString &fileNameIn, const QString &workingDirIn,
                   const QString &parameterIn, const QString &priority, bool maximised,
                   bool minimised, bool wait, const QString &instance) {
    TraceStep(QStringLiteral("io_launchitem: ") + CommandName(command) + QLatin1Char(';') +
              fileNameIn);
    const QString fileName = ExpandPath(fileNameIn);
    // A working folder equal to SetByVelloran becomes empty before expansion.
    const QString workingDir = ExpandPath(workingDirIn == SetByVelloran ? QString() : workingDirIn);
    const QString parameter = ExpandPath(parameterIn);

    // The commands here return at once; the rest fall through to the second switch, which shares
    // the closing trace line, and any other command returns false.
    switch (command) {
    case TJobCommand::Remark:
        ShowStatus(QStringLiteral("Passing Remark ") + parameter + QStringLiteral("..."));
        return true;
    case TJobCommand::RunVelloran:
        return runVelloran(workingDir, parameter, priority, maximised, minimised, wait, instance);
    case TJobCommand::Run:
        return runItem(fileName, workingDir, parameter, priority, maximised, minimised, wait);
    case TJobCommand::Copy:
        return copyItem(fileName, parameter);
    case TJobCommand::Rename:
        return renameItem(fileName, parameter);
    case TJobCommand::MakeDir:
        return makeDirItem(fileName);
    case TJobCommand::Delete:
        return deleteItem(fileName);
    case TJobCommand::DelTree:
        return delTreeItem(fileName);
    default:
        break;
    }

    bool ok = false;
    switch (command) {
    case TJobCommand::EndProcess:
        ShowStatus(QStringLiteral("Ending Process ") + fileName + QStringLiteral("..."));
        ok = EndProcessByName(ProcessNameOf(fileName));
        if (!ok)
            ShowStatus(ProcessNotFound);
        break;
    case TJobCommand::KillProcess:
        ShowStatus(QStringLiteral("Killing Process ") + fileName + QStringLiteral("..."));
        ok = KillProcessByName(ProcessNameOf(fileName));
        if (!ok)
            ShowStatus(ProcessNotFound);
        break;
    case TJobCommand::TextToClipboard: {
        ShowStatus(QStringLiteral("Copying text \"") + fileName +
                   QStringLiteral("\" to Clipboard..."));
        QString error;
        // Without ClipboardAccess the error text stays empty, so the generic message is shown.
        ok = ClipboardAccess && ClipboardAccess->SetText(fileName, &error);
        if (!ok)
            ShowStatus(error.isEmpty() ? QStringLiteral("The clipboard cannot be reached.")
                                       : error);
        break;
    }
    default:
        break;
    }
    TraceStep(QStringLiteral("io_Launchitem end"));
    return ok;
}

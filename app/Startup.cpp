/*
 * Decides what a start of the program does and carries it out. The first argument is checked for
 * help, version and unknown options, then parsed into execute mode, edit mode or the empty editor.
 * RunTarnwick runs the shared sequence in a fixed order (folders, settings store, companion check,
 * memory, settings) and then takes one road. executeRoad runs the batch without the editor and
 * reports a bad outcome on standard error and the desktop, while the EditorSide runs the editor.
 */
#include "app/Startup.h"

#include "execution/Launcher.h"
#include "execution/Runner.h"
#include "execution/WorkObjects.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "model/Placeholders.h"
#include "platform/FileProblem.h"
#include "platform/Folders.h"
#include "platform/Notification.h"
#include "platform/TerminationSignals.h"
#include "settings/Config.h"
#include "settings/FileAssociation.h"
#include "settings/RegistryUnit.h"
#include "settings/VelloranDiscovery.h"
#include "settings/VersionInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// An empty path, a missing path and a folder all count as no batch file.
bool isExistingFile(const QString &path) {
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && !fi.isDir();
}

// Creates the data and log folders under the documents folder when they are missing; SettingsDir
// is the shared VelloranTarnwick folder only when %ALLUSERSPROFILE% expands to an existing folder,
// and otherwise the data folder itself.
void resolveFolders() {
    TraceStep(QStringLiteral("Getting dirs"));
    const QString documentsDir = AddBackslash(SpecialFolderPath(FolderDocuments));
    DataDir = documentsDir + QStringLiteral("TarnwickData/");
    if (!QFileInfo(DataDir).isDir())
        CreateDirPath(DataDir);
    LogDir = DataDir + QStringLiteral("LogFiles/");
    if (!QFileInfo(LogDir).isDir())
        CreateDirPath(LogDir);
    DesktopDir = SpecialFolderPath(FolderDesktop);
    const QString allUsers = ExpandPath(QStringLiteral("%ALLUSERSPROFILE%"));
    if (QFileInfo(allUsers).isDir())
        SettingsDir = AddBackslash(allUsers) + QStringLiteral("VelloranTarnwick/");
    else
        SettingsDir = DataDir;
}

// Both the notice and the NotifyOnFailure setting must ask for it, so a clean run or one that
// never loaded sends nothing.
void notifyFailure(const RunOutcome &outcome, const QString &batchFile) {
    const FailureNotice notice = FailureNoticeFor(outcome, batchFile);
    if (!notice.wanted || !Config.NotifyOnFailure)
        return;
    TraceStep(QStringLiteral("Notify: ") + notice.summary);
    DesktopNotification n;
    n.appName = AppTitle;
    n.iconName = TarnwickIconName;
    n.desktopEntry = QFileInfo(TarnwickEditorDesktopFile).completeBaseName();
    n.summary = notice.summary;
    n.body = notice.body;
    n.filePath = outcome.logPath;
    SendDesktopNotification(n);
}

// The one place where an execute-mode run has ended and its outcome is known (batch,
// failed jobs, cancel, log file). Cron mail and service journals carry standard error,
// so a run that did not go well says so there in one line.
void finishExecuteRun(const RunOutcome &outcome) {
    // Silent when the batch never loaded, or when it ran with no failed job and no cancel.
    if (!outcome.loaded || (outcome.failedJobs == 0 && !outcome.cancelled))
        return;
    QString line = QStringLiteral("Tarnwick: batch %1").arg(outcome.batchPath);
    if (outcome.cancelled)
        line += QStringLiteral(" was cancelled");
    // Worked example: a cancel with 2 failed jobs gives "Tarnwick: batch /b.twk was cancelled; 2
    // jobs failed; log: /l.log", while 1 failed job without a cancel gives "Tarnwick: batch
    // /b.twk: 1 job failed; log: /l.log".
    if (outcome.failedJobs > 0)
        line += QStringLiteral("%1 %2 job%3 failed")
                    .arg(outcome.cancelled ? QStringLiteral(";") : QStringLiteral(":"))
                    .arg(outcome.failedJobs)
                    .arg(outcome.failedJobs == 1 ? QString() : QStringLiteral("s"));
    line += outcome.logPath.isEmpty() ? QStringLiteral("; no log was written")
                                      : QStringLiteral("; log: ") + outcome.logPath;
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
}

// A run without the editor: the batch is the runner's own, and the only window it may
// show is the progress window (nobody would see one on the offscreen platform).
int executeRoad(const QString &batchFile, bool withWindow) {
    TraceStep(QStringLiteral("StartupExecute: ") + batchFile);
    RunOptions options = OptionsFromSettings();
    // An empty ProgressSource keeps the runner from showing the progress window.
    if (!withWindow)
        options.progress = ProgressSource{};
    // A terminated run cancels like the Cancel button, also ends the program it waits
    // for, and still writes its summary.
    CatchTerminationSignals([](int) {
        BatchCancelled = true;
        SetEndAwaitedOnBreak(true);
    });
    TraceStep(QStringLiteral("Executing"));
    const RunOutcome outcome = ExecuteFile(batchFile, options);
    TraceStep(QStringLiteral("Executing done."));
    // The handlers are released only after ExecuteFile returns, so a signal at any point of the
    // run still cancels it; the end-awaited flag is reset along with them.
    ReleaseTerminationSignals();
    SetEndAwaitedOnBreak(false);
    TraceStep(QStringLiteral("Quitting Tarnwick..."));
    // Reporting comes before the status is chosen, so a terminated run still prints its line and
    // sends its notice; a caught signal then gives 128 plus its number, so SIGTERM (15) gives 143
    // and SIGINT (2) gives 130.
    finishExecuteRun(outcome);
    notifyFailure(outcome, batchFile);
    // As a shell reports a program ended by a signal, so that a scheduler can tell a
    // terminated run from a failed job.
    if (const int sig = CaughtTerminationSignal())
        return 128 + sig;
    // A batch that did not load means nothing ran, which is status 2 rather than a failed job.
    if (!outcome.loaded)
        return ExitNotRun;
    // Success needs all three: the run finished, every job succeeded and the log was written;
    // anything else, a cancel included, is status 1.
    return outcome.finished && outcome.allSucceeded && !outcome.logFailed ? ExitSuccess
                                                                          : ExitJobFailed;
}

} // namespace

FailureNotice FailureNoticeFor(const RunOutcome &outcome, const QString &batchFile) {
    FailureNotice notice;
    if (!outcome.loaded)
        return notice; // the reader has said why, and nothing ran
    const QString name = QFileInfo(batchFile).completeBaseName();
    QStringList lines;
    // Worked example: /x/nightly.twk with 3 failed jobs, no cancel and a written log gives the
    // summary Batch "nightly" failed and a body of "3 jobs failed." followed by a "Log: %1" line.
    if (outcome.failedJobs == 1)
        lines << QStringLiteral("1 job failed.");
    else if (outcome.failedJobs > 1)
        lines << QStringLiteral("%1 jobs failed.").arg(outcome.failedJobs);
    // The summary takes the first case that applies: a cancel, then an unwritten log, then failed
    // jobs; when none applies the notice stays unwanted.
    if (outcome.cancelled) {
        notice.summary = QStringLiteral("Batch \"%1\" was cancelled").arg(name);
    } else if (outcome.logFailed) {
        notice.summary = QStringLiteral("Batch \"%1\" could not finish").arg(name);
        lines << QStringLiteral("The execution log could not be written.");
    } else if (outcome.failedJobs > 0) {
        notice.summary = QStringLiteral("Batch \"%1\" failed").arg(name);
    } else {
        return notice;
    }
    if (!outcome.logPath.isEmpty())
        lines << QStringLiteral("Log: %1");
    notice.wanted = true;
    notice.body = lines.join(QLatin1Char('\n'));
    return notice;
}

// Only the first argument is looked at, with exact case; a single-dash word other than -h and -V
// falls through as None, so -execute, -edit and file names reach the command-line parser.
ProgramOption ParseProgramOption(const QStringList &args) {
    if (args.isEmpty())
        return ProgramOption::None;
    const QString &first = args.at(0);
    if (first == QLatin1String("-h") || first == QLatin1String("--help"))
        return ProgramOption::Help;
    if (first == QLatin1String("-V") || first == QLatin1String("--version"))
        return ProgramOption::Version;
    // Any other double-dash word is rejected, which is why a file named like an option must be
    // given as ./--NAME.
    if (first.startsWith(QLatin1String("--")))
        return ProgramOption::Unknown;
    return ProgramOption::None;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: tarnwick [FILE]\n"
        "       tarnwick -execute FILE [ARG...]\n"
        "       tarnwick -edit FILE\n"
        "       tarnwick -register\n"
        "       tarnwick -history [FILE]\n"
        "       tarnwick -list-tasks | -scheduler-service\n"
        "       tarnwick --help | --version\n"
        "\n"
        "Edits, runs and schedules batches of jobs for Velloran.\n"
        "\n"
        "  (no argument)           the editor, with an empty batch\n"
        "  FILE                    runs the batch file without the editor, like -execute\n"
        "  -execute FILE [ARG...]  runs the batch without the editor; the ARGs are\n"
        "                          %1%, %2%, ... in the jobs\n"
        "  -edit FILE              the editor with the batch loaded\n"
        "  -register               makes .twk files open with Tarnwick for this user\n"
        "  -history [FILE]         prints every full run in the log folder, or FILE's,\n"
        "                          oldest first: start, seconds, result, failed jobs,\n"
        "                          batch and log, separated by tabs\n"
        "  -list-tasks             prints every scheduled task and exits\n"
        "  -scheduler-service      runs the scheduler service of this session\n"
        "  -h, --help              prints this help and exits\n"
        "  -V, --version           prints the version and exits\n"
        "\n"
        "Switches are recognised in any letter case; /execute is a file name. A batch\n"
        "file whose name starts with \"--\" is given as ./--NAME.\n"
        "\n"
        "Exit status:\n"
        "  0  the batch ran and every job succeeded; the editor was closed\n"
        "  1  a job failed, or the run was cancelled or could not finish\n"
        "  2  the batch file was missing or could not be loaded, start-up refused\n"
        "     to run (companion missing or too old), or a wrong option\n"
        "  129, 130, 143  the run was ended by SIGHUP, SIGINT or SIGTERM\n"
        "\n"
        "Files:\n"
        "  ~/Documents/TarnwickData/LogFiles/     one execution log per full run\n"
        "                                         (in your XDG documents folder)\n"
        "  ~/Documents/TarnwickData/Tarnwick.ini  the settings; in\n"
        "                                         $ALLUSERSPROFILE/VelloranTarnwick/\n"
        "                                         when that variable names a folder\n"
        "  ~/.config/tarnwick/registry/*.reg      where Velloran is installed; also\n"
        "  /etc/xdg/tarnwick/registry/*.reg       read, or only $TARNWICK_REGISTRY_DIR\n"
        "                                         when that is set\n"
        "\n"
        "The manual page tarnwick(1) describes batch files, placeholders and examples.\n");
}

QString UnknownOptionText(const QString &word) {
    return QStringLiteral("tarnwick: unknown option '%1'; try 'tarnwick --help'.\n").arg(word);
}

// Help and version go to standard output with status 0, and an unknown option goes to standard
// error with status 2; -1 is the only negative result and means the start goes on.
int HandleProgramOption(const QStringList &args) {
    switch (ParseProgramOption(args)) {
    case ProgramOption::Help:
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return ExitSuccess;
    case ProgramOption::Version:
        std::fputs(
            QStringLiteral("tarnwick %1\n").arg(VersionInfo.FileVersion).toLocal8Bit().constData(),
            stdout);
        return ExitSuccess;
    case ProgramOption::Unknown:
        std::fputs(UnknownOptionText(args.at(0)).toLocal8Bit().constData(), stderr);
        return ExitUsage;
    case ProgramOption::None:
        break;
    }
    return -1;
}

// Later checks override earlier ones: an existing file as the first word sets execute mode, then
// -execute and -edit, in any letter case, take their file from the second word.
CommandLineRequest ParseCommandLine(const QStringList &args) {
    CommandLineRequest r;
    if (args.isEmpty())
        return r;
    const QString first = args.at(0);
    const QString second = args.size() > 1 ? args.at(1) : QString();
    if (isExistingFile(first)) {
        r.executeMode = true;
        r.batchFile = first;
    }
    // -execute without an existing file keeps execute mode and sets batchNotFound, so the run ends
    // with status 2 instead of opening the editor.
    if (first.toUpper() == QLatin1String("-EXECUTE")) {
        r.executeMode = true;
        if (isExistingFile(second))
            r.batchFile = second;
        else
            r.batchNotFound = true;
    }
    if (first.toUpper() == QLatin1String("-EDIT")) {
        if (isExistingFile(second)) {
            r.editMode = true;
            r.batchFile = second;
        } else if (args.size() > 1) {
            r.batchNotFound = true;
        }
        // "-edit" alone is what the editor's menu entry gives without a file
        // ("-edit %f"): the empty editor, without a complaint.
    }
    return r;
}

void ChooseQtPlatform() {
    // Only when none of the three variables is set; a platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool RunsWithoutWidgets(const QStringList &args) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool offscreen = platform.startsWith("offscreen") || platform.startsWith("minimal");
    // ParseCommandLine tests the named file on disk, so a bare file name that does not exist is
    // not an execute request here.
    return offscreen && ParseCommandLine(args).executeMode;
}

int RunTarnwick(QCoreApplication &app, const QStringList &args, EditorSide *editor) {
    app.setApplicationName(AppTitle);
    // Without the editor's side every box goes to standard error (the default service)
    // and a run shows no window at all.
    if (editor)
        editor->prepare(app);
    // Without an editor side the program counts as offscreen, so only execute mode can go on.
    const bool offscreen = !editor || editor->offscreen();
    CommandLineArgs = args;

    // For installers and users: create the file type association and end.
    if (!args.isEmpty() && args.at(0).toUpper() == QLatin1String("-REGISTER"))
        return settings_registerClick() ? ExitSuccess : ExitJobFailed;

    // Reached only after -register has returned, so registering creates no folders and opens no
    // settings store.
    resolveFolders();
    // The settings store opens here, then the companion is located and checked.
    Reg_init();
    if (!Reg_FindVelloran())
        return ExitNotRun;

    // Every return after data_GetMem succeeds calls data_FreeMem; the returns before it have
    // nothing to free.
    if (!data_GetMem())
        return ExitNotRun;
    // All settings are read here.
    Reg_LoadConfig();

    TraceStep(QStringLiteral("--- look for params ---"));
    const CommandLineRequest request = ParseCommandLine(args);
    if (request.batchNotFound) {
        if (request.executeMode)
            TraceStep(QStringLiteral("-execute"));
        else
            TraceStep(QStringLiteral("-edit"));
        // args.value(1) is empty when nothing follows the switch: "-execute" alone shows
        // "Batchfile not found!" and "no batch file was named after -execute".
        const QString named = args.value(1);
        QString why = FileReadProblem(named);
        if (why.isEmpty())
            why = QStringLiteral("not a file");
        ShowPlainMessage(QStringLiteral("Batchfile not found!\n") +
                         (named.isEmpty()
                              ? QStringLiteral("no batch file was named after ") + args.at(0)
                              : named + QStringLiteral(": ") + why));
        if (request.executeMode) {
            data_FreeMem();
            return ExitNotRun;
        }
    }

    if (request.executeMode) {
        const int status = executeRoad(request.batchFile, !offscreen);
        StartingUp = false;
        TraceStep(QStringLiteral("--- run --- "));
        data_FreeMem();
        return status;
    }

    // Reached by the empty editor and by edit mode; on a platform nobody can see, both end with
    // status 2 and one line on standard error.
    if (offscreen) {
        std::fputs(
            "Tarnwick: the editor needs a display; use -execute to run a batch without one.\n",
            stderr);
        data_FreeMem();
        return ExitNotRun;
    }

    const int status = editor->runEditor(app, request);
    data_FreeMem();
    return status;
}

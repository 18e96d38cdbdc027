#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// Exit statuses of the program, for scripts and schedulers.
enum ExitStatus {
    ExitSuccess = 0,   // editor closed, or every job of the batch succeeded
    ExitJobFailed = 1, // a job failed or the run could not finish
    ExitNotRun = 2,    // batch file missing or unreadable, or start-up refused to run
    ExitUsage = 2,     // an unknown option: the usual status of a usage error
};

// Options for people and scripts, decided from the first argument before any
// display, settings or companion check. They take "-h", "-V" and words starting
// with "--" away from the bare-file form; "-execute", "-edit" and files keep theirs.
enum class ProgramOption { None, Help, Version, Unknown };
ProgramOption ParseProgramOption(const QStringList &args);
// Usage text of --help and the one-line error of an unknown option.
QString UsageText();
QString UnknownOptionText(const QString &word);
// Prints what an option asks for and returns the exit status, or -1 when the
// command line is for the program itself. args are the arguments after the program name.
int HandleProgramOption(const QStringList &args);

// What the command line asks for. Files are tested on disk; nothing is shown.
struct CommandLineRequest {
    bool executeMode = false;
    bool editMode = false;
    QString batchFile;
    bool batchNotFound = false; // "-execute"/"-edit" with no existing file after it
};
CommandLineRequest ParseCommandLine(const QStringList &args);

// What a run without the editor tells the desktop when it did not go well:
// a failed job, a cancel, or a log that could not be written. `wanted` is false
// when every job succeeded or nothing ran. "%1" in body stands for the log's path.
struct FailureNotice {
    bool wanted = false;
    QString summary;
    QString body;
};
struct RunOutcome;
FailureNotice FailureNoticeFor(const RunOutcome &outcome, const QString &batchFile);

// Before the application object exists: without any display, run on the offscreen
// platform so that execute mode still works.
void ChooseQtPlatform();
// True when the command line asks for a run without the editor and there is no display
// to show anything on: the program then needs no widgets and no GUI platform.
bool RunsWithoutWidgets(const QStringList &args);

// What only the part of the program with widgets does at start-up. That part is a
// module of its own, loaded only when there is a display: a run nobody can see loads
// no widget or font library at all.
class EditorSide {
public:
    virtual ~EditorSide() = default;
    // Once the application object exists: the window icon, the message boxes and the
    // progress window.
    virtual void prepare(QCoreApplication &app) = 0;
    // True on a platform nobody can see (offscreen, minimal).
    virtual bool offscreen() const = 0;
    // The editor's road, after every start-up check has passed; returns the exit status.
    virtual int runEditor(QCoreApplication &app, const CommandLineRequest &request) = 0;
};

// The start-up sequence and one of the two roads; returns the exit status.
// args are the arguments after the program name. Without an editor side (a
// QCoreApplication) only a run without the editor is possible, and nothing is shown.
int RunTarnwick(QCoreApplication &app, const QStringList &args, EditorSide *editor = nullptr);

#pragma once

#include "execution/RunHistory.h"
#include "model/Batch.h"

#include <QString>
#include <QVector>
#include <functional>

// What one run came to; execute mode turns it into the exit status.
struct RunOutcome {
    bool loaded = true;       // false: the batch file could not be loaded, nothing ran
    bool finished = false;    // the run reached its summary (not cancelled, log intact)
    bool allSucceeded = true; // no job failed
    bool logFailed = false;   // the execution log could not be created or written
    bool cancelled = false;   // the run was cancelled (button, window closed, signal)
    int failedJobs = 0;       // jobs that reported failure
    QString batchPath;        // the batch's file, empty for a never-saved batch
    QString logPath;          // the run's log file, empty when none was written
    QVector<TRunJob> jobs;    // what each job that ran did, for the run's record
};

class IProgressView;

// Where a run shows its progress: the window when it already exists, and a way to
// make it. Either may be empty; a run with an empty source shows no window at all.
struct ProgressSource {
    std::function<IProgressView *()> existing;
    std::function<IProgressView *()> create; // nullptr when it cannot be made
};
// The progress window the interface layer installed (ProgressView.h).
ProgressSource InstalledProgressWindow();

// How one run goes; the caller decides, nothing of it is stored.
struct RunOptions {
    bool selectedOnly = false; // only the rows in `selection`, and no log
    QVector<int> selection;
    bool showProgress = true; // show the progress window
    bool showMess = true;     // its messages; off also closes it by itself at the end
    ProgressSource progress = InstalledProgressWindow();
    // Called after an interactive run (empty batchPath), to bring the editor's windows
    // to the front again.
    std::function<void()> bringToFront;
};
// Options from the settings (ShowProgress, ShowMess), as a run without the editor takes them.
RunOptions OptionsFromSettings();

// The batch runner: walks the batch's jobs in order, each read when it is reached.
// An empty batchPath runs the batch as it stands; otherwise the file is loaded first.
RunOutcome Execute(TBatch &batch, const QString &batchPath, const RunOptions &options);
// A run of a batch file without any editor: the file is read for this run alone and
// each job is made from its record when the run reaches it (a long batch is never
// held twice). Reports and returns as Execute does with a batchPath.
RunOutcome ExecuteFile(const QString &batchPath, const RunOptions &options);
// The same as Execute with the options from the settings; selectedOnly restricts the run to the
// rows in `selection` and writes no log.
RunOutcome Execute(TBatch &batch, const QString &batchPath, bool selectedOnly,
                   const QVector<int> &selection = {});

// The editor's two commands: both show the progress window and its messages,
// whatever the settings say.
RunOutcome file_executeClick(TBatch &batch, std::function<void()> bringToFront = {});
RunOutcome edit_startitemClick(TBatch &batch, const QVector<int> &selection,
                               std::function<void()> bringToFront = {});

void StartRunLog(const QString &batchPath);
// After a full run has written its summary: the record beside its log, then the
// batch's own logs older than KeepLogsDays go. `elapsedMs`: the run's length as its
// summary line gave it.
void FinishRunLog(const RunOutcome &outcome, const QDateTime &start, qint64 elapsedMs);
void StopRunLog();

// The log file name for a batch started at `when`: name part, "Log_",
// "mmmddyyyy_hhmmss" with the system's abbreviated month name, ".txt".
QString RunLogName(const QString &batchPath, const QDateTime &when);
// The summary line for an elapsed time (milliseconds dropped, never 0 seconds,
// whole days left out).
QString CompletedText(qint64 elapsedMs);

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

// The batch runner: walks the batch's jobs in order, each read when it is reached.
// An empty batchPath runs the batch as it stands; otherwise the file is loaded first.
// selectedOnly restricts the run to the rows in `selection` and writes no log.
RunOutcome Execute(TBatch &batch, const QString &batchPath, bool selectedOnly,
                   const QVector<int> &selection = {});

// The editor's two commands: both force the progress window and its messages on
// for the run (in memory only).
RunOutcome file_executeClick(TBatch &batch);
RunOutcome edit_startitemClick(TBatch &batch, const QVector<int> &selection);

// Runs without the editor and without a display show no progress window: nobody could
// see it, and painting it would cost more than the work. Status messages still reach
// the log. The editor's own runs always have their window.
void SetRunWithoutWindow(bool on);

// Brings the application's windows to the front after an interactive run.
void SetBringToFrontHandler(std::function<void()> handler);

void StartRunLog(const TBatch &batch);
// After a full run has written its summary: the record beside its log, then the
// batch's own logs older than KeepLogsDays go.
void FinishRunLog(const RunOutcome &outcome, const QDateTime &start);
void StopRunLog();

// The log file name for a batch started at `when`: name part, "Log_",
// "mmmddyyyy_hhmmss" with the system's abbreviated month name, ".txt".
QString RunLogName(const QString &batchPath, const QDateTime &when);
// The summary line for an elapsed time (milliseconds dropped, never 0 seconds,
// whole days left out).
QString CompletedText(qint64 elapsedMs);

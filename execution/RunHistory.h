#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>

// The history of full runs, read back from the log folder without any window.
//
// Every full run leaves its execution log; a run that reaches its summary also leaves
// a small record beside it (same name, ".run" instead of ".txt") that says exactly
// when each job started, whether it failed, and how the run ended. Logs without a
// record (older ones, and runs that were killed) are read from their own lines.

enum class RunResult { Succeeded, Failed, Cancelled, Unfinished };
QString RunResultName(RunResult result); // "succeeded", "failed", "cancelled", "unfinished"

struct TRunJob {
    qint64 startMs = 0; // from the run's start
    qint64 endMs = 0; // when the job's own work ended (the record); the next status line for a log
    QString command;  // the command's display name, or the status line's verb for a log
    QString file;     // the job's file (expanded), as far as the log tells it
    bool failed = false;
};

struct TRunInfo {
    QString logPath;
    QString batchPath; // as the run named it; empty for a batch that was never saved
    QDateTime start;   // the local wall-clock time the run wrote, kept as UTC (no zone lookups)
    qint64 durationSecs = -1; // -1 while unfinished
    RunResult result = RunResult::Unfinished;
    int failedJobs = 0;
};

struct TRunDetail {
    TRunInfo info;
    QVector<TRunJob> jobs; // in the order they ran
    qint64 spanMs = 0;     // from the start to the last thing the run wrote
};

// The record's file for a log, and the log's for a record.
QString RunRecordPath(const QString &logPath);

// Writes the record of a run that has written its summary. Returns false with the
// reason in *error; the run itself is not affected by a record that cannot be written.
// shiftMs is added to every job's times (a run whose log was named before its first job).
bool WriteRunRecord(const QString &logPath, const TRunInfo &info, const QVector<TRunJob> &jobs,
                    QString *error = nullptr, qint64 shiftMs = 0);

// One run's summary line from its log (or the record beside it); false when the file
// is not an execution log. Reads only as much as it needs: the record's head, or the
// log line by line.
bool ReadRunInfo(const QString &logPath, TRunInfo *info);
// The whole run, jobs included.
bool ReadRunDetail(const QString &logPath, TRunDetail *detail);

// Every run in a folder, oldest first; only runs of batchFilter when it is not empty
// (compared as absolute paths). A missing folder has no runs. False with the reason
// in *error when the folder exists but cannot be listed.
bool ListRuns(const QString &folder, QVector<TRunInfo> *runs, QString *error,
              const QString &batchFilter = QString());

// Whether a run's batch path names the same batch as `batchPath`.
bool SameBatch(const QString &runBatchPath, const QString &batchPath);

// Removes the logs (and their records) of `batchPath` in `folder` last written more
// than `days` days before `now`; never another batch's logs, never a file that is not
// an execution log. `remove` does the removing (tests record it); returns how many
// logs went.
using FileRemover = std::function<bool(const QString &path)>;
int RemoveOldRunLogs(const QString &folder, const QString &batchPath, int days,
                     const QDateTime &now, const FileRemover &remove);

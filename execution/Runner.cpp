/*
 * Runs a batch's jobs one by one, from either the editor's batch in memory or a batch file read
 * for this run alone. Both go behind JobSource, so runJobs walks them the same way. Execute and
 * ExecuteFile load the batch and hand it to runJobs. runJobs picks the progress window, starts the
 * execution log for a full run, launches each enabled job and records its timing, then writes the
 * summary, the run record and the log cleanup. The log state lives in the RunLog globals that
 * ShowStatus also uses, and logBroken checks RunLogError after each logged step. StartRunLog must
 * come before the banner line, and StopRunLog after FinishRunLog.
 */
#include "execution/Runner.h"

#include "execution/Dispatcher.h"
#include "execution/ProgressView.h"
#include "execution/RunLog.h"
#include "instances/InstanceList.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "model/Placeholders.h"
#include "platform/Clock.h"
#include "settings/Config.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

// Set by each StartRunLog and never cleared. FinishRunLog prefers it to the run's own start, so
// the record carries the time written in the log's name.
QDateTime g_logStarted; // the time the log's name was made of

// Called for skipped rows and finished jobs alike, so a full walk brings the gauge to the row
// count given to setGaugeMax.
void stepGauge(const RunOptions &options, IProgressView *form) {
    if (options.showProgress && form)
        form->setGaugeProgress(form->gaugeProgress() + 1);
}

// An empty `existing` function counts as no window.
IProgressView *existingWindow(const RunOptions &options) {
    return options.progress.existing ? options.progress.existing() : nullptr;
}

// A log that cannot be written stops the run; the user must hear of it, or a
// scheduled batch would silently do nothing.
bool logBroken(RunOutcome &outcome) {
    // Empty means the log still works: nothing was created or appended with a failure since the
    // last clear.
    if (RunLogError.isEmpty())
        return false;
    // logBroken runs after every logged step, so logFailed ensures the user sees the message only
    // once per run.
    if (!outcome.logFailed) {
        outcome.logFailed = true;
        ShowErrorText(
            QStringLiteral("The execution log %1 could not be written: %2. The run was stopped.")
                .arg(RunLogErrorFile, RunLogError));
    }
    return true;
}

} // namespace

// Both are held as callables, so the window is looked up each time the run asks for it, not when
// the source is made.
ProgressSource InstalledProgressWindow() {
    return ProgressSource{ProgressForm, CreateProgressForm};
}

// Only the two display flags come from the settings. The rest keeps the RunOptions defaults: the
// whole batch, the installed window and no bringToFront.
RunOptions OptionsFromSettings() {
    RunOptions options;
    options.showProgress = Config.ShowProgress;
    options.showMess = Config.ShowMess;
    return options;
}

// Only the part after the last '/' and before the last '.' is kept. "/a/nightly.v1.tws" gives
// "nightly.v1", "/a/plain" stays "plain", and an empty path gives "unknown". Time 9:05:03 ends the
// name in "_090503.txt".
QString RunLogName(const QString &batchPath, const QDateTime &when) {
    QString name = QStringLiteral("unknown");
    if (!batchPath.isEmpty()) {
        // With no '/' lastIndexOf gives -1, so mid(0) keeps the whole string.
        name = batchPath.mid(batchPath.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A name like ".hidden" has its dot at 0 and becomes empty.
        if (dot >= 0)
            name.truncate(dot);
    }
    const QDate d = when.date();
    const QTime t = when.time();
    return name + QStringLiteral("Log_") +
           QLocale::system().monthName(d.month(), QLocale::ShortFormat) +
           QStringLiteral("%1%2_%3%4%5.txt")
               .arg(d.day(), 2, 10, QLatin1Char('0'))
               .arg(d.year(), 4, 10, QLatin1Char('0'))
               .arg(t.hour(), 2, 10, QLatin1Char('0'))
               .arg(t.minute(), 2, 10, QLatin1Char('0'))
               .arg(t.second(), 2, 10, QLatin1Char('0'));
}

// For 3,725,400 ms: 3725 s, giving 1 hour 2 minutes 5 seconds. For 86,400,500 ms: 86400 % 86400 =
// 0, so every part is 0 and s becomes 1. A negative or sub-second time also reports 1 second.
QString CompletedText(qint64 elapsedMs) {
    qint64 secs = (elapsedMs < 0 ? 0 : elapsedMs / 1000) % 86400;
    const qint64 h = secs / 3600;
    const qint64 m = (secs / 60) % 60;
    qint64 s = secs % 60;
    if (h == 0 && m == 0 && s == 0)
        s = 1;
    return QStringLiteral("Batch completed in %1 hours %2 minutes %3 seconds.")
        .arg(h)
        .arg(m)
        .arg(s);
}

// On a failed create, RunLogError and RunLogErrorFile are set and RunLogActive stays false;
// runJobs sees this through logBroken. RunLogFile stays set until StopRunLog.
void StartRunLog(const QString &batchPath) {
    g_logStarted = CurrentDateTime();
    RunLogFile = LogDir + RunLogName(batchPath, g_logStarted);
    // An error left by an earlier run must not stop this one.
    RunLogError.clear();
    QString error;
    // The full path, also for a batch named relative to the folder it was started from:
    // the history finds a batch's runs by it.
    const QString path = batchPath.isEmpty() ? QString() : QFileInfo(batchPath).absoluteFilePath();
    // For a never-saved batch the header holds the prefix alone.
    if (!log_Create(QStringLiteral("Tarnwick log for file ") + path, &error)) {
        RunLogError = error;
        RunLogErrorFile = RunLogFile;
        return;
    }
    RunLogActive = true;
}

// Does nothing when no log was started, which is the case for selection runs.
void FinishRunLog(const RunOutcome &outcome, const QDateTime &start, qint64 elapsedMs) {
    if (RunLogFile.isEmpty())
        return;
    TRunInfo info;
    info.batchPath =
        outcome.batchPath.isEmpty() ? QString() : QFileInfo(outcome.batchPath).absoluteFilePath();
    // The start the log's name tells, so that the record and the log agree; the
    // duration as the summary line counts it.
    const QDateTime named = g_logStarted.isValid() ? g_logStarted : start;
    info.start = named;
    // 400 ms gives 1 and 65,900 ms gives 65; unlike CompletedText, whole days are not dropped.
    info.durationSecs = std::max<qint64>(1, elapsedMs / 1000);
    info.failedJobs = outcome.failedJobs;
    // Cancellation wins over failures: a cancelled run with 2 failed jobs is recorded as
    // Cancelled.
    info.result = outcome.cancelled        ? RunResult::Cancelled
                  : outcome.failedJobs > 0 ? RunResult::Failed
                                           : RunResult::Succeeded;
    // Without its record the run is still read from its log; nothing to stop for.
    WriteRunRecord(RunLogFile, info, outcome.jobs, nullptr, named.msecsTo(start));
    // Old logs are found by the batch's absolute path, so an unsaved batch, or a KeepLogsDays of 0
    // or below, removes nothing.
    if (Config.KeepLogsDays > 0 && !info.batchPath.isEmpty())
        RemoveOldRunLogs(LogDir, info.batchPath, Config.KeepLogsDays, CurrentDateTime(),
                         [](const QString &path) { return QFile::remove(path); });
}

// Deactivating first keeps ShowStatus from appending while the file closes. Clearing RunLogFile
// makes the log_ functions no-ops and makes FinishRunLog return early. stopped() also comes here,
// even for a run that started no log.
void StopRunLog() {
    RunLogActive = false;
    log_Close();
    RunLogFile.clear();
}

RunOutcome Execute(TBatch &batch, const QString &batchPath, bool selectedOnly,
                   const QVector<int> &selection) {
    RunOptions options = OptionsFromSettings();
    options.selectedOnly = selectedOnly;
    options.selection = selection;
    return Execute(batch, batchPath, options);
}

namespace {

// The jobs a run walks: the editor's batch, or a batch file read for this run alone.
class JobSource {
public:
    virtual ~JobSource() = default;
    virtual QString fileName() const = 0;
    virtual int count() const = 0;
    // Returns the job by value, built from the row at the time the run reaches it.
    virtual TBatchJob job(int row) const = 0;
    virtual int runnable(bool selectedOnly, const QVector<int> &selection) const = 0;
};

// Holds a reference, so rows removed during the run show up in count(); runJobs checks this on
// each row.
class EditorJobs : public JobSource {
public:
    explicit EditorJobs(const TBatch &batch) : m_batch(batch) {}
    QString fileName() const override { return m_batch.fileName(); }
    int count() const override { return m_batch.count(); }
    TBatchJob job(int row) const override { return m_batch.job(row); }
    int runnable(bool selectedOnly, const QVector<int> &selection) const override {
        return m_batch.ItemsCheckedCount(selectedOnly, selection);
    }

private:
    const TBatch &m_batch;
};

class FileJobs : public JobSource {
public:
    explicit FileJobs(const TBatchFileJobs &file) : m_file(file) {}
    QString fileName() const override { return m_file.fileName(); }
    int count() const override { return m_file.count(); }
    TBatchJob job(int row) const override { return m_file.job(row); }
    int runnable(bool selectedOnly, const QVector<int> &selection) const override {
        // With a selection, only rows both selected and enabled count. For selection {0,2} with
        // row 2 disabled, this gives 1. The && means job(row) is built only for selected rows.
        if (!selectedOnly)
            return m_file.enabledCount();
        int n = 0;
        for (int row = 0; row < count(); ++row)
            n += selection.contains(row) && job(row).Enabled ? 1 : 0;
        return n;
    }

private:
    const TBatchFileJobs &m_file;
};

RunOutcome runJobs(const JobSource &batch, bool fromFile, const RunOptions &options);

// A load failure: finished stays false and no log is started.
RunOutcome notLoaded() {
    RunOutcome outcome;
    outcome.loaded = false;
    outcome.allSucceeded = false;
    return outcome;
}

} // namespace

// Clears RunLogError before loading, so an error left by an earlier run cannot end this one.
RunOutcome Execute(TBatch &batch, const QString &batchPath, const RunOptions &options) {
    TraceStep(QStringLiteral("Execute"));
    RunLogError.clear();
    if (!batchPath.isEmpty()) {
        batch.setFileName(batchPath);
        LoadBatchFile(batch);
        // LoadBatchFile reports a failure by leaving the batch without a file name.
        if (batch.fileName().isEmpty())
            return notLoaded();
    }
    // The EditorJobs temporary lives until the full expression ends, which covers the whole of
    // runJobs. A given path counts as a run from a file.
    return runJobs(EditorJobs(batch), !batchPath.isEmpty(), options);
}

RunOutcome ExecuteFile(const QString &batchPath, const RunOptions &options) {
    TraceStep(QStringLiteral("Execute"));
    RunLogError.clear();
    TBatchFileJobs file;
    // Any nonzero result of load is a failure. `file` stays in this frame for the whole run, as
    // FileJobs refers to it.
    if (file.load(batchPath) != 0)
        return notLoaded();
    return runJobs(FileJobs(file), true, options);
}

namespace {

RunOutcome runJobs(const JobSource &batch, bool fromFile, const RunOptions &options) {
    const bool selectedOnly = options.selectedOnly;
    const QVector<int> &selection = options.selection;
    RunOutcome outcome;
    TraceStep(QStringLiteral("Batchfile: ") + batch.fileName());
    outcome.batchPath = batch.fileName();
    int count = batch.count();
    // Reset so a cancel left from the previous run does not end this one at once.
    BatchCancelled = false;

    IProgressView *form = existingWindow(options);
    // Status lines of this run reach the window's memo only when its messages are on.
    const StatusMemoScope memo(options.showMess ? options.progress.existing : nullptr);
    // No window and a creator: make one and show it. A window already shown: bring it to the
    // front. A hidden one: show it with the current messages setting.
    if (options.showProgress) {
        if (!form && options.progress.create) {
            form = options.progress.create();
            if (form) {
                form->setMessagesShown(options.showMess);
                form->showWindow();
            }
        } else if (form && form->isShown()) {
            form->bringToFront();
        } else if (form) {
            form->setMessagesShown(options.showMess);
            form->showWindow();
        }
        // Painted and events handled before the first job can block. The gauge spans every row,
        // since skipped rows step it too.
        if (form) {
            form->repaintNow();
            ProcessMessages();
            form->setGaugeMax(count);
            form->setGaugeProgress(0);
        }
    }

    const int runnable = batch.runnable(selectedOnly, selection);
    // Counted once before the walk. With nothing runnable, the loop bound drops to 0, so the
    // summary says the batch is empty.
    if (runnable == 0) {
        ShowStatus(QStringLiteral("No jobs enabled for execution. Jobs must be checked in the "
                                  "Tarnwick interface to run."));
        TraceStep(QStringLiteral("No jobs, setting count to 0"));
        count = 0;
    }
    // Captures outcome by reference, so it returns everything filled in so far. finished stays
    // false and the log is closed.
    auto stopped = [&] {
        TraceStep(QStringLiteral("+Execute"));
        outcome.allSucceeded = false;
        StopRunLog();
        return outcome;
    };
    // Only a full run writes a log. logPath is set only once the log was created.
    if (!selectedOnly) {
        StartRunLog(batch.fileName());
        if (logBroken(outcome))
            return stopped();
        outcome.logPath = RunLogFile;
    }
    // The first status line of the run, and with a log, the first line appended after the header.
    // The check after it catches a failed append.
    ShowStatus(QStringLiteral("Batch Job Commenced"));
    if (logBroken(outcome))
        return stopped();
    const QDateTime start = CurrentDateTime();
    // Job times and the run's length come from a steady clock: cheaper than local times,
    // and not thrown off when the wall clock is set during a run.
    QElapsedTimer clock;
    clock.start();
    TraceStep(QStringLiteral("ItemsCheckedCount: ") + QString::number(runnable));

    // Events are handled before each row; rows can change meanwhile, so the count is checked
    // again.
    for (int row = 0; row < count; ++row) {
        ProcessMessages();
        if (row >= batch.count())
            break; // rows removed while the run went on
        const TBatchJob job = batch.job(row);
        if (!job.Enabled || (selectedOnly && !selection.contains(row))) {
            // Skipped rows still step the gauge, so it reaches its maximum at the end.
            stepGauge(options, form);
            continue;
        }
        const int delay = JobDelayMs(job);
        // Cancel is checked both before and after the delay, so a cancel during the wait stops the
        // run before the job launches.
        if (BatchCancelled)
            break;
        // Taken before the delay, so a job's recorded time includes its wait.
        const qint64 jobStart = clock.elapsed();
        if (delay > 0) {
            ShowStatus(QStringLiteral("Halting execution for ") + job.Delay +
                       QStringLiteral(" msec..."));
            if (logBroken(outcome))
                return stopped();
            WaitWithMessages(delay);
        }
        if (BatchCancelled)
            break;
        const QString instance = InstancePathOf(job.Instance);
        // Placeholders are expanded when the job is reached, not when the run starts.
        const QString parameter = ExpandPlaceholders(job.Parameter);
        const QString workingDir = ExpandPlaceholders(job.WorkingDir);
        const QString fileName = ExpandPlaceholders(job.FileName);
        const bool ok = io_launchitem(job.Command, fileName, workingDir, parameter, job.Priority,
                                      FlagOn(job.Max), FlagOn(job.Min), FlagOn(job.Wait), instance);
        // A failure always clears allSucceeded, but is counted in failedJobs only when the run was
        // not cancelled.
        if (!ok) {
            outcome.allSucceeded = false;
            // A copy or delete broken off by the cancel did not fail: the run says it
            // was cancelled.
            if (!BatchCancelled)
                ++outcome.failedJobs;
        }
        // Every launched job gets an entry, failed or not: start and end in milliseconds since the
        // clock started, the command name, and the target. The target is the parameter for a
        // remark, otherwise the expanded file name.
        outcome.jobs.append({jobStart, clock.elapsed(), CommandName(job.Command),
                             job.Command == TJobCommand::Remark ? parameter : fileName, !ok});
        // The job's own status lines may have failed to reach the log.
        if (logBroken(outcome))
            return stopped();
        // A cancel seen after launch stops at once, without stepping the gauge.
        if (BatchCancelled)
            break;
        stepGauge(options, form);
    }
    // Read once, so later changes to BatchCancelled cannot alter this run's outcome.
    const bool cancelled = BatchCancelled;
    outcome.cancelled = cancelled;
    if (cancelled) {
        ShowStatus(QStringLiteral("Batch cancelled."));
        if (logBroken(outcome))
            return stopped();
    }

    // Asked for again instead of reusing form, so the end of the run acts on whatever window
    // exists now.
    form = existingWindow(options);
    if (form)
        form->raiseTopmost();
    // Only a run of the editor's batch as it stands, with no batchPath, brings the editor back.
    if (!fromFile && options.bringToFront)
        options.bringToFront();
    if (form)
        form->setButtonCaption(QStringLiteral("Close"));
    // Counted for every run that gets this far, including cancelled and empty ones.
    ++Config.Count;

    const qint64 elapsed = clock.elapsed();
    // count is also 0 when nothing was runnable, so that case shows this line after the "No jobs
    // enabled" line.
    if (count <= 0) {
        ShowStatus(QStringLiteral("No jobs found, batch file empty !?"));
    } else {
        ShowStatus(QString());
        ShowStatus(CompletedText(elapsed));
        // Only a full run has a log file here, so selection runs never name one.
        if (!RunLogFile.isEmpty())
            ShowStatus(QStringLiteral("Tarnwick results have been logged to ") + RunLogFile);
        ShowStatus(QStringLiteral(
            "Please check the Velloran log files for the results of Velloran jobs."));
    }
    // Covers the summary lines just written.
    if (logBroken(outcome))
        return stopped();
    if (!selectedOnly) {
        // FinishRunLog needs RunLogFile, so it must come before StopRunLog clears it.
        FinishRunLog(outcome, start, elapsed);
        StopRunLog();
    }

    // Closes by itself after a file run that fully succeeded with the window on, or after any run
    // with messages off. An editor run, which has messages on, keeps its window open.
    if (form && ((fromFile && outcome.allSucceeded && options.showProgress) || !options.showMess)) {
        form->hideWindow();
        WaitWithMessages(300);
        form->closeWindow();
    }
    // Early stops through stopped() also leave finished false.
    outcome.finished = !cancelled;
    TraceStep(QStringLiteral("+Execute"));
    return outcome;
}

} // namespace

namespace {
// The editor's runs always show the window and its messages; the settings stay as they are.
RunOutcome editorRun(TBatch &batch, bool selectedOnly, const QVector<int> &selection,
                     std::function<void()> bringToFront) {
    RunOptions options;
    options.selectedOnly = selectedOnly;
    options.selection = selection;
    options.showProgress = true;
    options.showMess = true;
    options.bringToFront = std::move(bringToFront);
    // An empty path runs the batch as it stands and is not a run from a file. So bringToFront is
    // called and, with messages on, the window stays open at the end.
    return Execute(batch, QString(), options);
}
} // namespace

RunOutcome file_executeClick(TBatch &batch, std::function<void()> bringToFront) {
    TraceStep(QStringLiteral("file_executeClick"));
    // A full run, so it writes an execution log.
    const RunOutcome outcome = editorRun(batch, false, {}, std::move(bringToFront));
    TraceStep(QStringLiteral("+file_executeClick"));
    return outcome;
}

RunOutcome edit_startitemClick(TBatch &batch, const QVector<int> &selection,
                               std::function<void()> bringToFront) {
    TraceStep(QStringLiteral("edit_startClick"));
    // A selection run: only the given rows, and no log.
    const RunOutcome outcome = editorRun(batch, true, selection, std::move(bringToFront));
    TraceStep(QStringLiteral("+edit_startClick"));
    return outcome;
}

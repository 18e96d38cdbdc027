/*
 * Drives whole batch runs through Execute and the editor's run entry points, and checks what the
 * progress view shows, what the log file holds, what the run outcome reports and which settings
 * change. Each test installs a fake progress view, often records message boxes, builds a TBatch in
 * memory and reads the log back with logMessages and onlyLog. init resets globals and Config,
 * makes a fresh temporary folder with LogDir inside it and allocates the shared data; cleanup
 * frees that data, deletes the folder and drops any clock source a test installed. The last tests
 * check the helpers for log stamps, log names and the completion text on their own.
 */
#include "common/FakeProgress.h"
#include "common/TestSupport.h"
#include "execution/RunHistory.h"
#include "execution/RunLog.h"
#include "execution/Runner.h"
#include "execution/WorkObjects.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "settings/Config.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Jobs start enabled at normal priority unless told otherwise; other fields keep their defaults.
TBatchJob makeJob(TJobCommand c, const QString &file, bool enabled = true) {
    TBatchJob j;
    j.Command = c;
    j.FileName = file;
    j.Enabled = enabled;
    j.Priority = NormalPriority;
    return j;
}

// The text goes in Parameter; a run of it appears as "Passing Remark <text>...".
TBatchJob remark(const QString &text, bool enabled = true) {
    TBatchJob j = makeJob(TJobCommand::Remark, QString(), enabled);
    j.Parameter = text;
    return j;
}

// Returns each log line with its stamp cut off at the first ": ", keeping the header line whole. A
// line that is only a stamp and ": " becomes an empty string, which is how the empty log line
// before the summary shows up in expected lists. A missing log gives one "<no log>" entry so
// comparisons fail with a readable difference.
QStringList logMessages(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {"<no log>"};
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(": ");
        out << (i == 0 || at < 0 ? lines[i] : lines[i].mid(at + 2));
    }
    return out;
}

// Empty unless exactly one .txt log exists, so a stray second log makes the comparisons fail.
// LogDir ends with a slash, so plain concatenation gives the path.
QString onlyLog() {
    const QStringList logs = QDir(LogDir).entryList({"*.txt"}, QDir::Files);
    return logs.size() == 1 ? LogDir + logs[0] : QString();
}

const QString NoJobs =
    "No jobs enabled for execution. Jobs must be checked in the Tarnwick interface to run.";

} // namespace

// Recreated in init and deleted in cleanup, so each test starts with an empty folder and log
// directory.
class TestRunner : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;

private slots:
    // Config is reset after ResetGlobals; data_GetMem must succeed before anything runs, and
    // StopRunLog comes last so no log state from an earlier test carries over.
    void init() {
        ResetGlobals();
        Config = TConfig();
        m_dir = new QTemporaryDir(TestTempDir() + "/runner-XXXXXX");
        LogDir = m_dir->path() + "/logs/";
        QDir().mkpath(LogDir);
        QVERIFY(data_GetMem());
        StopRunLog();
    }
    // Drops the clock source set by the clock tests so later tests see the real time.
    void cleanup() {
        data_FreeMem();
        delete m_dir;
        SetDateTimeSource(nullptr);
    }

    void nothingToRun_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("three disabled rows") << 3;
        QTest::newRow("no rows") << 0;
    }
    // Both an all-disabled batch and an empty one get the no-jobs message and an empty-batch line,
    // yet still log, count the run in Config.Count and finish, with no message box.
    void nothingToRun() {
        QFETCH(int, rows);
        FakeProgressInstall fake;
        MessageRecorder boxes;
        TBatch b;
        for (int i = 0; i < rows; ++i)
            b.appendJob(remark("r", false));
        b.setFileName(m_dir->path() + "/none.twk");
        const RunOutcome o = Execute(b, QString(), false);
        QCOMPARE(fake.form.messages(), (QStringList{NoJobs, "Batch Job Commenced",
                                                    "No jobs found, batch file empty !?"}));
        QCOMPARE(logMessages(onlyLog()),
                 (QStringList{"Tarnwick log for file " + b.fileName(), "Batch Job Commenced",
                              "No jobs found, batch file empty !?"}));
        QCOMPARE(Config.Count, 1);
        QVERIFY(o.finished);
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The editor's runs show the window with its messages and stay open whatever the
    // settings say, and leave the settings as they were; only they bring the editor
    // forward afterwards. A run of a file takes the settings as they are.
    void runOptionsAreTheRunsOwn_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("messagesShown");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("broughtForward");
        QTest::newRow("Execute Batch") << "execute" << 1 << true << 1;
        QTest::newRow("Start Job") << "start" << 1 << true << 1;
        QTest::newRow("batch file") << "file" << 0 << false << 0;
    }
    void runOptionsAreTheRunsOwn() {
        QFETCH(QString, how);
        QFETCH(int, messagesShown);
        QFETCH(bool, staysOpen);
        QFETCH(int, broughtForward);
        FakeProgressInstall fake;
        Config.ShowProgress = how == "file"; // a file's run shows nothing without it
        Config.ShowMess = false;
        TBatch b;
        b.appendJob(remark("a"));
        b.setFileName(m_dir->path() + "/opts.twk");
        QVERIFY(SaveBatchFile(b));
        int forward = 0;
        const auto bring = [&forward] { ++forward; };
        RunOutcome o;
        if (how == "execute") {
            o = file_executeClick(b, bring);
        } else if (how == "start") {
            o = edit_startitemClick(b, {0}, bring);
        } else {
            // bringToFront is set here too, yet the row expects no call: only the editor's runs
            // bring it forward.
            RunOptions options = OptionsFromSettings();
            options.bringToFront = bring;
            o = Execute(b, b.fileName(), options);
        }
        QVERIFY(o.finished && o.allSucceeded);
        QCOMPARE(fake.form.shows, 1);
        QCOMPARE(fake.form.messagesShown, messagesShown);
        QCOMPARE(fake.form.messages().contains("Passing Remark a..."), messagesShown == 1);
        QCOMPARE(fake.form.shown, staysOpen);
        QCOMPARE(forward, broughtForward);
        // Editor runs must restore ShowProgress to false afterwards.
        QCOMPARE(Config.ShowProgress, how == "file");
        QVERIFY(!Config.ShowMess);
        // A status outside any run goes where the settings say: nowhere, here.
        fake.form.memo.clear();
        ShowStatus("after the run");
        QVERIFY(fake.form.memo.isEmpty());
    }

    // Execute logs even an unnamed batch (as unknownLog_), so an empty LogDir here shows that a
    // run of selected rows writes no log, whether or not a job ran.
    void selectedRunWritesNoLog() {
        FakeProgressInstall fake;
        TBatch b;
        b.appendJob(remark("a", false));
        b.appendJob(remark("b"));
        // Row 0 is disabled, so selecting it alone runs nothing and gives the no-jobs message.
        edit_startitemClick(b, {0});
        QCOMPARE(fake.form.messages().first(), NoJobs);
        QVERIFY(QDir(LogDir).entryList(QDir::Files).isEmpty());
        edit_startitemClick(b, {1});
        QVERIFY(fake.form.messages().contains("Passing Remark b..."));
        QVERIFY(!fake.form.messages().contains("Passing Remark a..."));
        QVERIFY(QDir(LogDir).entryList(QDir::Files).isEmpty());
        // The interactive run forced both settings on only for its own time.
        Config.ShowProgress = false;
        edit_startitemClick(b, {1});
        QVERIFY(!Config.ShowProgress);
    }

    // Rows 0, 2 and 4 are enabled, so three remarks pass, but the gauge's maximum and final value
    // count all five rows, disabled ones included.
    void gaugeRunsOverAllRows() {
        FakeProgressInstall fake;
        TBatch b;
        for (int i = 0; i < 5; ++i)
            b.appendJob(remark(QString::number(i), i % 2 == 0));
        Execute(b, QString(), false);
        QCOMPARE(fake.form.gaugeMax, 5);
        QCOMPARE(fake.form.gauge, 5);
        QCOMPARE(fake.form.button, QString("Close"));
        QCOMPARE(fake.form.messages().filter("Passing Remark").size(), 3);
    }

    // %yyyy% in the remark is expected to become the current year.
    void summaryAndLog() {
        FakeProgressInstall fake;
        TBatch b;
        b.appendJob(remark("one %yyyy%"));
        b.setFileName(m_dir->path() + "/nightly.twk");
        Execute(b, QString(), false);
        const QString log = onlyLog();
        // The log's name starts with the batch's base name followed by "Log_".
        QVERIFY(QFileInfo(log).fileName().startsWith("nightlyLog_"));
        const QString year = QString::number(QDate::currentDate().year());
        // The empty entry is the stamp-only line before the summary; a run under a second is
        // reported as 1 second.
        QCOMPARE(
            logMessages(log),
            (QStringList{"Tarnwick log for file " + b.fileName(), "Batch Job Commenced",
                         "Passing Remark one " + year + "...", "",
                         "Batch completed in 0 hours 0 minutes 1 seconds.",
                         "Tarnwick results have been logged to " + log,
                         "Please check the Velloran log files for the results of Velloran jobs."}));
        // The memo gets an empty line, without a stamp, where the log has one.
        QVERIFY(fake.form.memo.contains(QString()));
        // After the run the log is closed and no log file stays current.
        QVERIFY(RunLogFile.isEmpty());
        QVERIFY(!RunLogActive);
    }

    void delays_data() {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<bool>("halts");
        QTest::newRow("number") << "150" << true;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-5" << false;
    }
    // Only a positive number halts; "abc", "0" and "-5" run the job with no halting line.
    void delays() {
        QFETCH(QString, delay);
        QFETCH(bool, halts);
        FakeProgressInstall fake;
        TBatch b;
        TBatchJob j = remark("x");
        j.Delay = delay;
        b.appendJob(j);
        const uint32_t start = TickCount();
        Execute(b, QString(), true, {0});
        // Unsigned subtraction gives the right span even if the tick count wraps between the two
        // reads.
        const uint32_t took = TickCount() - start;
        QCOMPARE(fake.form.messages().contains("Halting execution for " + delay + " msec..."),
                 halts);
        if (halts)
            QVERIFY(took >= 150);
    }

    // The timer can fire only if the 5000 ms delay lets Qt events run; finishing in under 3 s
    // shows the delay ended at the cancel instead of running out.
    void cancelDuringDelayStopsRun() {
        FakeProgressInstall fake;
        TBatch b;
        TBatchJob slow = remark("first");
        slow.Delay = "5000";
        b.appendJob(slow);
        b.appendJob(remark("second"));
        QTimer::singleShot(100, [] { BatchCancelled = true; });
        const uint32_t start = TickCount();
        const RunOutcome o = Execute(b, QString(), false);
        QVERIFY(TickCount() - start < 3000);
        // Cancelled during its delay, the first job never gets to its remark, and the second never
        // starts.
        QVERIFY(!fake.form.messages().contains("Passing Remark first..."));
        QVERIFY(!fake.form.messages().contains("Passing Remark second..."));
        QVERIFY(fake.form.messages().contains(
            "Please check the Velloran log files for the results of Velloran jobs."));
        QVERIFY(!o.finished);
        QVERIFY(o.cancelled);
        QCOMPARE(fake.form.gauge, 0); // a cancelled job does not step the gauge
        // The log tells a cancelled run from a finished one, before its summary.
        const QStringList log = logMessages(onlyLog());
        // at must be above 0 because entry 0 is the header.
        const int at = int(log.indexOf("Batch cancelled."));
        QVERIFY2(at > 0, qPrintable(log.join('\n')));
        QCOMPARE(log.at(at + 1), QString());
        QVERIFY(log.at(at + 2).startsWith("Batch completed in "));
        QCOMPARE(o.logPath, onlyLog());
    }

    // Whether the window closes by itself at the end of a run.
    void closingRule_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<bool>("jobFails");
        QTest::addColumn<bool>("showMess");
        QTest::addColumn<bool>("closes");
        QTest::newRow("file, all good") << true << false << true << true;
        QTest::newRow("file, a job failed") << true << true << true << false;
        QTest::newRow("file, failed, no messages") << true << true << false << true;
        QTest::newRow("editor batch") << false << false << true << false;
        QTest::newRow("editor batch, no messages") << false << false << false << true;
    }
    // A file run closes unless a job failed while messages are shown; an editor batch closes only
    // with messages off. closes == 1 requires exactly one close, and the button ends as Close
    // either way.
    void closingRule() {
        QFETCH(bool, fromFile);
        QFETCH(bool, jobFails);
        QFETCH(bool, showMess);
        QFETCH(bool, closes);
        FakeProgressInstall fake;
        Config.ShowMess = showMess;
        TBatch b;
        b.appendJob(remark("ok"));
        // Creating a folder inside a regular file fails.
        const QString plain = m_dir->path() + "/plain";
        // Creates an empty regular file, so MakeDir of plain + "/sub" fails.
        QFile(plain).open(QIODevice::WriteOnly);
        if (jobFails)
            b.appendJob(makeJob(TJobCommand::MakeDir, plain + "/sub"));
        QString path;
        if (fromFile) {
            b.setFileName(m_dir->path() + "/closing.twk");
            QVERIFY(SaveBatchFile(b));
            path = b.fileName();
        }
        const RunOutcome o = Execute(b, path, false);
        QCOMPARE(o.allSucceeded, !jobFails);
        QCOMPARE(o.failedJobs, jobFails ? 1 : 0);
        QVERIFY(!o.cancelled);
        QVERIFY(!fake.form.messages().contains("Batch cancelled."));
        QCOMPARE(fake.form.closes == 1, closes);
        QCOMPARE(fake.form.button, QString("Close"));
    }

    // Progress switched off, or a run without the editor on no display: no window is
    // made or fed, and there is no closing pause, but the log has every line.
    void withoutWindowStillLogs_data() {
        QTest::addColumn<bool>("showProgress");
        QTest::addColumn<bool>("withoutWindow");
        QTest::newRow("ShowProgress off") << false << false;
        QTest::newRow("no display") << true << true;
    }
    // A local form is handed out by a counting factory, so any window creation shows up in made.
    void withoutWindowStillLogs() {
        QFETCH(bool, showProgress);
        QFETCH(bool, withoutWindow);
        FakeProgress form;
        int made = 0;
        // Clears any form left by an earlier test so it cannot be reused in place of the
        // factory's.
        ResetProgressForm();
        SetProgressFormFactory([&]() -> IProgressView * {
            ++made;
            return &form;
        });
        Config.ShowProgress = showProgress;
        Config.ShowMess = true;
        RunOptions options = OptionsFromSettings();
        // An empty ProgressSource stands for a run with no display.
        if (withoutWindow)
            options.progress = ProgressSource{};
        TBatch b;
        b.appendJob(remark("quiet"));
        b.setFileName(m_dir->path() + "/quiet.twk");
        QVERIFY(SaveBatchFile(b));
        const uint32_t start = TickCount();
        const RunOutcome o = Execute(b, b.fileName(), options);
        const uint32_t took = TickCount() - start;
        // The factory and form must be cleared before the local form goes out of scope.
        SetProgressFormFactory(nullptr);
        ResetProgressForm();
        QVERIFY(o.finished && o.allSucceeded);
        QCOMPARE(made, 0);
        QVERIFY(form.memo.isEmpty());
        // 300 ms is well under the closing pause, so the run must skip it.
        QVERIFY2(took < 300, "the closing pause was kept");
        QVERIFY(logMessages(onlyLog()).contains("Passing Remark quiet..."));
        QCOMPARE(Config.Count, 1);
    }

    // Loading fails before anything runs: one box with the path and the system's error, no window,
    // no log, and the run is not counted.
    void unloadableFileRunsNothing() {
        FakeProgressInstall fake;
        MessageRecorder boxes;
        TBatch b;
        const RunOutcome o = Execute(b, m_dir->path() + "/missing.twk", false);
        QVERIFY(!o.loaded);
        QCOMPARE(boxes.texts(), QStringList{"Load Error - file probably in use!\n" + m_dir->path() +
                                            "/missing.twk: No such file or directory"});
        QCOMPARE(Config.Count, 0);
        QCOMPARE(fake.form.shows, 0);
        QVERIFY(QDir(LogDir).entryList(QDir::Files).isEmpty());
    }

    // LogDir sits under a regular file, so the log cannot be made. The MakeDir job must not run
    // either, which shows the log is opened before any job. The one error box names the attempted
    // path, with unknownLog_ as the batch is unnamed.
    void logThatCannotBeCreatedIsReported() {
        FakeProgressInstall fake;
        MessageRecorder boxes;
        QFile(m_dir->path() + "/notafolder").open(QIODevice::WriteOnly);
        LogDir = m_dir->path() + "/notafolder/";
        TBatch b;
        const QString made = m_dir->path() + "/made";
        b.appendJob(makeJob(TJobCommand::MakeDir, made));
        const RunOutcome o = Execute(b, QString(), false);
        QVERIFY(o.logFailed);
        QVERIFY(!o.finished);
        QVERIFY(!QFileInfo(made).exists());
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.contains(m_dir->path() + "/notafolder/unknownLog_"),
                 qPrintable(boxes.boxes[0].text));
        QCOMPARE(boxes.boxes[0].icon, MsgIcon::Error);
        QCOMPARE(Config.Count, 0);
    }

    // Each line is on disk the moment it is logged, while the run still holds the log
    // open: a program the run waits for finds the line announcing it.
    void logLinesReachTheFileAtOnce() {
        FakeProgressInstall fake;
        TBatch b;
        b.setFileName(m_dir->path() + "/live.twk");
        b.appendJob(remark("first"));
        const QString seen = m_dir->path() + "/seen.txt";
        TBatchJob look = makeJob(TJobCommand::Run, "/bin/sh");
        // The glob stays outside the single quotes so the shell expands it, while the quoted paths
        // may contain spaces.
        look.Parameter = QString("-c \"cat '%1'*Log_*.txt > '%2'\"").arg(LogDir, seen);
        look.Wait = "X";
        b.appendJob(look);
        const RunOutcome o = Execute(b, QString(), false);
        QVERIFY(o.allSucceeded);
        QFile f(seen);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.contains(": Passing Remark first...\r\n"), text.constData());
        // The copy must end with the line announcing this very job, so that line was written
        // through before the program started and nothing later was.
        QVERIFY2(text.endsWith(": Running /bin/sh...\r\n"), text.constData());
    }

    // Job times and the run's length do not follow the wall clock when it is set back in
    // the middle of a run: nothing comes out negative.
    void wallClockSetBackDuringRun() {
        FakeProgressInstall fake;
        // Each read of the clock returns ten minutes earlier than the one before; the static
        // counter persists across calls within the test.
        SetDateTimeSource([] {
            static int calls = 0;
            return QDateTime(QDate(2026, 3, 1), QTime(12, 0)).addSecs(-600 * calls++);
        });
        TBatch b;
        b.setFileName(m_dir->path() + "/clock.twk");
        b.appendJob(remark("one"));
        b.appendJob(remark("two"));
        const RunOutcome o = Execute(b, QString(), false);
        QVERIFY(o.allSucceeded);
        QCOMPARE(o.jobs.size(), 2);
        for (const TRunJob &j : o.jobs) {
            QVERIFY(j.startMs >= 0);
            QVERIFY(j.endMs >= j.startMs);
        }
        // Reading the run's length from these clock values would come out negative; the run still
        // reports the 1-second floor.
        QVERIFY(logMessages(onlyLog()).contains("Batch completed in 0 hours 0 minutes 1 seconds."));
    }

    // A log line's stamp is made once a second at most; it must still change with the
    // clock's second and date.
    void stampsFollowTheClock_data() {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        // With .100 ms, +800 ms stays in second 5 and +900 ms crosses to second 6, so a stamp
        // reused within its second must still change exactly at the boundary.
        const QDateTime t(QDate(2026, 3, 1), QTime(12, 0, 5, 100));
        QTest::newRow("same second") << t << t.addMSecs(800);
        QTest::newRow("next second") << t << t.addMSecs(900);
        QTest::newRow("next day, same time") << t << t.addDays(1);
        QTest::newRow("a minute back") << t << t.addSecs(-60);
    }
    void stampsFollowTheClock() {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, second);
        // Static so the capture-free lambda can read it while the test changes it between calls.
        static QDateTime now;
        SetDateTimeSource([] { return now; });
        auto expected = [](const QDateTime &at) {
            // A stamp is the system locale's short date, a space, then its long time format.
            const QLocale l = QLocale::system();
            return l.toString(at.date(), QLocale::ShortFormat) + ' ' +
                   l.toString(at.time(), QLocale::LongFormat);
        };
        now = first;
        QCOMPARE(LogTimestamp(), expected(first));
        now = second;
        QCOMPARE(LogTimestamp(), expected(second));
    }

    void logName_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("name");
        // The name is the file's base name with only its last extension dropped (x.y.twk gives
        // x.y), dots in folders ignored, unknown when there is no file, then Log_,
        // MonDDYYYY_HHMMSS and .txt.
        QTest::newRow("plain") << "/jobs/nightly.twk"
                               << "nightlyLog_Mar052010_143012.txt";
        QTest::newRow("no file") << ""
                                 << "unknownLog_Mar052010_143012.txt";
        QTest::newRow("dots") << "/a.b/x.y.twk"
                              << "x.yLog_Mar052010_143012.txt";
        QTest::newRow("no extension") << "/a.b/x"
                                      << "xLog_Mar052010_143012.txt";
    }
    void logName() {
        QFETCH(QString, batch);
        QFETCH(QString, name);
        // The month abbreviation comes from the system locale, so the expected names hold only for
        // English.
        if (QLocale::system().monthName(3, QLocale::ShortFormat) != "Mar")
            QSKIP("needs an English system locale");
        QCOMPARE(RunLogName(batch, QDateTime(QDate(2010, 3, 5), QTime(14, 30, 12))), name);
    }

    void elapsed_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Whole seconds are truncated (61.7 s shows 1 minute 1 second, 4.999 s shows 4), anything
        // under a second shows as 1, and hours wrap at 24, so 86405 s shows 0 hours.
        QTest::newRow("0.4 s") << qint64(400) << "0 hours 0 minutes 1 seconds.";
        QTest::newRow("0 s") << qint64(0) << "0 hours 0 minutes 1 seconds.";
        QTest::newRow("61.7 s") << qint64(61700) << "0 hours 1 minutes 1 seconds.";
        QTest::newRow("2 h 3 m 4 s")
            << qint64((2 * 3600 + 3 * 60 + 4) * 1000 + 999) << "2 hours 3 minutes 4 seconds.";
        QTest::newRow("a day and 5 s")
            << qint64((86400 + 5) * 1000) << "0 hours 0 minutes 5 seconds.";
    }
    void elapsed() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(CompletedText(ms), "Batch completed in " + text);
    }
};

QTEST_MAIN(TestRunner)
#include "tst_runner.moc"

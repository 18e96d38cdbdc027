/*
 * Checks how run history is read back from a log's text when no record helps, how a run record is
 * written beside its log, and which old logs pruning may remove. Each stamps row writes a log with
 * the header line, CRLF line ends and a dated name, and ReadRunDetail must recover the start,
 * length, result and job offsets from the stamps alone. The renamed and broken-record cases go
 * through ReadRunInfo. recordWritten checks WriteRunRecord through RunRecordPath and
 * ReadRunDetail. The pruning rows each get their own folder under the shared m_dir and go through
 * RemoveOldRunLogs with a callback that records what it was asked to remove.
 */
#include "common/TestSupport.h"
#include "execution/RunHistory.h"

#include <QTemporaryDir>
#include <QtTest>

// Reading logs that have no record beside them, where the stamps alone must tell:
// runs across midnight and longer than a day, 12-hour clocks, logs renamed by hand;
// and what pruning old logs may touch.
namespace {

// Truncates, writes and, when given a valid time, sets the modification time that the readers and
// pruning use as the file's date. A failed QVERIFY returns from this helper only, so the calling
// test carries on.
void write(const QString &path, const QByteArray &bytes, const QDateTime &modified = {}) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.flush(); // a write at close would make the file new again
    if (modified.isValid())
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

// Holds every file of this class's slots; rows use distinct names or folders so they never see
// each other's files.
class TestRunHistory : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/runhistory-XXXXXX"};

private slots:
    // Expected durations come from the stamps, not from the completion line: in the past-midnight
    // row, 11:59:58 PM to 12:00:03 AM next day is 5 s, and the remark at 11:59:59 and the run at
    // 12:00:02 give job offsets 1 and 4.
    void stamps_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines"); // after the header
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QList<qint64>>("jobStarts"); // seconds from the start
        QTest::newRow("past midnight")
            << "nLog_Dec312026_235958.txt"
            << QStringList{"12/31/26 11:59:58 PM UTC: Batch Job Commenced",
                           "12/31/26 11:59:59 PM UTC: Passing Remark one...",
                           "1/1/27 12:00:02 AM UTC: Running /bin/true...",
                           "1/1/27 12:00:03 AM UTC: ",
                           "1/1/27 12:00:03 AM UTC: Batch completed in 0 hours 0 minutes 5 "
                           "seconds."}
            << "2026-12-31T23:59:58" << qint64(5) << QList<qint64>{1, 4};
        // The halting line at 14:30:12 gives the first job's offset 0, so the delay counts as part
        // of the job it precedes; the remark at 14:30:15 gives 3. The copy's directory line starts
        // no job of its own.
        QTest::newRow("24-hour clock, a delay before the job")
            << "nLog_Mar052010_143012.txt"
            << QStringList{"05.03.10 14:30:12 CET: Batch Job Commenced",
                           "05.03.10 14:30:12 CET: Halting execution for 2000 msec...",
                           "05.03.10 14:30:14 CET: Copying /a to /b...",
                           "05.03.10 14:30:14 CET: Creating Directory /b/...",
                           "05.03.10 14:30:15 CET: Passing Remark done...",
                           "05.03.10 14:30:15 CET: Batch completed in 0 hours 0 minutes 3 seconds."}
            << "2010-03-05T14:30:12" << qint64(3) << QList<qint64>{0, 3};
        // The stamps span 1/1 10:00:00 to 1/2 10:00:05, which is 86405 s; the completion line
        // wraps at a day and says only 5 seconds, so the stamps must win.
        QTest::newRow("longer than a day")
            << "nLog_Jan012026_100000.txt"
            << QStringList{"1/1/26 10:00:00 AM: Batch Job Commenced",
                           "1/1/26 10:00:00 AM: Running /bin/long...",
                           "1/2/26 8:00:00 AM: /bin/long ended with exit code 0",
                           "1/2/26 10:00:05 AM: Batch completed in 0 hours 0 minutes 5 seconds."}
            << "2026-01-01T10:00:00" << qint64(86405) << QList<qint64>{0};
    }
    void stamps() {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        QFETCH(QString, start);
        QFETCH(qint64, duration);
        QFETCH(QList<qint64>, jobStarts);
        const QString path = m_dir.filePath(name);
        // Builds the same shape as a real log: header naming the batch, then one line per entry,
        // each ended by CRLF.
        write(path, ("Tarnwick log for file /b/n.twk\r\n" + lines.join("\r\n") + "\r\n").toUtf8());
        TRunDetail d;
        QVERIFY(ReadRunDetail(path, &d));
        // Compared as text so the expected start is the wall time written in the stamps, whatever
        // zone name (UTC, CET or none) follows it.
        QCOMPARE(d.info.start.toString("yyyy-MM-ddTHH:mm:ss"), start);
        QCOMPARE(d.info.durationSecs, duration);
        QCOMPARE(d.info.result, RunResult::Succeeded);
        QList<qint64> starts;
        for (const TRunJob &j : d.jobs)
            starts << j.startMs / 1000;
        QCOMPARE(starts, jobStarts);
        QFile::remove(path);
    }

    // A log renamed by hand has no date in its name: the first stamp's time on the day
    // the file was last written.
    void renamedLog() {
        // The name carries no date, so the day must come from the file's modification time.
        const QString path = m_dir.filePath("kept-for-later.txt");
        // Modified at 14:31 on 5 March 2010; the first stamp's 2:30:12 PM on that day gives
        // 14:30:12.
        write(path,
              "Tarnwick log for file /b/n.twk\r\n3/5/10 2:30:12 PM: Batch Job Commenced\r\n"
              "3/5/10 2:30:13 PM: Passing Remark x...\r\n",
              QDateTime(QDate(2010, 3, 5), QTime(14, 31)));
        TRunInfo info;
        QVERIFY(ReadRunInfo(path, &info));
        QCOMPARE(info.start.toString("yyyy-MM-ddTHH:mm:ss"), QString("2010-03-05T14:30:12"));
        // No completion line, so the run reads as unfinished with -1 as its unknown length.
        QCOMPARE(info.result, RunResult::Unfinished);
        QCOMPARE(info.durationSecs, qint64(-1));
    }

    // A record cut short says nothing: the log is read instead.
    void brokenRecordFallsBackToLog() {
        const QString log = m_dir.filePath("cutLog_Mar052010_143012.txt");
        write(log, "Tarnwick log for file /b/cut.twk\r\n3/5/10 2:30:12 PM: Batch Job Commenced\r\n"
                   "3/5/10 2:30:12 PM: Rename error!\r\n");
        // The record stops after its start field, so it counts as absent and the result comes from
        // the log, which has no completion line.
        write(RunRecordPath(log),
              "Tarnwick run record 1\nbatch=/b/cut.twk\nstart=2010-03-05T14:30:12.000\n");
        TRunInfo info;
        QVERIFY(ReadRunInfo(log, &info));
        QCOMPARE(info.result, RunResult::Unfinished);
        QCOMPARE(info.batchPath, QString("/b/cut.twk"));
    }

    // A record is whole or absent: one left by an earlier run of the same second gives
    // way to the new one, no temporary file stays beside them, and whoever may read the
    // log may read the record.
    void recordWritten_data() {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("first record") << false;
        QTest::newRow("earlier record of the same second") << true;
    }
    // A fresh directory per row so the listing below holds only this row's files.
    void recordWritten() {
        QFETCH(bool, earlier);
        QTemporaryDir dir(TestTempDir() + "/record-XXXXXX");
        const QString log = dir.filePath("sameLog_Mar052010_143012.txt");
        write(log,
              "Tarnwick log for file /b/same.twk\r\n3/5/10 2:30:12 PM: Batch Job Commenced\r\n");
        // Read rights for group and others are set here so the record's permissions can be
        // compared against something other than the default.
        QVERIFY(QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));
        TRunInfo info;
        info.batchPath = "/b/same.twk";
        info.start = QDateTime(QDate(2010, 3, 5), QTime(14, 30, 12));
        info.durationSecs = 3;
        // Writes a failed record first for the same log, so the second write must replace it
        // rather than keep or merge it.
        if (earlier) {
            info.result = RunResult::Failed;
            info.failedJobs = 1;
            QVERIFY(WriteRunRecord(log, info, {{0, 5, "Run", "/bin/false", true}}));
        }
        info.result = RunResult::Succeeded;
        info.failedJobs = 0;
        QString error;
        QVERIFY2(WriteRunRecord(log, info, {{0, 2000, "Copy", "/a", false}}, &error),
                 qPrintable(error));
        TRunDetail detail;
        QVERIFY(ReadRunDetail(log, &detail));
        QCOMPARE(detail.info.result, RunResult::Succeeded);
        QCOMPARE(detail.jobs.size(), 1);
        QCOMPARE(detail.jobs[0].command, QString("Copy"));
        // Hidden files are listed too, and the listing must hold exactly the record and the log,
        // sorted by name, so no leftover file beside them passes.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QFileInfo(RunRecordPath(log)).fileName(), QFileInfo(log).fileName()}));
        QCOMPARE(QFile::permissions(RunRecordPath(log)), QFile::permissions(log));
    }

    // Old logs go only when they are this batch's: named after it and naming it inside.
    void pruningTouchesOnlyOwnOldLogs_data() {
        // ageDays sets how far back the file's modification time lies; the call keeps 5 days, so
        // age 9 is old and age 2 is recent.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<bool>("removed");
        const QByteArray mine = "Tarnwick log for file /b/n.twk\r\n";
        QTest::newRow("own, old") << "nLog_Jan012020_010101.txt" << mine << 9 << true;
        QTest::newRow("own, recent") << "nLog_Jan022020_010101.txt" << mine << 2 << false;
        QTest::newRow("same name, other folder")
            << "nLog_Jan032020_010101.txt" << QByteArray("Tarnwick log for file /c/n.twk\r\n") << 9
            << false;
        QTest::newRow("named relative, as older versions did")
            << "nLog_Jan042020_010101.txt" << QByteArray("Tarnwick log for file n.twk\r\n") << 9
            << false;
        QTest::newRow("other batch")
            << "mLog_Jan012020_010101.txt" << QByteArray("Tarnwick log for file /b/m.twk\r\n") << 9
            << false;
        QTest::newRow("no log") << "nLog_notes.txt" << QByteArray("notes\r\n") << 9 << false;
        QTest::newRow("a record without its log")
            << "nLog_Jan052020_010101.run" << QByteArray("x") << 9 << false;
    }
    void pruningTouchesOnlyOwnOldLogs() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, ageDays);
        QFETCH(bool, removed);
        // One folder per row, named from its data tag with spaces replaced, so each prune sees a
        // single file.
        const QString folder =
            m_dir.filePath("prune-" + QString(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(QDir().mkpath(folder));
        const QDateTime now = QDateTime::currentDateTime();
        write(folder + "/" + name, content, now.addDays(-ageDays));
        QStringList asked;
        // The callback is asked before each removal and returning true lets it go ahead; asked
        // collects the paths offered.
        const int n = RemoveOldRunLogs(folder, "/b/n.twk", 5, now, [&](const QString &path) {
            asked << path;
            return true;
        });
        // Only the own, old row may be removed; every other row must be neither counted nor
        // offered.
        QCOMPARE(n, removed ? 1 : 0);
        QCOMPARE(asked, removed ? QStringList{folder + "/" + name} : QStringList());
        // 0 keeps everything.
        QCOMPARE(RemoveOldRunLogs(folder, "/b/n.twk", 0, now, [](const QString &) { return true; }),
                 0);
    }
};

// Needs no GUI application object; everything here works on files.
QTEST_GUILESS_MAIN(TestRunHistory)
#include "tst_runhistory.moc"

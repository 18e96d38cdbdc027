/*
 * Makes fixture runs, then runs -history twice in initTestCase: once with the .run records in the
 * log folder, and once with them moved aside. Both outputs are kept, keyed by log stem. The
 * data-driven tests check each run's six tab-separated fields, from either output, against the log
 * itself. runJobs reads a log's per-job detail through ReadRunDetail, again with and without
 * records. The other tests give -history odd arguments or a missing or broken log folder, and
 * check that KeepLogsDays prunes only the batch's own old logs.
 */
#include "common/HistoryFixtures.h"
#include "common/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

// The run history read back from logs that real runs of the program wrote: a run
// that succeeded, one with failed jobs, one cancelled by SIGTERM, one killed with
// SIGKILL in the middle, a log in Windows-1252 as older versions wrote it, and files
// in the log folder that are no logs.
using namespace history_fixtures;

namespace {

// The seconds the summary line of a log names.
QString summarySeconds(const QString &log) {
    // Reading the log as Latin-1 maps every byte to one character, so the ASCII summary matches
    // whatever the log's encoding. For example, "0 hours 1 minutes 5 seconds" gives "65". A log
    // without a summary gives a marker text instead.
    static const QRegularExpression re(
        "Batch completed in (\\d+) hours (\\d+) minutes (\\d+) seconds\\.");
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(readBytes(log)));
    if (!m.hasMatch())
        return "<no summary>";
    return QString::number(m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 +
                           m.captured(3).toInt());
}

// The start the log's name gives, "Log_Dec122026_224445.txt" on the C locale.
QString startOfName(const QString &log) {
    // For example, "Log_Dec122026_224445.txt" finds "Dec" at index 11, so the month is 12, giving
    // "2026-12-12T22:44:45". On a name that does not match, the captures are empty and indexOf's
    // -1 makes the month 0.
    static const QRegularExpression re(
        "Log_(\\w{3})(\\d{2})(\\d{4})_(\\d{2})(\\d{2})(\\d{2})\\.txt$");
    const QRegularExpressionMatch m = re.match(log);
    const int month = QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}
                          .indexOf(m.captured(1)) +
                      1;
    return QString("%1-%2-%3T%4:%5:%6")
        .arg(m.captured(3))
        .arg(month, 2, 10, QChar('0'))
        .arg(m.captured(2), m.captured(4), m.captured(5), m.captured(6));
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/history-XXXXXX"};
    QProcessEnvironment m_env;
    // The path under the test folder, named with a blank, that the good run's copy job points
    // into.
    QString m_sb;
    QString m_aside;                      // records moved out of the log folder
    QMap<QString, QString> m_withRecords; // stem -> its -history line
    // Same keying as m_withRecords, but taken while the records were aside, so each line comes
    // from the log alone.
    QMap<QString, QString> m_logsOnly;

    // Prepends -history, allows a minute, and optionally sets the working folder.
    TarnwickRun history(const QStringList &args, const QProcessEnvironment &env,
                        const QString &cwd = {}) {
        return RunTarnwick(QStringList{"-history"} + args, env, 60000, cwd);
    }

    // Keys each line by the base name of its sixth tab-separated field, the log path.
    // completeBaseName drops only the last suffix, so "goodLog_Dec122026_224445.txt" keys as
    // "goodLog_Dec122026_224445". Lines with the same stem overwrite each other.
    QMap<QString, QString> linesByStem(const QString &out) {
        QMap<QString, QString> lines;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
            lines.insert(QFileInfo(line.section(QChar(9), 5, 5)).completeBaseName(), line);
        return lines;
    }

    // A QVERIFY failure here returns only from this helper, so the caller keeps running after a
    // failed rename.
    void moveRecords(const QString &from, const QString &to) {
        for (const QString &name : QDir(from).entryList({"*.run"}, QDir::Files))
            QVERIFY(QFile::rename(from + "/" + name, to + "/" + name));
    }

private slots:
    void initTestCase() {
        m_env = runEnvironment(m_dir.path());
        m_sb = m_dir.filePath("sand box");
        m_aside = m_dir.filePath("aside");
        QDir().mkpath(m_aside);
        // makeFixtures reports through QTest checks that return only from it, so its failure is
        // tested here before any history is read.
        makeFixtures(m_dir.path(), m_env);
        if (QTest::currentTestFailed())
            return;

        const TarnwickRun with = history({}, m_env);
        QCOMPARE(with.exitCode, 0);
        QCOMPARE(with.err, QString());
        m_withRecords = linesByStem(with.out);
        // The records go aside for exactly one call and come back before the checks, so a failed
        // comparison cannot leave the folder without them.
        moveRecords(logDir(), m_aside);
        const TarnwickRun without = history({}, m_env);
        moveRecords(m_aside, logDir());
        QCOMPARE(without.exitCode, 0);
        m_logsOnly = linesByStem(without.out);
    }

    // Each run's line, the same whether its record is there or only its log.
    void runLines_data() {
        QTest::addColumn<bool>("records");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("ended");
        // Each run appears once per source, so the record path and the log-only path must give
        // identical lines. The killed run never ended, so its seconds field is expected empty.
        for (const bool records : {true, false}) {
            const char *mode = records ? "record" : "log only";
            QTest::addRow("succeeded, %s", mode) << records << "good"
                                                 << "succeeded" << 0 << true;
            QTest::addRow("failed jobs, %s", mode) << records << "bad"
                                                   << "failed" << 2 << true;
            QTest::addRow("SIGTERM, %s", mode) << records << "term"
                                               << "cancelled" << 0 << true;
            QTest::addRow("SIGKILL, %s", mode) << records << "kill"
                                               << "unfinished" << 0 << false;
            QTest::addRow("Windows-1252, %s", mode) << records << "Café"
                                                    << "succeeded" << 0 << true;
        }
    }
    void runLines() {
        QFETCH(bool, records);
        QFETCH(QString, stem);
        QFETCH(QString, result);
        QFETCH(int, failed);
        QFETCH(bool, ended);
        // A stem missing from the map gives an empty line, which splits into one field and fails
        // the size check.
        const QString log = logOf(stem);
        QVERIFY(!log.isEmpty());
        const QString line =
            (records ? m_withRecords : m_logsOnly).value(QFileInfo(log).completeBaseName());
        const QStringList fields = line.split('\t');
        QCOMPARE(fields.size(), 6);
        // Field order: start, seconds, result, failed job count, batch path, log path.
        QCOMPARE(fields[0], startOfName(log));
        QCOMPARE(fields[1], ended ? summarySeconds(log) : QString());
        QCOMPARE(fields[2], result);
        QCOMPARE(fields[3], QString::number(failed));
        QCOMPARE(fields[4], m_dir.filePath(stem + ".twk"));
        QCOMPARE(fields[5], log);
    }

    void onlyLogsAreListedOldestFirst() {
        // The five runs of the data tables, in both outputs. The ISO start form sorts as text in
        // time order, so a sorted copy must equal the output.
        QCOMPARE(m_withRecords.size(), 5);
        QCOMPARE(m_logsOnly.size(), 5);
        const TarnwickRun r = history({}, m_env);
        QStringList starts;
        for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts))
            starts << line.section('\t', 0, 0);
        QStringList sorted = starts;
        sorted.sort();
        QCOMPARE(starts, sorted);
    }

    // The jobs of each run, as the window's timeline draws them.
    void runJobs_data() {
        QTest::addColumn<bool>("records");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QStringList>("jobs"); // command, "!" after a failed one
        for (const bool records : {true, false}) {
            const char *mode = records ? "record" : "log only";
            QTest::addRow("succeeded, %s", mode)
                << records << "good" << QStringList{"Remark", "Copy", "Run", "MakeDir"};
            QTest::addRow("failed jobs, %s", mode)
                << records << "bad" << QStringList{"Run!", "Remark", "Rename!", "Run Velloran"};
            QTest::addRow("SIGTERM, %s", mode) << records << "term" << QStringList{"Remark", "Run"};
            QTest::addRow("SIGKILL, %s", mode) << records << "kill" << QStringList{"Remark", "Run"};
        }
    }
    // In log-only mode, the records are moved aside only around the read and restored before any
    // assertion, so the folder is whole again for the next row.
    void runJobs() {
        QFETCH(bool, records);
        QFETCH(QString, stem);
        QFETCH(QStringList, jobs);
        const QString log = logOf(stem);
        if (!records)
            moveRecords(logDir(), m_aside);
        TRunDetail detail;
        const bool read = ReadRunDetail(log, &detail);
        if (!records)
            moveRecords(m_aside, logDir());
        QVERIFY(read);
        QStringList got;
        qint64 previous = -1;
        for (const TRunJob &job : detail.jobs) {
            got << job.command + (job.failed ? "!" : "");
            // Jobs must come in start order and none may end before it starts. previous starts at
            // -1, so a job at 0 ms passes.
            QVERIFY(job.startMs >= previous);
            QVERIFY(job.endMs >= job.startMs);
            previous = job.startMs;
        }
        QCOMPARE(got, jobs);
        if (stem == "good") {
            // The delayed job starts when its delay does, about a second after the copy.
            QCOMPARE(detail.jobs[1].file, m_sb + "/in/*.txt");
            QVERIFY(detail.jobs[3].startMs - detail.jobs[2].startMs >= 1000);
        }
    }

    // The error text uses <dir> for the log folder, which is filled in with the row's own home
    // when checked.
    void historyCommand_data() {
        QTest::addColumn<QString>("setup"); // "none": no log folder; "file": a file in its place
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("stems");
        QTest::addColumn<QString>("error");
        QTest::newRow("one batch by its path")
            << "" << QStringList{m_dir.filePath("bad.twk")} << 0 << QStringList{"bad"} << "";
        // Resolved against history-dir, so "../term.twk" is the fixture term.twk in the test
        // folder.
        QTest::newRow("one batch by a relative path")
            << "" << QStringList{"../term.twk"} << 0 << QStringList{"term"} << "";
        QTest::newRow("a batch without runs")
            << "" << QStringList{m_dir.filePath("none.twk")} << 0 << QStringList{} << "";
        // "none" gives a home with TarnwickData but no LogFiles: an empty listing and exit status
        // 0.
        QTest::newRow("no log folder yet") << "none" << QStringList{} << 0 << QStringList{} << "";
        QTest::newRow("log folder is a file")
            << "file" << QStringList{} << 2 << QStringList{}
            << "the log folder <dir> cannot be read: not a folder";
        // Two batch files are a usage error with exit status 2 and no listing.
        QTest::newRow("two files") << "" << QStringList{"a.twk", "b.twk"} << 2 << QStringList{}
                                   << "-history takes at most one batch file";
    }
    void historyCommand() {
        QFETCH(QString, setup);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QStringList, stems);
        QFETCH(QString, error);
        QProcessEnvironment env = m_env;
        // Each row's home is named from its tag, e.g. "home-log-folder-is-a-file". Rows with an
        // empty setup keep m_env's HOME and so see the fixture logs.
        const QString home =
            m_dir.filePath("home-" + QString(QTest::currentDataTag()).replace(' ', '-'));
        if (!setup.isEmpty()) {
            QDir().mkpath(home + "/Documents/TarnwickData");
            if (setup == "file")
                WriteTestFile(home + "/Documents/TarnwickData/LogFiles", "not a folder");
            env.insert("HOME", home);
        }
        QDir().mkpath(m_dir.filePath("history-dir"));
        const TarnwickRun r = history(args, env, m_dir.filePath("history-dir"));
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, status);
        // Stems come from the fifth field, the batch path, so "bad" means the batch bad.twk.
        QStringList got;
        for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts))
            got << QFileInfo(line.section('\t', 4, 4)).completeBaseName();
        QCOMPARE(got, stems);
        if (error.isEmpty()) {
            QCOMPARE(r.err, QString());
        } else {
            // Exactly one error line, naming the log folder with its trailing slash.
            QCOMPARE(r.err.count('\n'), 1);
            QVERIFY2(r.err.contains(QString(error).replace(
                         "<dir>", home + "/Documents/TarnwickData/LogFiles/")),
                     qPrintable(r.err));
        }
    }

    // With KeepLogsDays set, a full run removes its own batch's old logs and nothing else.
    void keepLogsDaysRemovesOnlyOwnOldLogs() {
        // A home of its own, with an options file setting KeepLogsDays=3. Every planted file
        // except one is back-dated four days, past that limit.
        const QString home = m_dir.filePath("home-keep");
        const QString logs = home + "/Documents/TarnwickData/LogFiles/";
        QProcessEnvironment env = m_env;
        env.insert("HOME", home);
        WriteTestFile(home + "/Documents/TarnwickData/Tarnwick.ini",
                      "[Options]\r\nKeepLogsDays=3\r\n");
        const QString mine = m_dir.filePath("keep.twk");
        const QString other = m_dir.filePath("keep2.twk");
        WriteTestFile(mine, batch({{"Remark", "", "kept"}}));
        const QByteArray mineHeader = "Tarnwick log for file " + mine.toUtf8() + "\r\n";
        const QByteArray otherHeader = "Tarnwick log for file " + other.toUtf8() + "\r\n";
        const QMap<QString, QByteArray> planted{
            {"keepLog_Jan012020_010101.txt", mineHeader},                // old, this batch: goes
            {"keepLog_Jan012020_010101.run", "Tarnwick run record 1\n"}, // its record goes too
            {"keepLog_Jan022020_010101.txt", mineHeader},   // recent, this batch: stays
            {"keep2Log_Jan012020_010101.txt", otherHeader}, // old, another batch: stays
            {"keepLog_Jan032020_010101.txt", otherHeader},  // old, named alike, another batch
            {"keepLog_notes.txt", "just notes\r\n"},        // old, no log
            {"keep-notes.run", "Tarnwick run record 1\n"},  // old, no log's record
        };
        for (auto it = planted.cbegin(); it != planted.cend(); ++it)
            WriteTestFile(logs + it.key(), it.value());
        // Both of this batch's logs are named years back. Only the one whose modification time
        // stays current must survive, so age is expected to come from the file time.
        const QDateTime old = QDateTime::currentDateTime().addDays(-4);
        for (auto it = planted.cbegin(); it != planted.cend(); ++it) {
            if (it.key() == "keepLog_Jan022020_010101.txt")
                continue;
            QFile f(logs + it.key());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const TarnwickRun r = RunTarnwick({"-execute", mine}, env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QStringList left = QDir(logs).entryList(QDir::Files, QDir::Name);
        // 7 planted - 2 removed + 2 new = 7 files.
        QCOMPARE(left.size(), planted.size() - 2 + 2); // two went, the new log and record came
        QVERIFY(!left.contains("keepLog_Jan012020_010101.txt"));
        QVERIFY(!left.contains("keepLog_Jan012020_010101.run"));
        for (const char *stays :
             {"keepLog_Jan022020_010101.txt", "keep2Log_Jan012020_010101.txt",
              "keepLog_Jan032020_010101.txt", "keepLog_notes.txt", "keep-notes.run"})
            QVERIFY2(left.contains(stays), qPrintable(stays));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"

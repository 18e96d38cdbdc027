/*
 * End-to-end tests of the Tarnwick program: each test writes a batch file, runs the built binary
 * on it as a child process and then judges the run by its exit status, its standard error and
 * output, the files it left and the log it wrote under the home folder. The anonymous-namespace
 * helpers build batch files in the CRLF record format, find a batch's logs by their stem and strip
 * the time stamps from log lines, so that checks can compare plain messages. initTestCase has to
 * run first: it sets the shared environment, the file that records the companion's calls and the
 * ini that names the "Prod EU" instance. The slots run in declaration order, and
 * unwritableLogIsReported comes last because it deletes the log folder that every earlier test
 * reads.
 */
#include "common/E2E.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "platform/X11Windows.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>

namespace {

// An unreadable file yields "<missing path>" instead of an empty string, so a failed comparison
// names the file that was missing and an empty file is never taken for an absent one.
QString read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                       : QString("<missing %1>").arg(path);
}

// A batch file from (line 1, working dir, parameter, line 8) records; flags empty, delay 0.
QByteArray batch(const QList<QStringList> &jobs) {
    // Each job adds eight lines: j[0], the working dir, the parameter, "0", two empty lines, j[4]
    // and j[3] (default "Normal"). For example, {"Remark", "", "quiet", "0"} gives Remark, "",
    // quiet, 0, "", "", "", 0. Every job needs at least one element, because j[0] is read without
    // a bounds check.
    QStringList lines{"Tarnwick 3.0"};
    for (const QStringList &j : jobs)
        lines << j[0] << j.value(1) << j.value(2) << "0"
              << ""
              << "" << j.value(4) << j.value(3, "Normal");
    // The last line also ends in CRLF, so the file ends with the same line ending as every record.
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

// The trailing slash lets callers append a log's bare file name, or chop the slash off to get the
// folder's own path.
QString logDir() {
    return QDir::homePath() + "/Documents/TarnwickData/LogFiles/";
}

// QDir::Time sorts newest first, so value(0) is the latest log for that stem, or an empty string
// when there is none.
QStringList logsOf(const QString &stem) {
    return QDir(logDir()).entryList({stem + "Log_*.txt"}, QDir::Files, QDir::Time);
}

// Log lines without their "date time: " stamps (the first line has none).
QStringList logMessages(const QString &file) {
    QStringList out;
    const QStringList lines = read(file).split("\r\n");
    for (int i = 0; i < lines.size(); ++i) {
        // Only the first ": " on a line is used, so a message that contains ": " itself keeps it.
        // For example, "d t: Rename error!" becomes "Rename error!". Lines with no ": " stay as
        // they are.
        const qsizetype at = lines[i].indexOf(": ");
        out << (i == 0 || at < 0 ? lines[i] : lines[i].mid(at + 2));
    }
    // The final CRLF leaves an empty last element after the split. It is dropped so that last() is
    // the final message.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// A run ended by a cancel: its log says so and still has the summary, the jobs after the
// cancel never ran, and standard error reports a cancel rather than failed jobs.
void verifyCancelled(const QString &stem, const QString &file, QProcess &p) {
    // Each cancel test gives its batch its own stem, so the newest log with that stem belongs to
    // this run.
    const QStringList msgs = logMessages(logDir() + logsOf(stem).value(0));
    QVERIFY2(msgs.contains("Batch cancelled."), qPrintable(msgs.join('\n')));
    // The batches used with this helper end with a Remark of "never", so this message would show
    // that a job after the cancel ran.
    QVERIFY(!msgs.contains("Passing Remark never..."));
    QVERIFY(!msgs.filter("Batch completed in ").isEmpty());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Standard error is read only after the process has finished, so this is the whole of what it
    // wrote.
    QVERIFY2(err.startsWith("Tarnwick: batch " + file + " was cancelled; log: "), qPrintable(err));
}

} // namespace

// All slots share one temporary folder and the home-based log folder. Tests keep apart by giving
// each batch file a distinct stem, or by removing logs that share one.
class TestRun : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/run-XXXXXX"};
    // Set once in initTestCase, then copied and changed locally by tests that need extra or
    // missing variables, so one test's changes never reach the others.
    QProcessEnvironment m_env;
    // The path is passed in VELLORAN_STANDIN_LOG. everyCommandOnDisk later reads the bracketed
    // arguments the RunVelloran job passed.
    QString m_calls;

private slots:
    // The ini gives the instance "Prod EU" a path and a name with a blank in them, which the
    // RunVelloran job in everyCommandOnDisk refers to by name.
    void initTestCase() {
        m_env = HeadlessCompanionEnvironment(m_dir.filePath("registry"));
        m_calls = m_dir.filePath("velloran-calls.txt");
        m_env.insert("VELLORAN_STANDIN_LOG", m_calls);
        // The instance the companion job names, with a blank in its name and path.
        WriteTestFile(QDir::homePath() + "/Documents/TarnwickData/Tarnwick.ini",
                      "[InstancePaths]\r\nProd EU=" + m_dir.filePath("inst/Prod EU.reg").toUtf8() +
                          "\r\n[InstanceColors]\r\nProd EU=clWhite\r\n");
    }

    // One batch with every command that works without a display, run for real.
    void everyCommandOnDisk() {
        // The blank in the sandbox path checks that %1% is expanded into paths that keep it.
        const QString sb = m_dir.filePath("sand box");
        QDir().mkpath(sb + "/in");
        QDir().mkpath(sb + "/tree/ro/sub");
        WriteTestFile(sb + "/tree/ro/sub/f.txt", "f");
        // With write permission for the owner removed, DelTree must still get rid of a folder it
        // cannot write to. The test expects all of tree to be gone.
        QFile::setPermissions(sb + "/tree/ro", QFile::ReadOwner | QFile::ExeOwner);
        WriteTestFile(sb + "/outside.txt", "keep");
        // A link inside the tree that points outside it: outside.txt must still read "keep"
        // afterwards, so DelTree has to remove the link and not what it points to.
        QFile::link(sb + "/outside.txt", sb + "/tree/link-out");

        // A helper under a name unique to this run, for the Kill Process job.
        const QString unique =
            QString("tw-sleeper-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
        const QString helper = m_dir.filePath(unique);
        // A copy of sleep under the unique name is what gives the process that name for Kill
        // Process to look for.
        QVERIFY(QFile::copy("/bin/sleep", helper));
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QProcess sleeper;
        // Three hundred seconds is far longer than the run, so the sleeper ends in time only if
        // the job kills it.
        sleeper.start(helper, {"300"});
        QVERIFY(sleeper.waitForStarted());

        const QString file = m_dir.filePath("all jobs.twk");
        WriteTestFile(
            file, batch({
                      {"Remark", "", "start %1% %TW_RUN_VAR%", "0"},
                      {"MakeDir %1%/made/deep/", "", ""},
                      {"/bin/sh", "%1%/in",
                       "-c \"printf north > a.csv; printf south > b.csv; printf n > c.txt\"",
                       "Normal", "X"},
                      {"Copy %1%/in/*.csv", "", "%1%/out/"},
                      {"Rename %1%/in/c.txt", "", "%1%/in/renamed.txt"},
                      {"RunVelloran", "Set by Velloran", "%1%/scen/De dupe.xml", "Prod EU", "X"},
                      {"Delete %1%/in/*.CSV", "", ""},
                      {"DelTree %1%/tree/", "", ""},
                      {"Kill Process " + unique, "", ""},
                      {";Kill Process never-runs", "", ""},
                  }));
        QProcessEnvironment env = m_env;
        env.insert("TW_RUN_VAR", "from-env");
        // The arguments after the batch file fill the % parameters, so sb becomes %1%.
        const TarnwickRun r = RunTarnwick({"-execute", file, sb}, env);
        QVERIFY2(r.finished, "the run did not end");

        // The sleeper is killed here, before any check can return early, so a failed test never
        // leaves a 300-second process behind.
        const bool killed = sleeper.waitForFinished(5000);
        if (!killed)
            sleeper.kill();
        // The exit code is checked after the sleeper has been dealt with, for the same reason.
        QCOMPARE(r.exitCode, 0);
        QVERIFY(killed);
        // Each check below matches one job in the batch, in order: MakeDir, the shell's files,
        // Copy, Rename, Delete and DelTree.
        QVERIFY(QFileInfo(sb + "/made/deep").isDir());
        QCOMPARE(read(sb + "/out/a.csv"), QString("north"));
        QCOMPARE(read(sb + "/out/b.csv"), QString("south"));
        QVERIFY(QFileInfo::exists(sb + "/in/renamed.txt"));
        QVERIFY(!QFileInfo::exists(sb + "/in/a.csv"));
        QVERIFY(!QFileInfo::exists(sb + "/tree"));
        QCOMPARE(read(sb + "/outside.txt"), QString("keep"));

        // Scenario and instance path with blanks arrive as single arguments.
        const QString calls = read(m_calls);
        // A bracket around each argument shows its bounds, so a path split at its blank would show
        // up as extra brackets.
        QVERIFY2(calls.contains("[" + sb + "/scen/De dupe.xml] [" +
                                m_dir.filePath("inst/Prod EU.reg") + "] [tarnwickrun] [winloc]"),
                 qPrintable(calls));

        // Exactly one log means this run wrote one log and that no earlier log with this stem
        // exists.
        const QStringList logs = logsOf("all jobs");
        QCOMPARE(logs.size(), 1);
        const QStringList msgs = logMessages(logDir() + logs[0]);
        QCOMPARE(msgs.first(), "Tarnwick log for file " + file);
        QCOMPARE(msgs.at(1), QString("Batch Job Commenced"));
        QCOMPARE(msgs.at(2), "Passing Remark start " + sb + " from-env...");
        QVERIFY(msgs.contains("Killing Process " + unique + "..."));
        QVERIFY(!msgs.contains("Killing Process never-runs..."));
        QVERIFY(msgs.contains("Tarnwick results have been logged to " + logDir() + logs[0]));
        QCOMPARE(msgs.last(),
                 QString("Please check the Velloran log files for the results of Velloran jobs."));
        // Checks the whole log, not a list of expected lines, so any message that mentions an
        // error fails the test.
        QVERIFY(!msgs.join("\n").contains("error", Qt::CaseInsensitive));
    }

    // What file jobs report, judged from what they did. Every row runs one job in its
    // own sandbox, which is also the program's current folder and holds the batch file.
    void fileJobOutcomes_data() {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line3");
        QTest::addColumn<bool>("emptyArgument"); // %1% expands to nothing
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("logLine"); // <sb> stands for the sandbox
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("gone");
        // The message every row that deletes nothing must log.
        const QString noName = "No file name given, nothing deleted.";
        // Every file the sandbox holds when nothing is deleted, the batch file included.
        const QStringList all{"keep.txt", "jobs.twk", "m/a.tmp", "m/b.txt"};
        // The Delete rows that follow give no file name in different ways. Each must fail with
        // status 1 and leave every file in place.
        QTest::newRow("older Delete with an empty line 3")
            << "Delete"
            << "" << false << 1 << noName << all << QStringList();
        QTest::newRow("Delete of blanks") << "Delete"
                                          << "   " << false << 1 << noName << all << QStringList();
        QTest::newRow("Delete of an empty %1%")
            << "Delete %1%"
            << "" << true << 1 << noName << all << QStringList();
        QTest::newRow("DelTree of an empty %1%")
            << "DelTree %1%"
            << "" << true << 1 << noName << all << QStringList();
        // The trailing ";" must not become part of the name: a.tmp is deleted and its neighbour
        // b.txt stays.
        QTest::newRow("trailing ; in a Delete")
            << "Delete %1%/m/a.tmp;"
            << "" << false << 0 << "<sb>/m/a.tmp deleted." << QStringList{"m/b.txt", "keep.txt"}
            << QStringList{"m/a.tmp"};
        // A file whose name contains "Failed" must not make its own deletion count as a failure:
        // status 0.
        QTest::newRow("Delete of a file named Failed")
            << "Delete %1%/del/*.tmp"
            << "" << false << 0 << "<sb>/del/Failed.tmp deleted." << QStringList{"keep.txt"}
            << QStringList{"del/Failed.tmp"};
        // In the same way, "failed" in a folder name must not turn a successful copy into a failed
        // job.
        QTest::newRow("Copy from a folder named failed")
            << "Copy %1%/failed runs/a.txt"
            << "%1%/out/a.txt" << false << 0
            << "Copying <sb>/failed runs/a.txt to <sb>/out/a.txt..." << QStringList{"out/a.txt"}
            << QStringList();
        // A copy onto itself fails with status 1 and leaves the file in place.
        QTest::newRow("Copy onto itself says why in the log")
            << "Copy %1%/keep.txt"
            << "%1%/keep.txt" << false << 1 << "Error! I can't copy <sb>/keep.txt on itself"
            << QStringList{"keep.txt"} << QStringList();
        // Three spellings of a's own subfolder: through ".", through "x/.." (x is created by the
        // test so the path resolves) and through the mirror link to a. Each must be refused, and
        // a/sub/sub must not be created.
        for (const char *target : {"%1%/./a/sub/", "%1%/x/../a/sub/", "%1%/mirror/sub/"})
            QTest::addRow("Copy into its own subfolder as %s", target)
                << "Copy %1%/a/*" << QString(target) << false << 1
                << "ERROR : folder recursion, Can't copy !" << QStringList{"a/sub"}
                << QStringList{"a/sub/sub"};
    }
    // Runs one row in a fresh sandbox, which is also the program's current folder, and then
    // compares files, status and the log line.
    void fileJobOutcomes() {
        QFETCH(QString, line1);
        QFETCH(QString, line3);
        QFETCH(bool, emptyArgument);
        QFETCH(int, exitCode);
        QFETCH(QString, logLine);
        QFETCH(QStringList, present);
        QFETCH(QStringList, gone);
        // The temporary folder lasts across rows, so a counter gives each row its own folder:
        // outcomes1, outcomes2 and so on.
        static int row = 0;
        const QString sb = m_dir.filePath(QString("outcomes%1").arg(++row));
        // Every row gets the same files, whichever of them the row's job touches.
        for (const char *f : {"keep.txt", "m/a.tmp", "m/b.txt", "del/Failed.tmp",
                              "failed runs/a.txt", "a/f1.txt", "a/f2.txt", "a/sub/inner.txt"})
            WriteTestFile(sb + "/" + f, "data");
        // x must exist for the "x/../a/sub/" target to resolve.
        QVERIFY(QDir().mkpath(sb + "/x"));
        // mirror is a link to a, so a copy into mirror/sub is a copy into a's own subfolder.
        QVERIFY(QFile::link(sb + "/a", sb + "/mirror"));
        const QString file = sb + "/jobs.twk";
        WriteTestFile(file, batch({{line1, "", line3}}));
        // An empty third argument makes %1% expand to nothing. sb is the current folder and 60000
        // the time limit.
        const TarnwickRun r =
            RunTarnwick({"-execute", file, emptyArgument ? QString() : sb}, m_env, 60000, sb);
        QVERIFY(r.finished);
        for (const QString &f : present)
            QVERIFY2(QFileInfo::exists(sb + "/" + f), qPrintable(f));
        for (const QString &f : gone)
            QVERIFY2(!QFileInfo::exists(sb + "/" + f), qPrintable(f));
        // The exit code is compared after the file checks, so a wrong status is reported only once
        // the files are known to be right.
        QCOMPARE(r.exitCode, exitCode);
        // Every row's batch is named jobs.twk, so all rows' logs share the stem "jobs".
        const QStringList msgs = logMessages(logDir() + logsOf("jobs").value(0));
        QVERIFY2(msgs.join('\n').contains(QString(logLine).replace("<sb>", sb)),
                 qPrintable(msgs.join('\n')));
        // Removes this row's logs so the next row's value(0) finds only its own log.
        for (const QString &log : logsOf("jobs"))
            QFile::remove(logDir() + log);
    }

    // A failed job makes the status 1 but does not stop the batch.
    void failedJobGivesStatusOne() {
        const QString file = m_dir.filePath("failing.twk");
        WriteTestFile(file,
                      batch({{"Rename " + m_dir.filePath("no-such-file"), "", m_dir.filePath("x")},
                             {"Remark", "", "still runs", "0"}}));
        // The batch file is given without -execute, and the test expects it to run all the same.
        const TarnwickRun r = RunTarnwick({file}, m_env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        const QStringList msgs = logMessages(logDir() + logsOf("failing").value(0));
        // Both messages are expected: the Rename fails, and the Remark after it still runs.
        QVERIFY(msgs.contains("Rename error!"));
        QVERIFY(msgs.contains("Passing Remark still runs..."));
        // One line for cron mail and journals: the batch, the count, the log.
        QCOMPARE(r.err, "Tarnwick: batch " + file + ": 1 job failed; log: " + logDir() +
                            logsOf("failing").value(0) + "\n");
    }

    // A clean run on no display writes nothing to standard error, even where the
    // surroundings are thin (no XDG_RUNTIME_DIR, as from cron or env -i).
    void cleanRunIsSilent() {
        // The /bin/true job checks that running an outside program also writes nothing.
        const QString file = m_dir.filePath("silent.twk");
        WriteTestFile(file,
                      batch({{"Remark", "", "quiet", "0"}, {"/bin/true", "", "", "Normal", "X"}}));
        QProcessEnvironment env = m_env;
        // Without XDG_RUNTIME_DIR the run must not warn about it.
        env.remove("XDG_RUNTIME_DIR");
        const TarnwickRun r = RunTarnwick({"-execute", file}, env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        // Standard error and standard output must both be empty, not only free of errors.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString());
    }

    // A run nobody can see loads no widget, GUI or font library: a job reads the map of
    // the program that started it.
    void runWithoutDisplayLoadsNoWidgetLibrary() {
        // The shell's $PPID is the Tarnwick process, so the file gets the list of libraries the
        // running program has mapped.
        const QString maps = m_dir.filePath("maps.txt");
        const QString file = m_dir.filePath("maps.twk");
        // Single quotes keep the temporary path in one piece for the shell.
        WriteTestFile(file, batch({{"/bin/sh", "", "-c \"cat /proc/$PPID/maps > '" + maps + "'\"",
                                    "Normal", "X"}}));
        const TarnwickRun r = RunTarnwick({"-execute", file}, m_env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        const QString text = read(maps);
        // Finding Qt Core shows that the maps of the right process were read, so the missing
        // libraries below mean something.
        QVERIFY2(text.contains("libQt6Core"), qPrintable(text));
        for (const char *lib : {"libQt6Gui", "libQt6Widgets", "libfontconfig", "tarnwick-editor"})
            QVERIFY2(!text.contains(lib), lib);
    }

    // Without its editor module (a program copied elsewhere, a broken install) a run
    // still runs, without its window, and says why; the editor cannot start.
    void withoutEditorModule_data() {
        QTest::addColumn<bool>("run");
        QTest::newRow("a run") << true;
        QTest::newRow("the editor") << false;
    }
    void withoutEditorModule() {
        QFETCH(bool, run);
        // A copy in a folder of its own, which holds none of the program's other parts.
        const QString lone = m_dir.filePath("lone/tarnwick");
        QDir().mkpath(QFileInfo(lone).path());
        // Both rows use the same copy, so it is made only once.
        if (!QFileInfo::exists(lone))
            QVERIFY(QFile::copy(TarnwickBinary(), lone));
        const QString file = m_dir.filePath("lone.twk");
        WriteTestFile(file, batch({{"Remark", "", "alone", "0"}}));
        // A display is named, so the module is asked for; none is ever reached.
        QProcessEnvironment env = m_env;
        // With xcb and a display named, the program tries to load the module. The display name
        // refers to nothing, so no window can open.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", ":no-such-display");
        const TarnwickRun r =
            RunTarnwick(run ? QStringList{"-execute", file} : QStringList{}, env, 60000, {}, lone);
        QVERIFY(r.finished);
        // A batch still runs and succeeds (0). The editor cannot start, which gives status 2.
        QCOMPARE(r.exitCode, run ? 0 : 2);
        QVERIFY2(r.err.startsWith("Tarnwick: the editor module cannot be loaded ("),
                 qPrintable(r.err));
        // Only a run adds that the batch goes on without a window.
        QCOMPARE(r.err.contains("; the batch runs without a window"), run);
        if (run)
            QVERIFY(logMessages(logDir() + logsOf("lone").value(0))
                        .contains("Passing Remark alone..."));
    }

    // A program started without Wait must not hold the output of whoever reads ours.
    void unwaitedProgramReleasesOutput() {
        // The unwaited shell writes its pid here, so the test can end the sleep it turns into.
        const QString pidFile = m_dir.filePath("unwaited.pid");
        const QString file = m_dir.filePath("unwaited.twk");
        WriteTestFile(file,
                      batch({{"/bin/sh", "", "-c \"echo $$ > '" + pidFile + "'; exec sleep 60\"",
                              "Normal", ""},
                             {"Remark", "", "after", "0"}}));
        QProcess p;
        p.setProcessEnvironment(m_env);
        QElapsedTimer t;
        t.start();
        // $(...) returns only when every writer has closed the pipe, so an unwaited child that
        // kept Tarnwick's output open would hold the substitution for the 60 seconds of its sleep.
        // $0 is the binary and $1 the batch.
        p.start("/bin/sh", {"-c", "out=$(\"$0\" -execute \"$1\" 2>&1); echo \"[$out]\"",
                            TarnwickBinary(), file});
        // A 30-second limit, so a held pipe fails the test without waiting out the full sleep.
        const bool ended = p.waitForFinished(30000);
        const qint64 took = t.elapsed();
        // The pid file shows that the unwaited job really started.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 5000);
        const int pid = read(pidFile).trimmed().toInt();
        // Killed before the checks. pid > 1 leaves out 0, which toInt gives for an unreadable file
        // and which kill() would take to mean the whole process group.
        if (pid > 1)
            ::kill(pid, SIGKILL);
        QVERIFY(ended);
        // "[]" means the run printed nothing at all, on either stream.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString("[]\n"));
        // Twenty seconds is well below the 60-second sleep, so passing means the pipe was not
        // held.
        QVERIFY2(took < 20000, qPrintable(QString("held for %1 ms").arg(took)));
    }

    // A terminated run cancels, ends the program it waits for, keeps its summary and
    // reports the signal the way a shell does.
    void signalEndsRun_data() {
        QTest::addColumn<int>("sig");
        QTest::addColumn<int>("status");
        // The shell's status for a signal is 128 plus its number: SIGTERM 15 gives 143, SIGINT 2
        // gives 130 and SIGHUP 1 gives 129.
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
    }
    void signalEndsRun() {
        QFETCH(int, sig);
        QFETCH(int, status);
        // A stem for each signal keeps the rows' logs apart for verifyCancelled.
        const QString stem = QString("signalled%1").arg(sig);
        const QString pidFile = m_dir.filePath(stem + ".pid");
        const QString file = m_dir.filePath(stem + ".twk");
        WriteTestFile(file,
                      batch({{"Remark", "", "before", "0"},
                             {"/bin/sh", "", "-c \"echo $$ > '" + pidFile + "'; exec sleep 60\"",
                              "Normal", "X"},
                             {"Remark", "", "never", "0"}}));
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(TarnwickBinary(), {"-execute", file});
        QVERIFY(p.waitForStarted());
        // The file can exist before echo has written to it, so the test also waits for its
        // content.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile) && !read(pidFile).trimmed().isEmpty(),
                                 10000);
        const int sleeper = read(pidFile).trimmed().toInt();
        QVERIFY(sleeper > 1);
        ::kill(pid_t(p.processId()), sig);
        const bool ended = p.waitForFinished(15000);
        // Signal 0 only probes: kill() fails once the sleeper no longer exists.
        const bool sleeperGone = ::kill(sleeper, 0) != 0;
        // Both processes are cleaned up before any check can return early.
        if (!sleeperGone)
            ::kill(sleeper, SIGKILL);
        if (!ended)
            p.kill();
        QVERIFY(ended);
        // A normal exit with 128 plus the signal's number means the program caught the signal and
        // chose that status, instead of being killed by it.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        QVERIFY(sleeperGone);
        verifyCancelled(stem, file, p);
    }

    // Cancel in the middle of a large file's copy: the run stops there, no target is
    // left shorter than its source, and the log and the exit status say it was
    // cancelled. With a display the progress window is closed as a user would (status
    // 1); without one the run is terminated (the shell's status for the signal).
    void cancelDuringLargeCopy_data() {
        QTest::addColumn<bool>("closeWindow");
        QTest::addColumn<int>("status");
        QTest::newRow("progress window closed") << true << 1;
        QTest::newRow("terminated, no display") << false << 143;
    }
    void cancelDuringLargeCopy() {
        QFETCH(bool, closeWindow);
        QFETCH(int, status);
        const QString display = qEnvironmentVariable("DISPLAY");
        if (closeWindow && display.isEmpty())
            QSKIP("needs an X display (run under xvfb-run)");
        const QString stem = closeWindow ? "cancelclose" : "cancelterm";
        const QString src = m_dir.filePath(stem + "-src");
        const QString dst = m_dir.filePath(stem + "-dst");
        QVERIFY(QDir().mkpath(src));
        // 256 MiB per file, 268435456 bytes, so copying three files takes long enough to cancel
        // partway.
        constexpr qint64 Size = qint64(256) << 20;
        for (int i = 0; i < 3; ++i) {
            QFile f(QString("%1/big%2.bin").arg(src).arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize leaves the sources sparse, so creating them costs nothing, while the copy has
            // to write every byte.
            QVERIFY(f.resize(Size)); // holes: nothing to write here, all to copy there
        }
        // Removes up to 768 MiB of sources and targets on every way out, a failed check included.
        auto cleanup = qScopeGuard([&] {
            QDir(src).removeRecursively();
            QDir(dst).removeRecursively();
        });
        const QString file = m_dir.filePath(stem + ".twk");
        WriteTestFile(file,
                      batch({{"Copy " + src + "/*", "", dst + "/"}, {"Remark", "", "never", "0"}}));
        QProcessEnvironment env = m_env;
        // Only the row that closes the window gets a display. The other row stays headless.
        if (closeWindow) {
            env.insert("DISPLAY", display);
            env.insert("QT_QPA_PLATFORM", "xcb");
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TarnwickBinary(), {"-execute", file});
        QVERIFY(p.waitForStarted());
        // Used below to find the window that belongs to this process.
        const quint32 pid = quint32(p.processId());
        quint32 window = 0;
        QElapsedTimer waited;
        waited.start();
        // The first target appears: the copy is under way.
        while (QDir(dst).entryList(QDir::Files | QDir::Hidden).isEmpty() &&
               waited.elapsed() < 20000 && p.state() == QProcess::Running)
            QThread::usleep(2000);
        // If the copy already ended, there is nothing to cancel and the test cannot show anything.
        QVERIFY2(p.state() == QProcess::Running, "the copy ended before it could be cancelled");
        if (closeWindow) {
            QVector<X11WindowInfo> windows;
            QString error;
            QVERIFY2(X11TopLevelWindows(&windows, &error), qPrintable(error));
            // Takes a visible top-level window owned by the process. If there are several, the
            // last one listed is used.
            for (const X11WindowInfo &w : windows)
                if (w.pid == pid && w.visible)
                    window = w.window;
            QVERIFY2(window != 0, "no progress window");
            QVERIFY(X11CloseWindow(window));
        } else {
            ::kill(pid_t(pid), SIGTERM);
        }
        QElapsedTimer stopping;
        stopping.start();
        const bool ended = p.waitForFinished(20000);
        const qint64 took = stopping.elapsed();
        if (!ended)
            p.kill();
        QVERIFY(ended);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        // Stopped in the middle, not after the whole tree was copied.
        QVERIFY2(took < 3000, qPrintable(QString("ended %1 ms after the request").arg(took)));
        const QFileInfoList left =
            QDir(dst).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        // Fewer than three targets means the copy did not finish. Hidden and System files are
        // listed so that leftover partial files are counted.
        QVERIFY(left.size() < 3);
        // Every target left must be full size, so a file broken off partway must have been
        // removed.
        for (const QFileInfo &f : left)
            QVERIFY2(f.size() == Size && f.fileName().startsWith("big"),
                     qPrintable(QString("%1 left with %2 bytes").arg(f.fileName()).arg(f.size())));
        // Cancelled, not failed: the copy broken off is no failed job.
        verifyCancelled(stem, file, p);
    }

    // The fixed text stays; a second line names the file and the real reason.
    void batchFileProblems_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("status");
        // Each row gives the path, what to write there (empty for none), the arguments, the
        // expected text and status 2.
        const QString missing = m_dir.filePath("no-such.twk");
        const QString folder = m_dir.filePath("a-folder.twk");
        // A folder that bears a batch file's name.
        QDir().mkpath(folder);
        // A name of 304 characters, longer than the 255-byte file name limit of common Linux file
        // systems, so opening it fails with "File name too long".
        const QString tooLong = m_dir.filePath(QString(300, 'n') + ".twk");
        const QString notBatch = m_dir.filePath("not-a-batch.twk");
        // The fixed first line, then the path and the system's reason, on a line of its own.
        QTest::newRow("missing") << missing << QByteArray() << QStringList{"-execute", missing}
                                 << "Batchfile not found!\n" + missing +
                                        ": No such file or directory"
                                 << 2;
        QTest::newRow("folder") << folder << QByteArray() << QStringList{"-execute", folder}
                                << "Batchfile not found!\n" + folder + ": it is a folder" << 2;
        QTest::newRow("name too long")
            << tooLong << QByteArray() << QStringList{"-execute", tooLong}
            << "Batchfile not found!\n" + tooLong + ": File name too long" << 2;
        QTest::newRow("not a batch file")
            << notBatch << QByteArray("just text\r\n") << QStringList{"-execute", notBatch}
            << "Load Error - this is not a Tarnwick file!\n" + notBatch +
                   ": its first line does not begin with \"Tarnwick\""
            << 2;
    }
    void batchFileProblems() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QFETCH(int, status);
        // Only the not-a-batch row writes a file. The missing and too-long paths must stay absent,
        // and the folder already exists.
        if (!content.isEmpty())
            WriteTestFile(name, content);
        const TarnwickRun r = RunTarnwick(args, m_env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, status);
        // contains, not a full comparison, because only the prefix and the two lines are fixed.
        QVERIFY2(r.err.contains("Tarnwick: " + expected), qPrintable(r.err));
    }

    void unwritableLogIsReported() {
        const QString logs = logDir();
        // Deletes every earlier test's logs, which is why this slot comes last.
        QVERIFY(QDir(logs).removeRecursively());
        // chopped(1) removes the trailing slash, so a plain file sits exactly where the log folder
        // has to be created.
        WriteTestFile(logs.chopped(1), "a file where the log folder belongs");
        const QString file = m_dir.filePath("nolog.twk");
        const QString made = m_dir.filePath("must-not-exist");
        WriteTestFile(file, batch({{"MakeDir " + made, "", ""}}));
        const TarnwickRun r = RunTarnwick({"-execute", file}, m_env);
        // The folder is restored before any check, so a failure here does not leave later runs
        // without a log folder.
        QFile::remove(logs.chopped(1));
        QDir().mkpath(logs);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        // The message names the log the run tried to create: the folder, then the stem "nolog" and
        // "Log_".
        QVERIFY2(r.err.contains("Tarnwick: The execution log " + logs + "nologLog_"),
                 qPrintable(r.err));
        // Without a log no job runs, so MakeDir must not have created its folder.
        QVERIFY(!QFileInfo::exists(made));
    }
};

// A QCoreApplication is enough, because the tests start the program as a separate process and open
// no window themselves.
QTEST_GUILESS_MAIN(TestRun)
#include "tst_run.moc"

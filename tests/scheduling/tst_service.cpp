// The scheduler service as a user meets it: the real program, headless, with the
// file association registered in the test's own folders. The service's clock is
// moved (never the system's) so that runs fall due within seconds.
#include "TaskFixtures.h"
#include "common/E2E.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "platform/ProcessList.h"
#include "scheduling/TaskStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

namespace {

// A batch file of (command, working dir, parameter, priority, wait) jobs.
QByteArray batch(const QList<QStringList> &jobs) {
    // Each job becomes eight lines after the header, in this order: the command j[0], then j[1]
    // and j[2], a fixed 0, two empty lines, j[4], and last j[3], which is Normal when missing.
    // j.value gives an empty string for absent entries, so only the command is required. Every
    // line ends in CRLF, the last one too.
    QStringList lines{"Tarnwick 3.0"};
    for (const QStringList &j : jobs)
        lines << j[0] << j.value(1) << j.value(2) << "0"
              << ""
              << "" << j.value(4) << j.value(3, "Normal");
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

// Tasks start on 1 January 2026 at 08:00, so on the test clock of 1 June a daily run is due at
// 08:00.
const QDateTime DailyStart(QDate(2026, 1, 1), QTime(8, 0));
// Two seconds before the 08:00 run of 1 June.
const QString JustBefore = "2026-06-01T07:59:58";

// Task files that are no tasks, each with what the reader must say of it. Every
// one lies beside a good task, which must go on firing.
struct BadFile {
    QString file;    // in the task folder
    QString kind;    // "text", "link", "fifo", "sparse", "folder"
    QByteArray text; // the content, or the link's target
    QString reason;  // a part of the message naming it
};

// A fixed seed and a linear congruential step give the same bytes at every call. badFiles relies
// on this, since it is called once to create the files and again to check them. Each byte is bits
// 16 to 23 of the state.
QByteArray randomBytes(int n) {
    QByteArray b(n, 0);
    quint32 x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b;
}

// A task that is valid up to its first trigger, so the only error to report lies in the trigger's
// lines.
QByteArray badTrigger(const QByteArray &lines) {
    return "[Task]\r\nName=\"Tarnwick#bad trigger#x\"\r\nProgram=/x/a.twk\r\n[Trigger0]\r\n" +
           lines;
}

// huge.task is made sparse at 1 GiB without being written, while big.task holds over a megabyte of
// real content; both are expected to be refused by size. The link to /dev/zero and the FIFO would
// never end or would block if read, and their reasons name the kind of file instead.
QList<BadFile> badFiles() {
    return {
        {"type.task", "text", badTrigger("Type=bogus\r\nStart=2026-01-01T08:00\r\n"),
         "Type=bogus: must be daily, weekly or monthly"},
        {"start.task", "text", badTrigger("Type=daily\r\nStart=garbage\r\n"),
         "Start=garbage: not a local date"},
        {"nostart.task", "text", badTrigger("Type=daily\r\n"), "Start=: not a local date"},
        {"days.task", "text",
         badTrigger("Type=weekly\r\nStart=2026-01-01T08:00\r\nDaysOfWeek=$00\r\n"),
         "DaysOfWeek=$00: must be $01 (Sunday) to $7F"},
        {"days8.task", "text",
         badTrigger("Type=weekly\r\nStart=2026-01-01T08:00\r\nDaysOfWeek=$80\r\n"),
         "DaysOfWeek=$80: must be"},
        {"nodays.task", "text", badTrigger("Type=weekly\r\nStart=2026-01-01T08:00\r\n"),
         "DaysOfWeek is missing"},
        {"month.task", "text",
         badTrigger("Type=monthly\r\nStart=2026-01-01T08:00\r\nDaysOfMonth=0\r\n"),
         "DaysOfMonth=0: must be"},
        {"months.task", "text",
         badTrigger("Type=monthly\r\nStart=2026-01-01T08:00\r\nDaysOfMonth=1\r\nMonths=$1000\r\n"),
         "Months=$1000: must be"},
        {"interval.task", "text",
         badTrigger("Type=daily\r\nStart=2026-01-01T08:00\r\nDaysInterval=0\r\n"),
         "DaysInterval=0: must be 1 to 32767"},
        {"repeat.task", "text",
         badTrigger("Type=daily\r\nStart=2026-01-01T08:00\r\nRepetitionMinutes=5000\r\n"),
         "RepetitionMinutes=5000: must be 0 (none) to 1439"},
        {"word.task", "text",
         badTrigger("Type=daily\r\nStart=2026-01-01T08:00\r\nRepetitionMinutes=ten\r\n"),
         "RepetitionMinutes=ten: not a number"},
        {"tab.task", "text", "[Task]\r\nName=\"Tarnwick#a\tb#x\"\r\nProgram=/x/a.twk\r\n",
         "Name: The task name holds a control character"},
        {"bel.task", "text", "[Task]\r\nName=Tarnwick#a\ab#x\r\nProgram=/x/a.twk\r\n",
         "Name: The task name holds a control character"},
        {"empty.task", "text", "[Task]\r\nName=\r\nProgram=/x/a.twk\r\n",
         "Name: The task name is empty"},
        {"noname.task", "text", "[Task]\r\nProgram=/x/a.twk\r\n", "Name: The task name is empty"},
        {"noprogram.task", "text", "[Task]\r\nName=Tarnwick#no program#x\r\n",
         "Program is missing"},
        {"zero.task", "link", "/dev/zero", "not a regular file"},
        {"fifo.task", "fifo", {}, "is a FIFO"},
        {"huge.task", "sparse", {}, "larger than 1048576 bytes"},
        {"big.task", "text",
         "[Task]\r\nName=x\r\nDescription=" + QByteArray(1024 * 1024, 'x') + "\r\n",
         "larger than 1048576 bytes"},
        {"random.task", "text", randomBytes(4096), "no [Task] section"},
        {"folder.task", "folder", {}, "is a folder"},
    };
}

// Collects the service's standard error across calls. readLog drains whatever has arrived and
// returns everything so far, so a search also finds lines read earlier.
struct Service {
    QProcess process;
    QString log;
    QString readLog() {
        log += QString::fromLocal8Bit(process.readAllStandardError());
        return log;
    }
};

} // namespace

class TestService : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/service-XXXXXX"};
    QProcessEnvironment m_env;
    // Counts the calls to the starter installed in initTestCase.
    int m_starts = 0;

    // An empty clock leaves TW_TEST_SCHEDULER_CLOCK unset, so the service runs on the real clock.
    // Entries in extra override those of m_env.
    void startService(Service &s, const QString &clock, const QProcessEnvironment &extra = {}) {
        QProcessEnvironment env = m_env;
        if (!clock.isEmpty())
            env.insert("TW_TEST_SCHEDULER_CLOCK", clock);
        for (const QString &k : extra.keys())
            env.insert(k, extra.value(k));
        s.process.setProcessEnvironment(env);
        s.process.start(TarnwickBinary(), {"-scheduler-service"});
        QVERIFY(s.process.waitForStarted(10000));
    }

    // Ends the service by its pid, and waits for any run it left going.
    void stopService(Service &s) {
        // SIGTERM lets the service end by itself; after five seconds it is killed. Only then is
        // the rest of its standard error read. Each task's stored state is then polled until no
        // run is going on, so a child of one test cannot overlap the next.
        if (s.process.state() != QProcess::NotRunning) {
            ::kill(pid_t(s.process.processId()), SIGTERM);
            if (!s.process.waitForFinished(5000))
                s.process.kill();
            s.process.waitForFinished(5000);
        }
        s.readLog();
        for (const QString &file : TTaskStoreAccess::TaskFiles(TaskFolder())) {
            const TTaskRunState st = TTaskStoreAccess::ReadState(file);
            QTRY_VERIFY_WITH_TIMEOUT(!TTaskStoreAccess::RunIsGoingOn(st), 20000);
        }
    }

    // A fresh scheduler reads the task folder at each call, so the result shows what the service
    // has stored since. FindTask's answer is ignored: when the name is not found, a default
    // TScheduledTask is returned.
    TScheduledTask facts(const QString &name) {
        TTaskScheduler s;
        s.Activate();
        TScheduledTask t;
        s.FindTask(name, &t);
        return t;
    }

    TScheduledTask saveTask(const QString &name, int kind, const QDateTime &start, int minutes,
                            const QString &file) {
        TTaskScheduler s;
        s.Activate();
        return SaveKindTask(s, name, kind, start, minutes, file);
    }

private slots:
    // Registers the file association once for all tests, with a registry folder in the temporary
    // directory. The starter set here only counts its calls and reports success; the tests start
    // the service themselves.
    void initTestCase() {
        m_env = HeadlessCompanionEnvironment(m_dir.filePath("registry"));
        const TarnwickRun r = RunTarnwick({"-register"}, m_env);
        QCOMPARE(r.exitCode, 0);
        SetServiceStarter([this](QString *) {
            ++m_starts;
            return true;
        });
    }

    // Empties the task folder before each test, including hidden entries such as .lock, and FIFOs.
    // A symbolic link, even one to a folder, is removed as a file, so nothing it points to is
    // deleted.
    void init() {
        const QDir folder(TaskFolder());
        for (const QFileInfo &f : folder.entryInfoList(QDir::AllEntries | QDir::System |
                                                       QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (f.isDir() && !f.isSymLink())
                QDir(f.filePath()).removeRecursively();
            else
                QFile::remove(f.filePath());
        }
    }

    // The expected result is 0 for a batch that succeeds, 1 for a failing job, 2 when the file is
    // gone at run time, and TaskResultRefused when the companion registry is written for version
    // 1.0.
    void firedRunRecordsItsResult_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("removeFirst");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("success") << batch({{"Remark", "", "scheduled", "0"}}) << false << "2.60.71"
                                 << 0;
        QTest::newRow("failing job")
            << batch({{"Rename /nonexistent/tw-no-such-file", "", "/nonexistent/x"}}) << false
            << "2.60.71" << 1;
        QTest::newRow("file removed before its time")
            << batch({{"Remark", "", "x", "0"}}) << true << "2.60.71" << 2;
        // Tarnwick's own refusal (companion too old) must never read as "File not found".
        QTest::newRow("refused at start-up")
            << batch({{"Remark", "", "x", "0"}}) << false << "1.0" << int(TaskResultRefused);
    }

    void firedRunRecordsItsResult() {
        QFETCH(QByteArray, content);
        QFETCH(bool, removeFirst);
        QFETCH(QString, version);
        QFETCH(int, result);
        // The data tag with dashes for spaces, such as "fired-failing-job", names both the batch
        // file and the task.
        const QString stem = QString("fired %1").arg(QTest::currentDataTag()).replace(' ', '-');
        const QString file = m_dir.filePath(stem + ".twk");
        WriteTestFile(file, content);
        // The last digit inside the braces is result % 10, so for example the success row's name
        // ends in digit 0.
        const QString name = "Tarnwick#" + stem + "#{5D8E0C1A-0000-4000-8000-00000000000" +
                             QString::number(result % 10) + "}";
        saveTask(name, 1, DailyStart, 0, file);
        if (removeFirst)
            QVERIFY(QFile::remove(file));
        // Each row gets its own registry folder, written for its version and pointing at the
        // example companion under TW_SOURCE_DIR.
        QProcessEnvironment extra;
        extra.insert("TARNWICK_REGISTRY_DIR",
                     WriteRegistryFolder(
                         m_dir.filePath("registry-" + version), version,
                         qEnvironmentVariable("TW_SOURCE_DIR") + "/examples/companion", false));
        Service s;
        startService(s, JustBefore, extra);
        // A run is finished once its time is recorded and its result is no longer
        // TaskResultRunning. facts rereads the store on each poll.
        QTRY_VERIFY_WITH_TIMEOUT(facts(name).MostRecentRunTime().isValid() &&
                                     facts(name).LastResult() != TaskResultRunning,
                                 30000);
        stopService(s);
        const TScheduledTask t = facts(name);
        QVERIFY2(t.LastResult() == result, qPrintable(s.log));
        QCOMPARE(t.MostRecentRunTime().toString("yyyy-MM-dd HH:mm"), QString("2026-06-01 08:00"));
        QVERIFY2(s.log.contains(name + ": "), qPrintable(s.log));
        const QStringList logs = QDir(QDir::homePath() + "/Documents/TarnwickData/LogFiles")
                                     .entryList({stem + "Log_*.txt"}, QDir::Files);
        // A log file appears only for results 0 and 1, where the batch itself ran. A missing file
        // or a refused start writes none.
        QCOMPARE(logs.size(), result <= 1 ? 1 : 0);
    }

    // Services with different runtime folders (one started from cron or ssh, without
    // XDG_RUNTIME_DIR) both stay up on one task folder: each due run starts once.
    void twoServicesRunEachDueTimeOnce() {
        const QString file = m_dir.filePath("twice.twk");
        WriteTestFile(file, batch({{"Remark", "", "once", "0"}}));
        const QString name = "Tarnwick#twice#x";
        // Kind 0 with 1 minute: a run falls due every minute of the services' clock.
        saveTask(name, 0, DailyStart, 1, file);
        // The second service gets a different XDG_RUNTIME_DIR, an owner-only folder inside the
        // test's directory.
        const QString otherRuntime = m_dir.filePath("other-runtime");
        QVERIFY(QDir().mkpath(otherRuntime));
        QFile::setPermissions(otherRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        QProcessEnvironment other;
        other.insert("XDG_RUNTIME_DIR", otherRuntime);
        Service a, b;
        // Ten minutes of the services' clock per real minute.
        startService(a, JustBefore + ",10");
        startService(b, JustBefore + ",10", other);
        const QRegularExpression started(QRegularExpression::escape(name) +
                                         ": run started: .*, due (\\S+ \\S+)");
        QStringList due;
        // Rebuilds the list from both full logs on each call, so repeated polling never counts a
        // line twice. The due time of every started run is captured.
        const auto collect = [&] {
            due.clear();
            for (Service *s : {&a, &b}) {
                auto it = started.globalMatch(s->readLog());
                while (it.hasNext())
                    due << it.next().captured(1);
            }
            return due.size();
        };
        // At ten clock minutes per real minute, a run falls due about every six seconds; at least
        // three must have started.
        QTRY_VERIFY_WITH_TIMEOUT(collect() >= 3, 60000);
        // Both services must still be running: neither quits because the other is there.
        QCOMPARE(a.process.state(), QProcess::Running);
        QCOMPARE(b.process.state(), QProcess::Running);
        stopService(a);
        stopService(b);
        collect();
        // No due time appears twice across the two logs, so each run started in one service only.
        QVERIFY2(QSet<QString>(due.begin(), due.end()).size() == due.size(),
                 qPrintable(a.log + b.log));
        QVERIFY2((a.log + b.log).contains("left to another scheduler service"),
                 qPrintable(a.log + b.log));
    }

    // A link planted where the service keeps its own files is refused and named,
    // never written through, and nothing is created where it points.
    void plantedLinksAreRefused_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("state to a file") << "state" << true;
        QTest::newRow("state to nothing") << "state" << false;
        QTest::newRow("folder lock to nothing") << "folder lock" << false;
        QTest::newRow("folder lock to a file") << "folder lock" << true;
        QTest::newRow("session lock to nothing") << "session lock" << false;
        QTest::newRow("session lock to a file") << "session lock" << true;
    }

    void plantedLinksAreRefused() {
        QFETCH(QString, place);
        QFETCH(bool, targetExists);
        const QString file = m_dir.filePath("linked.twk");
        WriteTestFile(file, batch({{"Remark", "", "x", "0"}}));
        const QString name = "Tarnwick#linked#x";
        const TScheduledTask saved = saveTask(name, 0, DailyStart, 1, file);
        const QString runtime =
            m_dir.filePath(QString("runtime-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(QDir().mkpath(runtime));
        QProcessEnvironment extra;
        extra.insert("XDG_RUNTIME_DIR", runtime);
        // The planted link takes the place of the task's state file, of .lock in the task folder,
        // or of tarnwick-scheduler.lock in this row's runtime folder.
        const QString link = place == "state" ? TTaskStoreAccess::StatePathOf(saved.FileName())
                             : place == "folder lock" ? TaskFolder() + "/.lock"
                                                      : runtime + "/tarnwick-scheduler.lock";
        const QString target =
            m_dir.filePath(QString("victim-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        if (targetExists)
            WriteTestFile(target, "victim\n");
        // QFile::link does not replace an existing file, so whatever is at the place is removed
        // first. The link's target exists only when targetExists.
        QFile::remove(link);
        QVERIFY(QFile::link(target, link));
        Service s;
        startService(s, JustBefore + ",10", extra);
        // A linked session lock makes the service exit with code 1. A link in the other places is
        // refused while the service keeps running, so there the log line is awaited.
        if (place == "session lock") {
            QVERIFY(s.process.waitForFinished(20000));
            QCOMPARE(s.process.exitCode(), 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains(link + " is a symbolic link; refused"),
                                     20000);
        }
        stopService(s);
        QVERIFY2(s.log.contains(link + " is a symbolic link; refused"), qPrintable(s.log));
        QVERIFY2(!s.log.contains(name + ": run started"), qPrintable(s.log));
        // The link is left in place, and the target keeps its content or is still absent.
        QVERIFY(QFileInfo(link).isSymLink());
        if (targetExists) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("victim\n"));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
        QFile::remove(link);
    }

    void defaultApplicationNotTarnwick() {
        // The task points at a .txt file. The service finds that it is not opened with Tarnwick,
        // starts nothing, and stores TaskResultNotTarnwick as the run's result.
        const QString file = m_dir.filePath("notes.txt");
        WriteTestFile(file, "not a batch");
        const QString name = "Tarnwick#txt#x";
        saveTask(name, 1, DailyStart, 0, file);
        Service s;
        startService(s, JustBefore);
        // The service logs the result once it has stored it: the line is the last step.
        QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains("not with Tarnwick; nothing started"), 60000);
        stopService(s);
        QVERIFY(facts(name).MostRecentRunTime().isValid());
        QCOMPARE(facts(name).LastResult(), int(TaskResultNotTarnwick));
    }

    // A run still going when the next is due makes that one skipped.
    void overlappingRunIsSkipped() {
        const QString file = m_dir.filePath("slow.twk");
        // sleep 4 holds the run for four real seconds, while the one-minute repeat at sixty times
        // speed falls due about every second.
        WriteTestFile(file, batch({{"/bin/sleep", "", "4", "Normal", "X"}}));
        const QString name = "Tarnwick#slow#x";
        saveTask(name, 0, DailyStart, 1, file);
        Service s;
        // One minute of the service's clock per real second.
        startService(s, JustBefore + ",60");
        QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains(name + ": run skipped: the previous run"),
                                 20000);
        // The skip does not replace the stored result of the first run, which is still going.
        QCOMPARE(facts(name).LastResult(), int(TaskResultRunning));
        stopService(s);
        QVERIFY2(s.log.contains(name + ": run started"), qPrintable(s.log));
    }

    // A service killed during a run leaves a record that must not read "running" for ever.
    void killedServiceLeavesNoRunningRecord() {
        const QString file = m_dir.filePath("killed.twk");
        // A two-second sleep keeps the run going long enough to read its state and kill the
        // service.
        WriteTestFile(file, batch({{"/bin/sleep", "", "2", "Normal", "X"}}));
        const QString name = "Tarnwick#killed#x";
        const TScheduledTask saved = saveTask(name, 1, DailyStart, 0, file);
        Service s;
        startService(s, JustBefore);
        QTRY_COMPARE_WITH_TIMEOUT(facts(name).LastResult(), int(TaskResultRunning), 20000);
        // The state holds the run's pid and that process's start time.
        const TTaskRunState running = TTaskStoreAccess::ReadState(saved.FileName());
        s.process.kill(); // SIGKILL to the service's pid
        // After the service has ended, the run is polled until the process with its pid no longer
        // has the recorded start time. This also covers the pid being reused by another process.
        QVERIFY(s.process.waitForFinished(5000));
        // The run belongs to the user and goes on; once it has ended nothing says it runs.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessStartTime(running.pid) != running.pidStart, 20000);
        // No service is running now: facts reads TaskResultInterrupted from the stored record
        // alone.
        QCOMPARE(facts(name).LastResult(), int(TaskResultInterrupted));
        Service again;
        // A new service, at noon after the run, clears the stored pid to 0 and keeps the
        // Interrupted result.
        startService(again, "2026-06-01T12:00:00");
        QTRY_VERIFY_WITH_TIMEOUT(TTaskStoreAccess::ReadState(saved.FileName()).pid == 0, 10000);
        QCOMPARE(facts(name).LastResult(), int(TaskResultInterrupted));
        stopService(again);
    }

    void lastTaskDeletedEndsServiceAndOnlyOneRuns() {
        const QString file = m_dir.filePath("idle.twk");
        WriteTestFile(file, batch({{"Remark", "", "x", "0"}}));
        const QString name = "Tarnwick#idle#x";
        saveTask(name, 1, DailyStart, 0, file);
        // Saving the task has put the service's autostart file in place.
        QVERIFY(QFileInfo::exists(ServiceAutostartPath()));
        Service s;
        startService(s, "2026-06-01T12:00:00");
        QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains("next run 2026-06-02 08:00"), 10000);
        Service second;
        // On the real clock, a second service finds the first one running and exits with code 3.
        startService(second, QString());
        QVERIFY(second.process.waitForFinished(10000));
        // Refused: not the status of a service that did its work.
        QCOMPARE(second.process.exitCode(), 3);
        QVERIFY(second.readLog().contains("already running"));

        TTaskScheduler sch;
        sch.Activate();
        // Deleting the last task removes the autostart file and makes the running service end with
        // code 0.
        sch.DeleteTask(name);
        QVERIFY(!QFileInfo::exists(ServiceAutostartPath()));
        QVERIFY(s.process.waitForFinished(10000));
        QCOMPARE(s.process.exitCode(), 0);
        QVERIFY(s.readLog().contains("no task left"));
    }

    void endsWhenItsDisplayGoesAway() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        QProcess server;
        // -displayfd 1 makes Xvfb write the display number it chose to standard output, where it
        // is read as one line.
        server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp"});
        QVERIFY(server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 15000);
        const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();
        const QString file = m_dir.filePath("x.twk");
        WriteTestFile(file, batch({{"Remark", "", "x", "0"}}));
        saveTask("Tarnwick#display#x", 1, DailyStart, 0, file);
        Service s;
        QProcessEnvironment extra;
        extra.insert("DISPLAY", display);
        startService(s, "2026-06-01T12:00:00", extra);
        QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains("started for display " + display), 10000);
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        // The outcome is taken before stopService, which would kill a service that is still
        // running and hide the failure.
        const bool ended = s.process.waitForFinished(10000);
        stopService(s);
        QVERIFY2(ended, qPrintable(s.log));
        QVERIFY(s.log.contains("display went away"));
    }

    // Files that are no tasks are named with the reason, by the listing and by the
    // service, and left as they are; neither waits on a FIFO nor reads /dev/zero,
    // and the good task keeps firing.
    void badTaskFilesAreNamed() {
        const QString good = m_dir.filePath("good.twk");
        WriteTestFile(good, batch({{"Remark", "", "good", "0"}}));
        const QString name = "Tarnwick#good#x";
        saveTask(name, 0, DailyStart, 1, good);
        QHash<QString, QByteArray> before;
        // Each bad file lies beside the good one-minute task. Text files are remembered so that
        // their content can be checked afterwards.
        for (const BadFile &b : badFiles()) {
            const QString path = TaskFolder() + "/" + b.file;
            if (b.kind == "text")
                WriteTestFile(path, b.text);
            else if (b.kind == "link")
                QVERIFY(QFile::link(b.text, path));
            else if (b.kind == "fifo")
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else if (b.kind == "folder")
                QVERIFY(QDir().mkpath(path));
            else if (b.kind == "sparse") {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // Resizing to 1 << 30 bytes (1 GiB) makes a sparse file without writing any
                // content.
                QVERIFY(f.resize(qint64(1) << 30));
            }
            if (b.kind == "text")
                before.insert(path, b.text);
        }
        // The 20-second limit ends a listing that hangs on the FIFO. The listing must print
        // exactly one line, the good task's.
        const TarnwickRun list = RunTarnwick({"-list-tasks"}, m_env, 20000);
        QVERIFY2(list.finished, "-list-tasks did not end");
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out.count('\n'), 1);
        QVERIFY2(list.out.startsWith(name + "\t"), qPrintable(list.out));
        Service s;
        // At sixty times speed, the good task falls due within seconds.
        startService(s, JustBefore + ",60");
        QTRY_VERIFY_WITH_TIMEOUT(facts(name).MostRecentRunTime().isValid(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains(name + ": run ended"), 20000);
        // The service has kept running through all the bad files.
        QCOMPARE(s.process.state(), QProcess::Running);
        stopService(s);
        for (const BadFile &b : badFiles()) {
            const QString path = TaskFolder() + "/" + b.file;
            const QString said = path + ": skipped: ";
            // Both the listing's error output and the service log must name each file, with its
            // reason on the same line, exactly once.
            for (const QString &err : {list.err, s.log}) {
                const qsizetype at = err.indexOf(said);
                QVERIFY2(at >= 0, qPrintable(b.file + " not named in:\n" + err));
                const QString line = err.mid(at, err.indexOf('\n', at) - at);
                QVERIFY2(line.contains(b.reason), qPrintable(line));
                // Said once by the service, not at every look at the folder.
                QCOMPARE(err.count(said), 1);
            }
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            QFile f(it.key());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll() == it.value(), qPrintable(it.key() + " was changed"));
        }
        // The link itself is left in place and still points at /dev/zero.
        QCOMPARE(QFileInfo(TaskFolder() + "/zero.task").symLinkTarget(), QString("/dev/zero"));
    }

    void listTasks() {
        const QString file = m_dir.filePath("listed.twk");
        WriteTestFile(file, batch({{"Remark", "", "x", "0"}}));
        // Kind 0 with 90 minutes gives "every 90 minutes" as the third field.
        saveTask("Tarnwick#listed#x", 0, DailyStart, 90, file);
        const TarnwickRun r = RunTarnwick({"-list-tasks"}, m_env);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("Tarnwick#listed#x\t" + file + "\tevery 90 minutes"),
                 qPrintable(r.out));
        QVERIFY(r.err.isEmpty());
        // Six fields of fixed forms: times as "YYYY-MM-DD HH:MM" or "-", the result
        // as "0x<hex> <text>" or "-".
        const QStringList fields = r.out.chopped(1).split('\t');
        QCOMPARE(fields.size(), 6);
        QVERIFY2(
            QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$").match(fields[3]).hasMatch(),
            qPrintable(fields[3]));
        // No run has happened yet, so last run and result both read "-".
        QCOMPARE(fields[4], QString("-"));
        QCOMPARE(fields[5], QString("-"));
        TTaskRunState ran;
        // A state written straight to the store shows in the next listing as the last run time,
        // and as the result in hex with its text.
        ran.lastRun = QDateTime(QDate(2026, 2, 3), QTime(4, 5));
        ran.lastResult = 0x10F;
        QVERIFY(TTaskStoreAccess::WriteState(facts("Tarnwick#listed#x").FileName(), ran, nullptr));
        const TarnwickRun again = RunTarnwick({"-list-tasks"}, m_env);
        const QStringList after = again.out.chopped(1).split('\t');
        QCOMPARE(after.size(), 6);
        QCOMPARE(after[4], QString("2026-02-03 04:05"));
        QCOMPARE(after[5], QString("0x10F Ended by signal 15"));
    }

    // The scheduler's switches, like all others, in any letter case: never the
    // editor, never the companion's checks.
    void switchesInAnyLetterCase_data() {
        QTest::addColumn<QString>("word");
        QTest::newRow("list upper") << "-LIST-TASKS";
        QTest::newRow("list mixed") << "-List-Tasks";
        QTest::newRow("service upper") << "-SCHEDULER-SERVICE";
        QTest::newRow("service mixed") << "-Scheduler-Service";
    }

    void switchesInAnyLetterCase() {
        QFETCH(QString, word);
        const QString file = m_dir.filePath("cased.twk");
        WriteTestFile(file, batch({{"Remark", "", "x", "0"}}));
        saveTask("Tarnwick#cased#x", 1, DailyStart, 0, file);
        // Without a companion: a mode that needed one would stop.
        QProcessEnvironment env = m_env;
        // TARNWICK_REGISTRY_DIR points at a folder that is never created, so no companion is
        // found.
        env.insert("TARNWICK_REGISTRY_DIR", m_dir.filePath("no-registry"));
        Service running;
        // For the service words, a service is started first, so the run under test must end with
        // exit code 3 and "already running".
        if (word.contains("SERVICE", Qt::CaseInsensitive)) {
            startService(running, "2026-06-01T12:00:00");
            QTRY_VERIFY_WITH_TIMEOUT(running.readLog().contains("next run"), 10000);
        }
        const TarnwickRun r = RunTarnwick({word}, env, 20000);
        // The running service is stopped only after the switch under test has finished.
        if (running.process.state() != QProcess::NotRunning)
            stopService(running);
        QVERIFY(r.finished);
        if (word.contains("LIST", Qt::CaseInsensitive)) {
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.out.startsWith("Tarnwick#cased#x\t"), qPrintable(r.out + r.err));
        } else {
            QCOMPARE(r.exitCode, 3);
            QVERIFY2(r.err.contains("already running"), qPrintable(r.err));
        }
    }

    // The one run on the real clock: a task due at the next whole minute fires.
    void realClockFires() {
        const QString file = m_dir.filePath("real.twk");
        WriteTestFile(file, batch({{"Remark", "", "real", "0"}}));
        // start is the next whole minute, pushed one minute further when fewer than five seconds
        // remain. For example, at 10:14:57, 10:15:00 is only 3 seconds away, so 10:16 is used.
        QDateTime start = QDateTime::currentDateTime().addSecs(60);
        start.setTime(QTime(start.time().hour(), start.time().minute()));
        if (QDateTime::currentDateTime().secsTo(start) < 5)
            start = start.addSecs(60);
        const QString name = "Tarnwick#real#x";
        // A daily task starting the day before at that time has a run today at start.
        saveTask(name, 1, start.addDays(-1), 0, file);
        Service s;
        startService(s, QString());
        // Waits up to 80 seconds, since the run may be up to about 65 seconds away.
        QTRY_VERIFY_WITH_TIMEOUT(facts(name).MostRecentRunTime().isValid() &&
                                     facts(name).LastResult() != TaskResultRunning,
                                 70000 + 10000);
        stopService(s);
        QCOMPARE(facts(name).LastResult(), 0);
        QCOMPARE(facts(name).MostRecentRunTime().toString("HH:mm"), start.toString("HH:mm"));
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"

// The scheduler service as a user meets it: the real program, headless, with the
// file association registered in the test's own folders. The service's clock is
// moved (never the system's) so that runs fall due within seconds.
#include "TaskFixtures.h"
#include "common/E2E.h"
#include "common/TestSupport.h"
#include "platform/ProcessList.h"
#include "scheduling/TaskStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

void write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A batch file of (command, working dir, parameter, priority, wait) jobs.
QByteArray batch(const QList<QStringList> &jobs) {
    QStringList lines{"Tarnwick 3.0"};
    for (const QStringList &j : jobs)
        lines << j[0] << j.value(1) << j.value(2) << "0" << "" << "" << j.value(4) << j.value(3, "Normal");
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

const QDateTime DailyStart(QDate(2026, 1, 1), QTime(8, 0));
// Two seconds before the 08:00 run of 1 June.
const QString JustBefore = "2026-06-01T07:59:58";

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
    int m_starts = 0;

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

    TScheduledTask facts(const QString &name) {
        TTaskScheduler s;
        s.Activate();
        TScheduledTask t;
        s.FindTask(name, &t);
        return t;
    }

    TScheduledTask saveTask(const QString &name, int kind, const QDateTime &start, int minutes, const QString &file) {
        TTaskScheduler s;
        s.Activate();
        return SaveKindTask(s, name, kind, start, minutes, file);
    }

private slots:
    void initTestCase() {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("DISPLAY");
        m_env.remove("WAYLAND_DISPLAY");
        m_env.remove("QT_QPA_PLATFORM");
        m_env.insert("LANG", "C");
        m_env.insert("LC_ALL", "C");
        m_env.insert("TARNWICK_REGISTRY_DIR",
                     WriteRegistryFolder(m_dir.filePath("registry"), "2.60.71",
                                         qEnvironmentVariable("TW_SOURCE_DIR") + "/examples/companion", false));
        const TarnwickRun r = RunTarnwick({"-register"}, m_env);
        QCOMPARE(r.exitCode, 0);
        SetServiceStarter([this](QString *) {
            ++m_starts;
            return true;
        });
    }

    void init() {
        for (const QString &f : QDir(TaskFolder()).entryList(QDir::Files))
            QFile::remove(TaskFolder() + "/" + f);
    }

    void firedRunRecordsItsResult_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("removeFirst");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("success") << batch({{"Remark", "", "scheduled", "0"}}) << false << "2.60.71" << 0;
        QTest::newRow("failing job") << batch({{"Rename /nonexistent/tw-no-such-file", "", "/nonexistent/x"}})
                                     << false << "2.60.71" << 1;
        QTest::newRow("file removed before its time") << batch({{"Remark", "", "x", "0"}}) << true << "2.60.71" << 2;
        // Tarnwick's own refusal (companion too old) must never read as "File not found".
        QTest::newRow("refused at start-up") << batch({{"Remark", "", "x", "0"}}) << false << "1.0"
                                             << int(TaskResultRefused);
    }

    void firedRunRecordsItsResult() {
        QFETCH(QByteArray, content);
        QFETCH(bool, removeFirst);
        QFETCH(QString, version);
        QFETCH(int, result);
        const QString stem = QString("fired %1").arg(QTest::currentDataTag()).replace(' ', '-');
        const QString file = m_dir.filePath(stem + ".twk");
        write(file, content);
        const QString name = "Tarnwick#" + stem + "#{5D8E0C1A-0000-4000-8000-00000000000" +
                             QString::number(result % 10) + "}";
        saveTask(name, 1, DailyStart, 0, file);
        if (removeFirst)
            QVERIFY(QFile::remove(file));
        QProcessEnvironment extra;
        extra.insert("TARNWICK_REGISTRY_DIR",
                     WriteRegistryFolder(m_dir.filePath("registry-" + version), version,
                                         qEnvironmentVariable("TW_SOURCE_DIR") + "/examples/companion", false));
        Service s;
        startService(s, JustBefore, extra);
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
        QCOMPARE(logs.size(), result <= 1 ? 1 : 0);
    }

    void defaultApplicationNotTarnwick() {
        const QString file = m_dir.filePath("notes.txt");
        write(file, "not a batch");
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
        write(file, batch({{"/bin/sleep", "", "4", "Normal", "X"}}));
        const QString name = "Tarnwick#slow#x";
        saveTask(name, 0, DailyStart, 1, file);
        Service s;
        // One minute of the service's clock per real second.
        startService(s, JustBefore + ",60");
        QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains(name + ": run skipped: the previous run"), 20000);
        QCOMPARE(facts(name).LastResult(), int(TaskResultRunning));
        stopService(s);
        QVERIFY2(s.log.contains(name + ": run started"), qPrintable(s.log));
    }

    // A service killed during a run leaves a record that must not read "running" for ever.
    void killedServiceLeavesNoRunningRecord() {
        const QString file = m_dir.filePath("killed.twk");
        write(file, batch({{"/bin/sleep", "", "2", "Normal", "X"}}));
        const QString name = "Tarnwick#killed#x";
        const TScheduledTask saved = saveTask(name, 1, DailyStart, 0, file);
        Service s;
        startService(s, JustBefore);
        QTRY_COMPARE_WITH_TIMEOUT(facts(name).LastResult(), int(TaskResultRunning), 20000);
        const TTaskRunState running = TTaskStoreAccess::ReadState(saved.FileName());
        s.process.kill(); // SIGKILL to the service's pid
        QVERIFY(s.process.waitForFinished(5000));
        // The run belongs to the user and goes on; once it has ended nothing says it runs.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessStartTime(running.pid) != running.pidStart, 20000);
        QCOMPARE(facts(name).LastResult(), int(TaskResultInterrupted));
        Service again;
        startService(again, "2026-06-01T12:00:00");
        QTRY_VERIFY_WITH_TIMEOUT(TTaskStoreAccess::ReadState(saved.FileName()).pid == 0, 10000);
        QCOMPARE(facts(name).LastResult(), int(TaskResultInterrupted));
        stopService(again);
    }

    void lastTaskDeletedEndsServiceAndOnlyOneRuns() {
        const QString file = m_dir.filePath("idle.twk");
        write(file, batch({{"Remark", "", "x", "0"}}));
        const QString name = "Tarnwick#idle#x";
        saveTask(name, 1, DailyStart, 0, file);
        QVERIFY(QFileInfo::exists(ServiceAutostartPath()));
        Service s;
        startService(s, "2026-06-01T12:00:00");
        QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains("next run 2026-06-02 08:00"), 10000);
        Service second;
        startService(second, QString());
        QVERIFY(second.process.waitForFinished(10000));
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY(second.readLog().contains("already running"));

        TTaskScheduler sch;
        sch.Activate();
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
        server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp"});
        QVERIFY(server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 15000);
        const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();
        const QString file = m_dir.filePath("x.twk");
        write(file, batch({{"Remark", "", "x", "0"}}));
        saveTask("Tarnwick#display#x", 1, DailyStart, 0, file);
        Service s;
        QProcessEnvironment extra;
        extra.insert("DISPLAY", display);
        startService(s, "2026-06-01T12:00:00", extra);
        QTRY_VERIFY_WITH_TIMEOUT(s.readLog().contains("started for display " + display), 10000);
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        const bool ended = s.process.waitForFinished(10000);
        stopService(s);
        QVERIFY2(ended, qPrintable(s.log));
        QVERIFY(s.log.contains("display went away"));
    }

    void listTasks() {
        const QString file = m_dir.filePath("listed.twk");
        write(file, batch({{"Remark", "", "x", "0"}}));
        saveTask("Tarnwick#listed#x", 0, DailyStart, 90, file);
        const TarnwickRun r = RunTarnwick({"-list-tasks"}, m_env);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("Tarnwick#listed#x\t" + file + "\tevery 90 minutes"), qPrintable(r.out));
        QVERIFY(r.out.contains("last run: none"));
        QVERIFY(r.err.isEmpty());
    }

    // The one run on the real clock: a task due at the next whole minute fires.
    void realClockFires() {
        const QString file = m_dir.filePath("real.twk");
        write(file, batch({{"Remark", "", "real", "0"}}));
        QDateTime start = QDateTime::currentDateTime().addSecs(60);
        start.setTime(QTime(start.time().hour(), start.time().minute()));
        if (QDateTime::currentDateTime().secsTo(start) < 5)
            start = start.addSecs(60);
        const QString name = "Tarnwick#real#x";
        saveTask(name, 1, start.addDays(-1), 0, file);
        Service s;
        startService(s, QString());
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

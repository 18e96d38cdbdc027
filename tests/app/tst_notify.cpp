#include "common/E2E.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

// A notification service as a desktop would run one: it records every call.
class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QStringList capabilities;
    QList<Call> calls;
    bool hang = false; // takes the call and never answers

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int) {
        calls.append({appName, icon, summary, body, actions, hints});
        if (hang)
            setDelayedReply(true);
        return uint(calls.size());
    }
    QString GetServerInformation(QString &vendor, QString &version, QString &protocolVersion) {
        vendor = "test";
        version = "1";
        protocolVersion = "1.2";
        return "fake";
    }
};

// A failed run says so in one line on standard error and nothing more: no word
// about a missing bus or service.
bool onlyTheFailureLine(const QString &err) {
    const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.size() == 1 && lines.first().startsWith(QLatin1String("Tarnwick: batch "));
}

class TestNotify : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/notify-XXXXXX"};
    QProcess m_bus;
    QString m_address;
    FakeNotifications m_service;
    QProcessEnvironment m_env;
    QString m_failing, m_passing;

    static QString logDir() { return QDir::homePath() + "/Documents/TarnwickData/LogFiles/"; }
    static QString newestLog(const QString &stem) {
        const QStringList logs =
            QDir(logDir()).entryList({stem + "Log_*.txt"}, QDir::Files, QDir::Time);
        return logs.isEmpty() ? QString() : logDir() + logs.first();
    }
    void setNotifyOption(const QByteArray &value) {
        WriteTestFile(QDir::homePath() + "/Documents/TarnwickData/Tarnwick.ini",
                      value.isEmpty() ? QByteArray()
                                      : "[Options]\r\nNotifyOnFailure=" + value + "\r\n");
    }

    // Runs the program while this process keeps serving the bus.
    TarnwickRun run(const QString &batch, const QProcessEnvironment &env,
                    qint64 *elapsedMs = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        p.start(TarnwickBinary(), {"-execute", batch});
        TarnwickRun r;
        if (!p.waitForStarted(10000))
            return r;
        QDeadlineTimer deadline(60000);
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        r.finished = p.state() == QProcess::NotRunning;
        if (!r.finished) {
            p.kill();
            p.waitForFinished();
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase() {
        const QString dbusDaemon = QStandardPaths::findExecutable("dbus-daemon");
        if (dbusDaemon.isEmpty())
            QSKIP("needs dbus-daemon");
        // A private session bus that activates nothing of the machine's.
        const QString config = m_dir.filePath("session.conf");
        WriteTestFile(
            config,
            QString("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                    "<auth>EXTERNAL</auth><policy context=\"default\">"
                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                    "<allow own=\"*\"/></policy></busconfig>")
                .arg(m_dir.path())
                .toUtf8());
        m_bus.start(dbusDaemon,
                    {"--config-file=" + config, "--print-address", "--nofork", "--nopidfile"});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, "fake-service");
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerService("org.freedesktop.Notifications"));
        QVERIFY(bus.registerObject("/org/freedesktop/Notifications", &m_service,
                                   QDBusConnection::ExportAllSlots));

        m_env = HeadlessEnvironment();
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        m_env.insert(
            "TARNWICK_REGISTRY_DIR",
            WriteRegistryFolder(m_dir.filePath("registry"), "2.60.71", m_dir.filePath("velloran")));
        // Two jobs that fail (nothing to rename) around one that works.
        const QString missing = m_dir.filePath("missing");
        const QByteArray rename = "Rename " + missing.toUtf8() + "\r\n\r\n" + missing.toUtf8() +
                                  "2\r\n0\r\n\r\n\r\n\r\nNormal\r\n";
        const QByteArray remark = "Remark\r\n\r\nhello <&>\r\n0\r\n\r\n\r\n\r\n0\r\n";
        m_failing = m_dir.filePath("night & day.twk");
        WriteTestFile(m_failing, "Tarnwick 3.0\r\n" + rename + remark + rename);
        m_passing = m_dir.filePath("passing.twk");
        WriteTestFile(m_passing, "Tarnwick 3.0\r\n" + remark);
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus("fake-service");
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            if (!m_bus.waitForFinished(5000))
                m_bus.kill();
            m_bus.waitForFinished();
        }
    }

    void init() {
        m_service.calls.clear();
        m_service.hang = false;
        setNotifyOption(QByteArray());
    }

    // The log's path is a link where the service shows links, plain text otherwise;
    // the batch name and what the service reads as markup never break the body.
    void failedRunSendsOne_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("markup");
        QTest::newRow("links") << QStringList{"body", "body-hyperlinks", "body-markup"} << true
                               << true;
        QTest::newRow("markup, no links") << QStringList{"body", "body-markup"} << false << true;
        QTest::newRow("plain text") << QStringList{"body"} << false << false;
    }
    void failedRunSendsOne() {
        QFETCH(QStringList, capabilities);
        QFETCH(bool, link);
        QFETCH(bool, markup);
        m_service.capabilities = capabilities;
        const TarnwickRun r = run(m_failing, m_env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(m_service.calls.size(), 1);
        const FakeNotifications::Call call = m_service.calls.first();
        QCOMPARE(call.appName, QString("Tarnwick"));
        QCOMPARE(call.icon, QString("tarnwick"));
        QCOMPARE(call.summary, QString("Batch \"night & day\" failed"));
        QVERIFY(call.actions.isEmpty());
        const QString log = newestLog("night & day");
        QVERIFY(!log.isEmpty());
        QString shown = markup ? log.toHtmlEscaped() : log;
        if (link)
            shown = "<a href=\"" +
                    QUrl::fromLocalFile(log).toString(QUrl::FullyEncoded).toHtmlEscaped() + "\">" +
                    shown + "</a>";
        QCOMPARE(call.body, "2 jobs failed.\nLog: " + shown);
    }

    void noNotification_data() {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<int>("status");
        QTest::newRow("every job succeeded") << false << QByteArray() << 0;
        QTest::newRow("turned off") << true << QByteArray("0") << 1;
        QTest::newRow("turned on, succeeded") << false << QByteArray("1") << 0;
    }
    void noNotification() {
        QFETCH(bool, failing);
        QFETCH(QByteArray, option);
        QFETCH(int, status);
        m_service.capabilities = {"body"};
        setNotifyOption(option);
        const TarnwickRun r = run(failing ? m_failing : m_passing, m_env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, status);
        QCOMPARE(m_service.calls.size(), 0);
    }

    // Without a bus the run is what it was, and no slower than with one. The
    // fastest of a few runs each: a real delay (starting a bus, waiting for an
    // answer: the notification's wait is a second) would be in every run, while
    // the machine's load is not. The margin is half that wait, as a loaded machine
    // (tests run side by side) makes single runs tens of milliseconds apart.
    void missingBusChangesNothing() {
        m_service.capabilities = {"body"};
        QProcessEnvironment noBus = m_env;
        noBus.remove("DBUS_SESSION_BUS_ADDRESS"); // the runtime folder holds no bus either
        QList<qint64> with, without;
        for (int i = 0; i < 5; ++i) {
            qint64 ms = 0;
            const TarnwickRun a = run(m_failing, noBus, &ms);
            QVERIFY(a.finished);
            QCOMPARE(a.exitCode, 1);
            QVERIFY2(onlyTheFailureLine(a.err), qPrintable(a.err));
            without << ms;
            const TarnwickRun b = run(m_failing, m_env, &ms);
            QVERIFY(b.finished);
            with << ms;
        }
        QCOMPARE(m_service.calls.size(), 5);
        const qint64 fastestWith = *std::min_element(with.begin(), with.end());
        const qint64 fastestWithout = *std::min_element(without.begin(), without.end());
        qInfo("fastest run: %lld ms with a bus, %lld ms without", fastestWith, fastestWithout);
        QVERIFY2(fastestWithout <= fastestWith + 500,
                 "a run without a bus took longer than one with it");
    }

    // A service that never answers holds the run up for one short wait at most.
    void hungServiceHoldsNothingUp() {
        m_service.capabilities = {"body"};
        qint64 usual = 0, hung = 0;
        QVERIFY(run(m_failing, m_env, &usual).finished);
        m_service.hang = true;
        const TarnwickRun r = run(m_failing, m_env, &hung);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(m_service.calls.size(), 2);
        qInfo("run: %lld ms with an answering service, %lld ms with a silent one", usual, hung);
        QVERIFY2(hung < usual + 2500, qPrintable(QString::number(hung)));
    }

    // A bus without any notification service: the run ends as usual, at once.
    void busWithoutServiceChangesNothing() {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, "fake-service");
        QVERIFY(bus.unregisterService("org.freedesktop.Notifications"));
        qint64 ms = 0;
        const TarnwickRun r = run(m_failing, m_env, &ms);
        QVERIFY(bus.registerService("org.freedesktop.Notifications"));
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(onlyTheFailureLine(r.err), qPrintable(r.err));
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
    }
};

QTEST_GUILESS_MAIN(TestNotify)
#include "tst_notify.moc"

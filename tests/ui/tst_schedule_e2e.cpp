// A batch scheduled through the dialog really runs: the real program's scheduler
// service fires it on the real clock, the run writes its log, and the dialog then
// shows the run and its result.
#include "commands/ScheduleState.h"
#include "common/E2E.h"
#include "common/TestSupport.h"
#include "model/Batch.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "scheduling/TaskScheduler.h"
#include "scheduling/TaskStore.h"
#include "settings/Config.h"
#include "ui/dialogs/SchedulerFormUnit.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <csignal>

// A member so cleanup can stop the service even when a failing check returns from the test early.
class TestScheduleEndToEnd : public QObject {
    Q_OBJECT
    QProcess m_service;
    // Standard error gathered at each stop of the service; it is appended to the final failure
    // message so a failed run shows what the service printed.
    QString m_serviceLog;

    // Sends SIGTERM first with five seconds to end, then kills; the second wait lets the kill
    // finish.
    void stopService() {
        if (m_service.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_service.processId()), SIGTERM);
            if (!m_service.waitForFinished(5000))
                m_service.kill();
            m_service.waitForFinished(5000);
        }
        m_serviceLog += QString::fromLocal8Bit(m_service.readAllStandardError());
    }

private slots:
    // Runs after each test function, pass or fail, so the service never outlives the test and the
    // starter capturing this object, and the service program, are cleared.
    void cleanup() {
        stopService();
        SetServiceStarter(nullptr);
        SetServiceProgram(QString());
    }

    void scheduledEveryMinuteFiresAndReportsSuccess() {
        const QString dir = TestTempDir() + QStringLiteral("/e2e");
        QVERIFY(QDir().mkpath(dir));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The real program on the session's display when there is one, else headless.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The program and the service both read this registry folder through env.
        env.insert(QStringLiteral("TARNWICK_REGISTRY_DIR"),
                   WriteRegistryFolder(dir + QStringLiteral("/registry"), QStringLiteral("2.60.71"),
                                       qEnvironmentVariable("TW_SOURCE_DIR") +
                                           QStringLiteral("/examples/companion"),
                                       false));
        // Registering tells its outcome in a box; without a display it only writes it.
        QProcessEnvironment headless = env;
        headless.remove(QStringLiteral("DISPLAY"));
        headless.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Registering must exit with code 0 within 20 seconds before anything is scheduled; only
        // this run uses the headless copy, while the service later gets env.
        QCOMPARE(RunTarnwick({QStringLiteral("-register")}, headless, 20000).exitCode, 0);

        SetServiceProgram(TarnwickBinary());
        // Starts the real binary once and reports success while it runs; if it fails to start
        // within ten seconds, why gets Qt's error text.
        SetServiceStarter([&](QString *why) {
            if (m_service.state() != QProcess::NotRunning)
                return true;
            m_service.setProcessEnvironment(env);
            m_service.start(TarnwickBinary(), {QStringLiteral("-scheduler-service")});
            if (!m_service.waitForStarted(10000)) {
                if (why)
                    *why = m_service.errorString();
                return false;
            }
            return true;
        });

        ResetGlobals();
        Config = TConfig();
        // The job's only effect; finding this folder afterwards proves the batch really ran.
        const QString made = dir + QStringLiteral("/made by the run");
        TBatch batch;
        TBatchJob job;
        job.Command = TJobCommand::MakeDir;
        job.FileName = made;
        job.Priority = QStringLiteral("Normal");
        batch.setJobs({job});
        batch.setFileName(dir + QStringLiteral("/Every Minute.twk"));
        QVERIFY(SaveBatchFile(batch));

        TTaskScheduler scheduler;
        scheduler.Activate();
        MessageRecorder boxes;
        {
            TSchedulerForm form(batch, scheduler);
            form.show();
            form.combo_schedule()->setCurrentIndex(KindEveryMinutes);
            form.spin_minutes()->setValue(1);
            boxes.setNextAnswer(MsgAnswer::Yes);
            form.button_okClick();
            // Yes answers the save question; a dialog still open means scheduling failed, and the
            // recorded box texts become the failure message.
            QVERIFY2(!form.isVisible(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
        }
        // The dialog's OK started the service through the starter above; without it running
        // nothing would fire.
        QVERIFY(m_service.state() == QProcess::Running);
        const QString name = batch.taskName();

        const QString logDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                               QStringLiteral("/TarnwickData/LogFiles");
        // Done once the store shows a run time and a result other than running; 70 seconds covers
        // up to a minute until an every-minute trigger fires, plus start-up.
        const auto ranAndEnded = [&] {
            TScheduledTask task;
            return scheduler.FindTask(name, &task) && task.MostRecentRunTime().isValid() &&
                   task.LastResult() != TaskResultRunning;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ranAndEnded(), 70000);
        // Sorted by modification time newest first, so the first entry is taken as this run's log.
        const QStringList logs = QDir(logDir).entryList(QDir::Files, QDir::Time);
        QVERIFY(!logs.isEmpty());
        QFile log(logDir + QLatin1Char('/') + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logText = log.readAll();
        // When the folder is missing, the log's text is the failure message.
        QVERIFY2(QFileInfo(made).isDir(), logText.constData());

        TSchedulerForm again(batch, scheduler);
        again.show();
        // A second dialog reads the finished task back; its status box holds three lines: next
        // run, previous run date and previous result.
        const QStringList status = again.memo_status()->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(status.size(), 3);
        QVERIFY2(!status[1].contains(QStringLiteral("Task has not yet run")),
                 qPrintable(status[1]));
        QVERIFY2(status[2] ==
                     QStringLiteral("Previous Run Result: The operation completed successfully"),
                 qPrintable(status[2] + QLatin1Char('\n') + QString::fromUtf8(logText) +
                            m_serviceLog +
                            QString::fromLocal8Bit(m_service.readAllStandardError())));
        QCOMPARE(again.button_ok()->text(), QStringLiteral("&Modify Schedule"));
        again.reject();
        stopService();
    }
};

QTEST_MAIN(TestScheduleEndToEnd)
#include "tst_schedule_e2e.moc"

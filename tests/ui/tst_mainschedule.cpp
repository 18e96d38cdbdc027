/*
 * Tests the main window's scheduling command, its on/off indicator, and whether a batch's
 * scheduled task survives loading, Save As, New and Open, using the task store the scheduler keeps
 * under the test's home. Each test starts from init, which resets the globals and configuration,
 * makes an empty per-test folder and deletes every stored task. The tests write small batch files
 * with writeBatch and drive the modal scheduler dialog through scheduleThroughCommand, which
 * queues its work before the command opens the dialog. For the whole run the service starter is
 * replaced by a callback that returns true, and it is cleared at the end.
 */
#include "commands/ScheduleState.h"
#include "common/TestSupport.h"
#include "execution/WorkObjects.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "scheduling/TaskScheduler.h"
#include "settings/Config.h"
#include "settings/RegistryUnit.h"
#include "ui/dialogs/SchedulerFormUnit.h"
#include "ui/mainwindow/MainFormUnit.h"
#include "ui/widgets/OnOffSwitch.h"
#include "ui/widgets/ScheduleLight.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The editor's side of scheduling: the command, the indicator and the schedule's
// lifecycle with loading and saving, against the real task store of the test's home.
class TestMainSchedule : public QObject {
    Q_OBJECT

    QString m_dir;

    // Writes a minimal batch file in the test's folder and returns its full path. If the file
    // cannot be opened for writing, it returns an empty string instead.
    QString writeBatch(const QString &name, const QString &header) {
        const QString path = m_dir + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        // The header becomes the file's first line. The lifecycle test later reads that line back
        // to see whether a task name has replaced the header.
        f.write(header.toUtf8() + "\r\nREMARK\r\n\r\nnote\r\n\r\n\r\n\r\n\r\n0\r\n");
        return path;
    }

    // Runs the command; `act` works on the dialog once it is shown, then presses OK.
    void scheduleThroughCommand(TTarnwickF &w, const std::function<void(TSchedulerForm *)> &act) {
        // seen proves the queued lambda really ran. If the command returned without showing a
        // modal dialog, the check after the command fails.
        bool seen = false;
        // A zero-delay single shot runs once an event loop turns, so it runs while the command is
        // showing its modal dialog and finds that dialog as the active modal widget.
        QTimer::singleShot(0, this, [&] {
            auto *form = qobject_cast<TSchedulerForm *>(QApplication::activeModalWidget());
            QVERIFY(form);
            seen = true;
            act(form);
            // OK is pressed only when act has not already closed the dialog, so the dialog is
            // finished once.
            if (form->isVisible())
                form->button_ok()->click();
        });
        w.settings_schedulerClick();
        QVERIFY(seen);
    }

private slots:
    void initTestCase() {
        // The replacement starter returns true on every call, so starting the task service is
        // reported as successful throughout the run.
        SetServiceStarter([](QString *) { return true; });
    }
    void cleanupTestCase() { SetServiceStarter(nullptr); }

    void init() {
        // Globals and the configuration are reset before each test, so a schedule or last-used
        // kind set by an earlier test is not carried over.
        ResetGlobals();
        Config = TConfig();
        QVERIFY(data_GetMem());
        // Each test function gets its own folder under the temporary directory, removed and made
        // again, so files from an earlier run are not found.
        m_dir =
            TestTempDir() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction());
        QDir(m_dir).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir));
        // Every task already in the store is deleted, so the checks for an empty store or exactly
        // one task count only what this test created.
        for (const TScheduledTask &t : TTarnwickF::TaskScheduler().Tasks())
            TTarnwickF::TaskScheduler().DeleteTask(t.Name());
    }
    void cleanup() { data_FreeMem(); }

    // An untitled batch is refused with a message before any scheduler dialog is created, and no
    // task reaches the store.
    void unsavedBatchIsNotScheduled() {
        MessageRecorder boxes;
        TTarnwickF w;
        w.show();
        w.settings_schedulerClick();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Batch file must be saved before scheduling!")});
        QVERIFY(!w.SchedulerForm);
        QVERIFY(TTarnwickF::TaskScheduler().Tasks().isEmpty());
    }

    void schedulingLightsTheIndicator() {
        MessageRecorder boxes;
        TTarnwickF w;
        w.show();
        QVERIFY(!w.led_onoff->isOn());
        QCOMPARE(w.label_Scheduled->text(), QStringLiteral("Not Scheduled"));
        // Scheduling needs a batch with a saved file name. LoadBatchFile returns 0 when the file
        // loads.
        const QString path = writeBatch(QStringLiteral("Lit.twk"), QStringLiteral("Tarnwick 3.0"));
        w.batch()->setFileName(path);
        QCOMPARE(LoadBatchFile(*w.batch()), 0);

        // The next message box the command shows is answered Yes.
        boxes.setNextAnswer(MsgAnswer::Yes);
        scheduleThroughCommand(
            w, [](TSchedulerForm *form) { form->combo_schedule()->setCurrentIndex(KindWeekly); });
        QVERIFY(!w.SchedulerForm->isVisible());
        QVERIFY(Config.Scheduled);
        QVERIFY(w.led_onoff->isOn());
        QCOMPARE(w.label_Scheduled->text(), QStringLiteral("  Scheduled"));
        const QString name = w.batch()->taskName();
        // The task name starts with a fixed prefix and the file's base name, followed by a part in
        // braces.
        QVERIFY(name.startsWith(QStringLiteral("Tarnwick#Lit#{")));
        QCOMPARE(Config.ScheduleKindLastUsed, int(KindWeekly));

        // The same dialog comes back, and reloading the file finds the task again.
        TSchedulerForm *first = w.SchedulerForm;
        // Clearing the schedule fields puts the light out. The light coming back on after the
        // reload then shows that the load found the task through the name written in the file.
        ResetScheduleFields(Config, *w.batch());
        w.ShowScheduleIndicator();
        QVERIFY(!w.led_onoff->isOn());
        QCOMPARE(LoadBatchFile(*w.batch()), 0);
        QCOMPARE(w.batch()->taskName(), name);
        QVERIFY(w.led_onoff->isOn());
        QCOMPARE(Config.ScheduleKind, int(KindWeekly));

        // Switched off through the command: the light goes out.
        scheduleThroughCommand(w, [](TSchedulerForm *form) {
            // Clicking the slider switches the schedule off. The command reuses the same form
            // object, and the task is removed from the store.
            QTest::mouseClick(form->slider_onoff(), Qt::LeftButton);
        });
        QCOMPARE(w.SchedulerForm, first);
        QVERIFY(!w.led_onoff->isOn());
        QCOMPARE(w.label_Scheduled->text(), QStringLiteral("Not Scheduled"));
        QVERIFY(TTarnwickF::TaskScheduler().Tasks().isEmpty());
    }

    // keeps says whether the batch still owns its task after the action. Only Save As to the very
    // same path keeps it; a path that differs only in letter case counts as another file.
    void lifecycleWithFiles_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("save as under the same path") << "same" << true;
        QTest::newRow("save as under another path") << "other" << false;
        QTest::newRow("save as in other letter case") << "case" << false;
        QTest::newRow("new batch") << "new" << false;
        QTest::newRow("file without a task opened") << "open" << false;
    }
    void lifecycleWithFiles() {
        QFETCH(QString, action);
        QFETCH(bool, keeps);
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        TTarnwickF w;
        w.show();
        const QString path = writeBatch(QStringLiteral("Life.twk"), QStringLiteral("Tarnwick 3.0"));
        w.batch()->setFileName(path);
        QCOMPARE(LoadBatchFile(*w.batch()), 0);
        boxes.setNextAnswer(MsgAnswer::Yes);
        scheduleThroughCommand(w, [](TSchedulerForm *) {});
        QVERIFY(w.led_onoff->isOn());
        const QString name = w.batch()->taskName();
        // A distinct last-used kind lets the test check that a dropped schedule falls back to it.
        Config.ScheduleKindLastUsed = 3;

        QString target;
        if (action == QLatin1String("new")) {
            w.file_newClick();
        } else if (action == QLatin1String("open")) {
            dialogs.setNextFileName(
                writeBatch(QStringLiteral("Plain.twk"), QStringLiteral("Tarnwick 3.0")));
            w.file_openClick();
        } else {
            target = path;
            if (action == QLatin1String("other"))
                target = m_dir + QStringLiteral("/Copy.twk");
            if (action == QLatin1String("case"))
                target = m_dir + QStringLiteral("/LIFE.twk");
            dialogs.setNextFileName(target);
            w.file_saveasClick();
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The saved file's first line holds the task name when the schedule is kept, and the
            // plain header otherwise.
            QCOMPARE(QString::fromUtf8(f.readLine()).trimmed(),
                     keeps ? name : QStringLiteral("Tarnwick 3.0"));
        }
        QCOMPARE(w.batch()->taskName(), keeps ? name : QString());
        QCOMPARE(Config.Scheduled, keeps);
        QCOMPARE(w.led_onoff->isOn(), keeps);
        // When the schedule is dropped, the kind falls back to the last-used value (3 here) and
        // the last result becomes -1.
        if (!keeps) {
            QCOMPARE(Config.ScheduleKind, 3);
            QCOMPARE(Config.ScheduleLastResult, -1);
        }
        // The file saved before keeps its task in every case.
        QCOMPARE(TTarnwickF::TaskScheduler().Tasks().size(), 1);
    }

    // An unavailable task store while the window is shown must raise the not-running message and
    // still let the window load its recent files.
    void failedActivationLetsTheWindowFinishShowing() {
        MessageRecorder boxes;
        // Settings point to a per-test folder that lists one recent file. The final check
        // therefore shows the window read its settings even after activation failed.
        SettingsDir = m_dir + QStringLiteral("/settings/");
        QVERIFY(QDir().mkpath(SettingsDir));
        const QString recent =
            writeBatch(QStringLiteral("Recent.twk"), QStringLiteral("Tarnwick 3.0"));
        QFile ini(SettingsDir + SettingsFileName);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Recent Files]\r\n0=%1\r\n").arg(recent).toUtf8());
        ini.close();
        Reg_init();
        // The store's folder cannot be made: its parent is a file.
        const QString storeParent = QFileInfo(TTarnwickF::TaskScheduler().Folder()).absolutePath();
        QVERIFY(QDir(storeParent).removeRecursively());
        QFile blocker(storeParent);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        TTarnwickF w;
        w.show();
        // The blocking file is removed once the window is shown, so the store's parent path is
        // free again.
        QFile::remove(storeParent);
        Reg_Close();
        QVERIFY(boxes.texts().contains(TaskServiceNotRunningText));
        QCOMPARE(w.RecentFiles(), QStringList{recent});
    }
};

QTEST_MAIN(TestMainSchedule)
#include "tst_mainschedule.moc"

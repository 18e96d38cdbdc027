/*
 * Drives the scheduler dialog against a real task store kept in each test's own folder, and checks
 * the pure schedule rules beside it: splitting and building task names, new tokens, status lines,
 * resetting the fields and the default start. init gives every test fresh globals, an emptied
 * folder, an activated scheduler and a batch with reset schedule fields; cleanup drops the
 * injected clock, then the batch, then the scheduler. Helpers save a one-job batch, open the form
 * with its default-application hook answering from m_defaultApp, and schedule daily, while a
 * MessageRecorder supplies the answers queued with setNextAnswer and records the questions and
 * texts. The service starter only counts calls, except where a test swaps it.
 */
#include "commands/ScheduleState.h"
#include "common/TestSupport.h"
#include "formats/TextFile.h"
#include "model/Batch.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "platform/Clock.h"
#include "platform/UserAccount.h"
#include "scheduling/TaskScheduler.h"
#include "settings/Config.h"
#include "settings/FileAssociation.h"
#include "ui/dialogs/SchedulerFormUnit.h"
#include "ui/widgets/OnOffSwitch.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Clock handed to SetDateTimeSource; it returns whatever g_now holds, so a test sets g_now before
// the dialog reads the time.
QDateTime g_now;
QDateTime fixedNow() {
    return g_now;
}

// The trimmed first line, or empty when the file cannot be opened; a saved batch starts with its
// header line and, once scheduled, with its task name instead, as the tests compare.
QString firstLine(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

// Braces around upper-case hex groups of 8, 4, 4, 4 and 12 digits joined by hyphens, 38 characters
// in all; the anchors reject lower case or extra text.
const QRegularExpression TokenPattern(
    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

} // namespace

// Each test gets its own emptied folder named after the function and data tag, so no task or file
// from another test is seen.
class TestSchedulerForm : public QObject {
    Q_OBJECT

    QString m_dir;
    // The form keeps references to both (see openForm), so they are rebuilt in init and reset in
    // cleanup, after each test's local forms are gone.
    std::unique_ptr<TTaskScheduler> m_scheduler;
    std::unique_ptr<TBatch> m_batch;
    // Raised by the starter set in initTestCase; the first scheduling checks it grew.
    int m_serviceStarts = 0;

    // A saved batch of one job in the test's folder, not yet scheduled.
    QString saveBatch(const QString &name) {
        const QString path = m_dir + QLatin1Char('/') + name;
        TBatchJob job;
        job.Command = TJobCommand::Remark;
        job.Parameter = QStringLiteral("nightly");
        m_batch->setJobs({job});
        m_batch->setFileName(path);
        // Clearing the task name makes the batch look never scheduled; an empty return tells
        // callers the save failed.
        m_batch->setTaskName(QString());
        if (!SaveBatchFile(*m_batch))
            return QString();
        return path;
    }

    // The .twk type's default application as the dialog sees it.
    QString m_defaultApp = TarnwickDesktopFile;

    std::unique_ptr<TSchedulerForm> openForm() {
        auto form = std::make_unique<TSchedulerForm>(*m_batch, *m_scheduler);
        // Replaces the lookup of the type's default application, so each test chooses what the
        // dialog sees; tests read isVisible to learn whether OK closed it, hence show().
        form->hooks.defaultApplication = [this](const QString &) { return m_defaultApp; };
        form->show();
        return form;
    }

    bool findTask(const QString &name, TScheduledTask *task = nullptr) {
        TScheduledTask local;
        // Loads into the caller's task when one is given, else into a local one; LoadTask is
        // called only after the name was found.
        TScheduledTask *t = task ? task : &local;
        if (!m_scheduler->FindTask(name, t))
            return false;
        m_scheduler->LoadTask(*t);
        return true;
    }

    // Names of all tasks in the store, for comparing the whole store at once.
    QStringList taskNames() {
        QStringList names;
        for (const TScheduledTask &t : m_scheduler->Tasks())
            names << t.Name();
        return names;
    }

    // Schedules the open batch through the dialog with Yes to the save question.
    QString scheduleDaily(MessageRecorder &boxes, const QString &tag = QString()) {
        auto form = openForm();
        // A null tag leaves the field as the dialog filled it; an empty, non-null one clears it.
        if (!tag.isNull())
            form->edit_tag()->setText(tag);
        form->combo_schedule()->setCurrentIndex(KindDaily);
        boxes.setNextAnswer(MsgAnswer::Yes);
        form->button_okClick();
        // A dialog still open means scheduling failed, so the result is empty rather than the
        // batch's name.
        return form->isVisible() ? QString() : m_batch->taskName();
    }

private slots:
    void initTestCase() {
        // Pretends the service is always up and counts calls, so no real service starts in these
        // tests.
        SetServiceStarter([this](QString *) {
            ++m_serviceStarts;
            return true;
        });
    }
    // The starter captures this object, so it is cleared before the object goes.
    void cleanupTestCase() { SetServiceStarter(nullptr); }

    void init() {
        ResetGlobals();
        Config = TConfig();
        // Spaces in the data tag become underscores, e.g. function statusLines with tag "never
        // run" gives .../statusLinesnever_run.
        m_dir = TestTempDir() + QStringLiteral("/") +
                QString::fromLatin1(QTest::currentTestFunction()) +
                QString::fromLatin1(QTest::currentDataTag())
                    .replace(QLatin1Char(' '), QLatin1Char('_'));
        // Removed first so leftovers from an earlier run of the same test are gone.
        QDir(m_dir).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir));
        m_scheduler = std::make_unique<TTaskScheduler>(m_dir + QStringLiteral("/tasks"));
        m_scheduler->Activate();
        m_batch = std::make_unique<TBatch>();
        // Config and batch start as for a batch never scheduled.
        ResetScheduleFields(Config, *m_batch);
        // A test may change it; each test starts from the program's own desktop file.
        m_defaultApp = TarnwickDesktopFile;
    }
    void cleanup() {
        // Restores the real clock for the next test; the batch goes before the scheduler.
        SetDateTimeSource(nullptr);
        m_batch.reset();
        m_scheduler.reset();
    }

    // ---- pure rules ----

    void taskNameSplitsAtFirstHash_data() {
        // The name splits after a prefix and its hash: the tag runs to the next hash and the token
        // is the rest, so a#b#c after the prefix gives tag a and token b#c. Without a second hash,
        // or when shorter than the prefix, both come out empty; the "prefix not compared" row
        // shows other text of the same length still splits.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("token");
        QTest::newRow("own name") << "Tarnwick#Nightly Run#{A}"
                                  << "Nightly Run"
                                  << "{A}";
        QTest::newRow("prefix not compared") << "Xxxxxxxx#Tag#Tok"
                                             << "Tag"
                                             << "Tok";
        QTest::newRow("hash in token") << "Tarnwick#a#b#c"
                                       << "a"
                                       << "b#c";
        QTest::newRow("no second hash") << "Tarnwick#alone"
                                        << ""
                                        << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("shorter than prefix") << "Tarn#x"
                                             << ""
                                             << "";
    }
    void taskNameSplitsAtFirstHash() {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(QString, token);
        // Stale values prove both fields are overwritten even when the split yields empty.
        Config.ScheduleTag = QStringLiteral("stale");
        Config.ScheduleToken = QStringLiteral("stale");
        SplitTaskName(Config, name);
        QCOMPARE(Config.ScheduleTag, tag);
        QCOMPARE(Config.ScheduleToken, token);
        // A round trip only where TaskNameFromTag can rebuild the name, so the row with another
        // prefix is skipped.
        if (!tag.isEmpty() && !name.startsWith(QLatin1String("Xxx")))
            QCOMPARE(TaskNameFromTag(tag, token), name);
    }

    void tokenIsAnUpperCaseGuid() {
        const QString a = NewScheduleToken(), b = NewScheduleToken();
        QVERIFY2(TokenPattern.match(a).hasMatch(), qPrintable(a));
        QCOMPARE(a.size(), 38);
        QVERIFY(a != b);
    }

    void statusLines_data() {
        QTest::addColumn<double>("nextRun");
        QTest::addColumn<double>("lastRun");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("nextText");
        QTest::addColumn<QString>("lastText");
        QTest::addColumn<QString>("resultText");
        const QDateTime run(QDate(2026, 3, 4), QTime(6, 30));
        // Run times are days held in doubles, built with DaysFromDateTime; the expected text uses
        // the system locale's short format, so it follows the machine's locale.
        const QString runText = QLocale().toString(run, QLocale::ShortFormat);
        const double runDays = DaysFromDateTime(run);
        // Next runs of 0 and 1.0 both read "none yet", and the row named for 1 January 2000 shows
        // a last run on that day reads as never run.
        QTest::newRow("never run") << 0.0 << 0.0 << 0 << "none yet"
                                   << "Task has not yet run"
                                   << "none";
        QTest::newRow("next run of 1.0 is none") << 1.0 << 0.0 << 0 << "none yet"
                                                 << "Task has not yet run"
                                                 << "none";
        QTest::newRow("last run on 1 January 2000")
            << runDays << 36526.0 << 0 << runText << "Task has not yet run"
            << "none";
        QTest::newRow("success") << 0.0 << runDays << 0 << "none yet" << runText
                                 << "The operation completed successfully";
        QTest::newRow("file not found")
            << 0.0 << runDays << 2 << "none yet" << runText << "File not found";
        QTest::newRow("running") << 0.0 << runDays << 0x41301 << "none yet" << runText
                                 << "Task is currently running";
        // Known result codes get words; others print as 0x and upper-case hex of the 32-bit
        // pattern, so -1 gives 0xFFFFFFFF and int(0x80070002), negative as an int, prints
        // unsigned.
        QTest::newRow("failed job") << 0.0 << runDays << 1 << "none yet" << runText << "0x1";
        QTest::newRow("hex upper case")
            << 0.0 << runDays << 0x2AB << "none yet" << runText << "0x2AB";
        QTest::newRow("negative code in 32 bits")
            << 0.0 << runDays << int(0x80070002) << "none yet" << runText << "0x80070002";
        QTest::newRow("minus one") << 0.0 << runDays << -1 << "none yet" << runText << "0xFFFFFFFF";
    }
    void statusLines() {
        QFETCH(double, nextRun);
        QFETCH(double, lastRun);
        QFETCH(int, result);
        QFETCH(QString, nextText);
        QFETCH(QString, lastText);
        QFETCH(QString, resultText);
        Config.ScheduleNextRun = nextRun;
        Config.ScheduleLastRun = lastRun;
        Config.ScheduleLastResult = result;
        // The three lines come in fixed order: next run, previous run date, previous result.
        QCOMPARE(ScheduleStatusLines(Config),
                 QStringList({QStringLiteral("Next Scheduled Run Date: ") + nextText,
                              QStringLiteral("Previous Run Date: ") + lastText,
                              QStringLiteral("Previous Run Result: ") + resultText}));
    }

    void clearingForgetsTheWholeSchedule() {
        // Every field gets a non-default value so each check proves a reset rather than a
        // leftover.
        Config.ScheduleKindLastUsed = 3;
        Config.ScheduleMinutesLastUsed = 15;
        Config.Scheduled = true;
        Config.ScheduleKind = 0;
        Config.ScheduleMinutes = 90;
        Config.ScheduleStartDate = 40000;
        Config.ScheduleStartTime = 40000.25;
        Config.ScheduleNextRun = Config.ScheduleLastRun = 40001;
        Config.ScheduleLastResult = 0;
        Config.ScheduleDescription = QStringLiteral("d");
        Config.ScheduleOnlyLoggedOn = false;
        Config.ScheduleUser = QStringLiteral("someone");
        Config.ScheduleTag = QStringLiteral("tag");
        Config.ScheduleToken = QStringLiteral("{T}");
        Config.SchedulePassword = QStringLiteral("p");
        m_batch->setTaskName(QStringLiteral("Tarnwick#tag#{T}"));
        // Kind and minutes fall back to the last-used values (3 and 15), not to the 0 and 90 set
        // above; dates and run times go to zero, the result to -1 and the user to the current
        // account.
        ResetScheduleFields(Config, *m_batch);
        QVERIFY(m_batch->taskName().isEmpty());
        QVERIFY(!Config.Scheduled);
        QCOMPARE(Config.ScheduleKind, 3);
        QCOMPARE(Config.ScheduleMinutes, 15);
        QCOMPARE(Config.ScheduleStartDate, 0.0);
        QCOMPARE(Config.ScheduleStartTime, 0.0);
        QCOMPARE(Config.ScheduleNextRun, 0.0);
        QCOMPARE(Config.ScheduleLastRun, 0.0);
        QCOMPARE(Config.ScheduleLastResult, -1);
        QVERIFY(Config.ScheduleDescription.isEmpty());
        QVERIFY(Config.ScheduleOnlyLoggedOn);
        QCOMPARE(Config.ScheduleUser, CurrentUserName());
        QVERIFY(!Config.ScheduleUser.isEmpty());
        // Kept: the last-used values, the name's parts and the password typed this session.
        QCOMPARE(Config.ScheduleKindLastUsed, 3);
        QCOMPARE(Config.ScheduleTag, QStringLiteral("tag"));
        QCOMPARE(Config.ScheduleToken, QStringLiteral("{T}"));
        QCOMPARE(Config.SchedulePassword, QStringLiteral("p"));
    }

    void defaultStartLiesFiveMinutesBack_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        // Start is now minus five minutes with seconds dropped: 9:41:30 gives 9:36, 0:02 gives
        // 23:57 the day before, and 0:04:59 on New Year's Day gives 23:59 on 31 December.
        QTest::newRow("morning") << QDateTime(QDate(2026, 5, 6), QTime(9, 41, 30))
                                 << QDate(2026, 5, 6) << QTime(9, 36);
        QTest::newRow("00:02 is yesterday")
            << QDateTime(QDate(2026, 5, 6), QTime(0, 2)) << QDate(2026, 5, 5) << QTime(23, 57);
        QTest::newRow("new year") << QDateTime(QDate(2027, 1, 1), QTime(0, 4, 59))
                                  << QDate(2026, 12, 31) << QTime(23, 59);
    }
    void defaultStartLiesFiveMinutesBack() {
        QFETCH(QDateTime, now);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        // Through the dialog, with the clock injected, for a batch never scheduled.
        QVERIFY(!saveBatch(QStringLiteral("Clock.twk")).isEmpty());
        g_now = now;
        // Set before openForm, since the dialog takes its default start when it opens.
        SetDateTimeSource(fixedNow);
        auto form = openForm();
        QCOMPARE(form->startdate()->date(), date);
        QCOMPARE(form->starttime()->time(), time);
        // The caption for a batch that has no schedule yet.
        QCOMPARE(form->button_ok()->text(), QStringLiteral("Create &Schedule"));
    }

    // ---- the dialog against the store ----

    void firstSchedulingNamesTheTaskInTheFile() {
        MessageRecorder boxes;
        const QString path = saveBatch(QStringLiteral("Nightly Run.twk"));
        QCOMPARE(firstLine(path), QStringLiteral("Tarnwick 3.0"));
        auto form = openForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Velloran Tarnwick Scheduler"));
        QCOMPARE(form->edit_tag()->text(), QStringLiteral("Nightly Run"));
        // Opening the dialog already makes the token in Config, and the tag defaults to the file's
        // base name without its extension.
        QVERIFY(TokenPattern.match(Config.ScheduleToken).hasMatch());
        const QString name = QStringLiteral("Tarnwick#Nightly Run#") + Config.ScheduleToken;
        QCOMPARE(form->edit_tstoken()->text(), name);
        // The full name only previews what will be stored; the user cannot edit it.
        QVERIFY(!form->edit_tstoken()->isEnabled());
        QVERIFY(form->slider_onoff()->isChecked());
        QVERIFY(!form->checkbox_onlyloggedon()->isVisible());
        QVERIFY(form->checkbox_onlyloggedon()->isChecked());
        QVERIFY(!form->group_credentials()->isVisible());

        form->combo_schedule()->setCurrentIndex(KindDaily);
        form->starttime()->setTime(QTime(6, 30));
        boxes.setNextAnswer(MsgAnswer::Yes);
        form->button_okClick();
        // Only the save question comes: m_defaultApp still names the program's own desktop file,
        // so no association question is asked.
        QCOMPARE(boxes.questions, QStringList{TSchedulerForm::SaveQuestion});
        QVERIFY(!form->isVisible());
        QCOMPARE(m_batch->taskName(), name);
        QVERIFY(!m_batch->modified());
        // Saving puts the task name on the file's first line in place of the header checked above.
        QCOMPARE(firstLine(path), name);

        TScheduledTask task;
        QVERIFY(findTask(name, &task));
        // The task runs the batch file itself, by absolute path.
        QCOMPARE(task.Program(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(task.Creator(), QStringLiteral("Velloran Tarnwick"));
        QCOMPARE(task.Trigger(0).type, TTriggerType::Daily);
        QCOMPARE(task.Trigger(0).startTime, QTime(6, 30));
        // Daily with no repetition; repetition belongs to the every-minutes kind, as
        // triggersReadBack checks.
        QCOMPARE(task.Trigger(0).repetitionMinutes, 0);
        QVERIFY(task.OnlyLoggedOn());
        QVERIFY(Config.Scheduled); // read back when the dialog closed
        QCOMPARE(Config.ScheduleKindLastUsed, int(KindDaily));
        QVERIFY(m_serviceStarts >= 1);
    }

    // A schedule whose runs could never start the batch is not made without a word:
    // the user is offered what -register does.
    void scheduleOffersTheAssociation_data() {
        // The association question comes only when the default application is another program's or
        // unset; it is answered second, after the save question, and No still makes the task.
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("registered");
        QTest::newRow("Tarnwick's") << TarnwickDesktopFile << int(MsgAnswer::No) << false << false;
        QTest::newRow("another program's, yes")
            << "org.example.Editor.desktop" << int(MsgAnswer::Yes) << true << true;
        QTest::newRow("another program's, no")
            << "org.example.Editor.desktop" << int(MsgAnswer::No) << true << false;
        QTest::newRow("none, yes") << QString() << int(MsgAnswer::Yes) << true << true;
    }

    void scheduleOffersTheAssociation() {
        QFETCH(QString, application);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, registered);
        const QString mimeApps =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/mimeapps.list";
        // Removed so the check below sees only what this run wrote.
        QFile::remove(mimeApps);
        MessageRecorder boxes;
        QVERIFY(!saveBatch("Nightly.twk").isEmpty());
        m_defaultApp = application;
        auto form = openForm();
        form->combo_schedule()->setCurrentIndex(KindDaily);
        boxes.setNextAnswer(MsgAnswer::Yes); // save the batch
        boxes.setNextAnswer(MsgAnswer(answer));
        form->button_okClick();
        QVERIFY(!form->isVisible());
        // The task is made whatever the answer.
        QVERIFY(findTask(m_batch->taskName()));
        QCOMPARE(boxes.questions.contains(TSchedulerForm::AssociationQuestion(application)), asked);
        // The last question names the application, or says "not set" when there is none.
        if (asked)
            QVERIFY(
                boxes.questions.last().contains(application.isEmpty() ? "not set" : application));
        QFile f(mimeApps);
        // Yes records the program's desktop file as default for the script MIME type in the user's
        // mimeapps.list.
        const bool written =
            f.open(QIODevice::ReadOnly) &&
            f.readAll().contains("application/x-tarnwick-script=" + TarnwickDesktopFile.toUtf8());
        QCOMPARE(written, registered);
    }

    void longTagIsCutTo50() {
        MessageRecorder boxes;
        QVERIFY(!saveBatch(QStringLiteral("Long.twk")).isEmpty());
        // Sixty characters typed, fifty kept in the task name.
        const QString tag = QString(60, QLatin1Char('x'));
        const QString name = scheduleDaily(boxes, tag);
        QCOMPARE(name, QStringLiteral("Tarnwick#") + QString(50, QLatin1Char('x')) +
                           QLatin1Char('#') + Config.ScheduleToken);
        QVERIFY(findTask(name));
    }

    void changedTagReplacesTaskAfterSave() {
        MessageRecorder boxes;
        const QString path = saveBatch(QStringLiteral("Tagged.twk"));
        const QString oldName = scheduleDaily(boxes);
        QVERIFY(!oldName.isEmpty());
        const QString token = Config.ScheduleToken;

        auto form = openForm();
        QCOMPARE(form->button_ok()->text(), QStringLiteral("&Modify Schedule"));
        QCOMPARE(form->edit_tag()->text(), QStringLiteral("Tagged"));
        // Typed after the default tag, so the tag becomes "Tagged v2"; the preview updates at once
        // and keeps the token.
        QTest::keyClicks(form->edit_tag(), QStringLiteral(" v2"));
        const QString newName = QStringLiteral("Tarnwick#Tagged v2#") + token;
        QCOMPARE(form->edit_tstoken()->text(), newName);

        // No to the save question: the dialog stays open and the old task is still there.
        boxes.setNextAnswer(MsgAnswer::No);
        form->button_okClick();
        QVERIFY(form->isVisible());
        QVERIFY(findTask(oldName));
        QVERIFY(!findTask(newName));
        // After No the batch already carries the new name and stays unsaved, while the store keeps
        // the old task.
        QCOMPARE(m_batch->taskName(), newName);
        QVERIFY(m_batch->modified());

        boxes.setNextAnswer(MsgAnswer::Yes);
        form->button_okClick();
        QVERIFY(!form->isVisible());
        QCOMPARE(firstLine(path), newName);
        // Once saved, the old task is replaced: the store holds only the new name.
        QCOMPARE(taskNames(), QStringList{newName});
    }

    void cancelAfterNoKeepsTheOldTask() {
        MessageRecorder boxes;
        const QString path = saveBatch(QStringLiteral("Kept.twk"));
        const QString oldName = scheduleDaily(boxes);
        auto form = openForm();
        form->edit_tag()->setText(QStringLiteral("Renamed"));
        boxes.setNextAnswer(MsgAnswer::No);
        form->button_okClick();
        QVERIFY(form->isVisible());
        // Cancel puts the old name back on the batch; store, file and Config.Scheduled stay as the
        // first scheduling left them.
        form->button_cancel()->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(m_batch->taskName(), oldName);
        QCOMPARE(taskNames(), QStringList{oldName});
        QCOMPARE(firstLine(path), oldName);
        QVERIFY(Config.Scheduled);
    }

    void unchangedTagReplacesTaskWithoutQuestion() {
        MessageRecorder boxes;
        QVERIFY(!saveBatch(QStringLiteral("Same.twk")).isEmpty());
        const QString name = scheduleDaily(boxes);
        boxes.questions.clear();
        auto form = openForm();
        form->combo_schedule()->setCurrentIndex(KindMonthly);
        // No answer is queued, and none is needed: the name is unchanged, so the task is replaced
        // without a question and keeps its name with a monthly trigger.
        form->button_okClick();
        QVERIFY(!form->isVisible());
        QVERIFY(boxes.questions.isEmpty());
        QCOMPARE(taskNames(), QStringList{name});
        TScheduledTask task;
        QVERIFY(findTask(name, &task));
        QCOMPARE(task.Trigger(0).type, TTriggerType::MonthlyDate);
    }

    void switchOffDeletesTheTask() {
        MessageRecorder boxes;
        const QString path = saveBatch(QStringLiteral("Off.twk"));
        const QString name = scheduleDaily(boxes);
        auto form = openForm();
        // A click turns the switch off and the caption to Delete; two Space presses turn it on and
        // off again, the caption following each.
        QTest::mouseClick(form->slider_onoff(), Qt::LeftButton);
        QVERIFY(!form->slider_onoff()->isChecked());
        QCOMPARE(form->button_ok()->text(), QStringLiteral("&Delete Schedule"));
        QTest::keyClick(form->slider_onoff(), Qt::Key_Space);
        QCOMPARE(form->button_ok()->text(), QStringLiteral("&Modify Schedule"));
        QTest::keyClick(form->slider_onoff(), Qt::Key_Space);
        form->button_okClick();
        QVERIFY(!form->isVisible());
        // Deleting empties the store, clears Scheduled and the batch's name, and leaves the batch
        // unmodified.
        QVERIFY(taskNames().isEmpty());
        QVERIFY(!Config.Scheduled);
        QVERIFY(m_batch->taskName().isEmpty());
        QVERIFY(!m_batch->modified());
        QCOMPARE(firstLine(path), name); // until the batch is saved again
    }

    void programChangesDuringFillingLeaveSwitchAlone() {
        MessageRecorder boxes;
        QVERIFY(!saveBatch(QStringLiteral("Guard.twk")).isEmpty());
        scheduleDaily(boxes);
        auto form = openForm();
        QTest::mouseClick(form->slider_onoff(), Qt::LeftButton);
        QVERIFY(!form->slider_onoff()->isChecked());
        const QSize size = form->size();
        // The program setting the list leaves the switch off; the user's choice turns it on.
        form->combo_schedule()->setCurrentIndex(KindWeekly);
        QVERIFY(!form->slider_onoff()->isChecked());
        QVERIFY(!form->spin_minutes()->isVisible());
        form->combo_schedule()->setFocus();
        // Two Up presses from Weekly land on the every-minutes kind; keyboard changes come from
        // the user, so the switch turns on and the minutes field shows.
        QTest::keyClick(form->combo_schedule(), Qt::Key_Up);
        QTest::keyClick(form->combo_schedule(), Qt::Key_Up);
        QCOMPARE(form->combo_schedule()->currentIndex(), int(KindEveryMinutes));
        QVERIFY(form->slider_onoff()->isChecked());
        QVERIFY(form->spin_minutes()->isVisible());
        QCOMPARE(form->size(), size); // a fixed size, whatever the kind
        QCOMPARE(form->button_ok()->text(), QStringLiteral("&Modify Schedule"));
        // A date change after filling turns it on as well.
        QTest::mouseClick(form->slider_onoff(), Qt::LeftButton);
        form->startdate()->setDate(form->startdate()->date().addDays(1));
        QVERIFY(form->slider_onoff()->isChecked());
        // Reopening fills date and time without touching the switch's caption.
        form->hide();
        form->show();
        QVERIFY(form->slider_onoff()->isChecked());
        // Once show returns the dialog is no longer filling, so later changes count as the user's.
        QVERIFY(!form->filling());
    }

    void triggersReadBack_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("daysOfWeek");
        QTest::addColumn<uint>("daysOfMonth");
        QTest::addColumn<uint>("months");
        QTest::addColumn<int>("repetition");
        // One bit per weekday with Sunday as 0x01, so Wednesday 9 December 2026 is 0x08; day 31 of
        // the month is bit 30 (0x40000000) and 0x0FFF sets all twelve months.
        QTest::newRow("weekly on a Wednesday")
            << int(KindWeekly) << QDate(2026, 12, 9) << 60 << int(TTriggerType::Weekly) << 0x08u
            << 0u << 0u << 0;
        QTest::newRow("weekly on a Sunday") << int(KindWeekly) << QDate(2026, 12, 13) << 60
                                            << int(TTriggerType::Weekly) << 0x01u << 0u << 0u << 0;
        QTest::newRow("monthly on the 31st")
            << int(KindMonthly) << QDate(2026, 12, 31) << 60 << int(TTriggerType::MonthlyDate) << 0u
            << 0x40000000u << 0x0FFFu << 0;
        QTest::newRow("every 90 minutes") << int(KindEveryMinutes) << QDate(2026, 12, 9) << 90
                                          << int(TTriggerType::Daily) << 0u << 0u << 0u << 90;
        // Index -1 leaves no kind chosen: the task is daily and the 90 minutes are ignored.
        QTest::newRow("no kind chosen is daily")
            << -1 << QDate(2026, 12, 9) << 90 << int(TTriggerType::Daily) << 0u << 0u << 0u << 0;
    }
    void triggersReadBack() {
        QFETCH(int, kind);
        QFETCH(QDate, date);
        QFETCH(int, minutes);
        QFETCH(int, type);
        QFETCH(uint, daysOfWeek);
        QFETCH(uint, daysOfMonth);
        QFETCH(uint, months);
        QFETCH(int, repetition);
        MessageRecorder boxes;
        QVERIFY(!saveBatch(QStringLiteral("Kinds.twk")).isEmpty());
        auto form = openForm();
        form->combo_schedule()->setCurrentIndex(kind);
        form->spin_minutes()->setValue(minutes);
        form->startdate()->setDate(date);
        form->starttime()->setTime(QTime(0, 0));
        boxes.setNextAnswer(MsgAnswer::Yes);
        form->button_okClick();
        QVERIFY(!form->isVisible());

        TScheduledTask task;
        QVERIFY(findTask(m_batch->taskName(), &task));
        const TTaskTrigger t = task.Trigger(0);
        QCOMPARE(int(t.type), type);
        QCOMPARE(t.startDate, date);
        QCOMPARE(t.startTime, QTime(0, 0));
        QCOMPARE(t.repetitionMinutes, repetition);
        QCOMPARE(t.hasEndDate, false);
        if (t.type == TTriggerType::Weekly) {
            QCOMPARE(t.daysOfWeek, daysOfWeek);
            // A weekly task repeats every single week.
            QCOMPARE(t.weeksInterval, 1);
        }
        if (t.type == TTriggerType::MonthlyDate) {
            QCOMPARE(t.daysOfMonth, daysOfMonth);
            QCOMPARE(t.months, months);
        }

        // Read back: the kind the dialog shows, and a task at midnight keeps its time.
        const int shownKind = kind < 0 ? int(KindDaily) : kind;
        QVERIFY(Config.Scheduled);
        QCOMPARE(Config.ScheduleKind, shownKind);
        if (shownKind == KindEveryMinutes)
            QCOMPARE(Config.ScheduleMinutes, 90);
        auto again = openForm();
        QCOMPARE(again->combo_schedule()->currentIndex(), shownKind);
        QCOMPARE(again->startdate()->date(), date);
        QCOMPARE(again->starttime()->time(), QTime(0, 0));
        QCOMPARE(again->spin_minutes()->isVisible(), shownKind == KindEveryMinutes);
    }

    void failedSaveCreatesNoTask() {
        MessageRecorder boxes;
        const QString path = saveBatch(QStringLiteral("Locked.twk"));
        // The batch's folder becomes a file, so the save has nowhere to write.
        const QString gone = m_dir + QStringLiteral("/gone");
        QVERIFY(QDir().mkpath(gone));
        m_batch->setFileName(gone + QStringLiteral("/Locked.twk"));
        QVERIFY(QDir(gone).removeRecursively());
        QVERIFY(WriteFileAtomic(gone, QByteArray("x")));
        auto form = openForm();
        boxes.setNextAnswer(MsgAnswer::Yes);
        form->button_okClick();
        QVERIFY(form->isVisible());
        QVERIFY(m_batch->modified());
        QVERIFY(taskNames().isEmpty());
        // Saving comes before the task is made, so the failed save leaves the store empty and
        // shows ErrorText(3).
        QVERIFY(boxes.texts().contains(ErrorText(3)));
        // The earlier file keeps its header, untouched by the failed save.
        QCOMPARE(firstLine(path), QStringLiteral("Tarnwick 3.0"));
    }

    void schedulerErrorsKeepTheDialogOpen() {
        MessageRecorder boxes;
        QVERIFY(!saveBatch(QStringLiteral("Refused.twk")).isEmpty());
        SetServiceStarter([](QString *error) {
            if (error)
                *error = QStringLiteral("no service here");
            return false;
        });
        auto form = openForm();
        boxes.setNextAnswer(MsgAnswer::Yes);
        form->button_okClick();
        // Restored before the checks, since a failing QVERIFY returns at once and would leave the
        // refusing starter for later tests.
        SetServiceStarter([this](QString *) {
            ++m_serviceStarts;
            return true;
        });
        QVERIFY(form->isVisible());
        // The failed start is reported as the service not running, and the dialog stays open.
        QVERIFY(boxes.texts().contains(TaskServiceNotRunningText));
    }

    void passwordIsNeverStored() {
        MessageRecorder boxes;
        QVERIFY(!saveBatch(QStringLiteral("Secret.twk")).isEmpty());
        auto form = openForm();
        form->edit_password()->setText(QStringLiteral("s3cr3t-Pa55"));
        boxes.setNextAnswer(MsgAnswer::Yes);
        form->button_okClick();
        QVERIFY(!form->isVisible());
        // Every file under the test folder, hidden ones and those in subfolders such as the task
        // store, must lack the typed password.
        QDirIterator it(m_dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("s3cr3t-Pa55"), qPrintable(f.fileName()));
        }
    }

    void balloonStandsBelowTheField() {
        QVERIFY(!saveBatch(QStringLiteral("Balloon.twk")).isEmpty());
        auto form = openForm();
        form->move(100, 80);
        // The field's position summed over its parents up to the window's frame.
        const auto onScreen = [&](QWidget *field) {
            return form->pos() + field->mapTo(form.get(), QPoint());
        };
        QLineEdit *field = form->edit_tag();
        const QRect edit = TSchedulerForm::BalloonGeometry(field);
        // The balloon stands a fixed distance below and right of the field and is at least a fixed
        // width, wider for a wider field; the combo uses offsets of its own.
        QCOMPARE(edit.topLeft(), onScreen(field) + QPoint(3, field->height() + 26 + 6));
        QCOMPARE(edit.width(), qMax(field->width(), 248));
        QComboBox *combo = form->combo_schedule();
        const QRect list = TSchedulerForm::BalloonGeometry(combo);
        QCOMPARE(list.topLeft(), onScreen(combo) + QPoint(7, combo->height() + 32));
        QCOMPARE(list.width(), qMax(combo->width(), 240));

        form->ShowBalloon(field);
        // Alert1 is the one balloon the form reuses: the second call moves it instead of making
        // another.
        TBalloon *first = form->Alert1();
        QVERIFY(first->isVisible());
        QCOMPARE(first->header(), QStringLiteral("Explanation"));
        QVERIFY(first->text().startsWith(QStringLiteral("The password is only needed")));
        QCOMPARE(first->timer()->interval(), 60000);
        QCOMPARE(first->pos(), edit.topLeft());
        // A second balloon replaces the first, and closing the dialog closes it.
        form->ShowBalloon(form->combo_schedule());
        QCOMPARE(first->pos(), list.topLeft());
        QVERIFY(first->isVisible());
        first->closeButton()->click();
        QVERIFY(!first->isVisible());
        form->ShowBalloon(field);
        form->button_cancel()->click();
        QVERIFY(!first->isVisible());
    }

    // The labels over the schedule's row stand on one line, with the minutes field beside
    // "Execute Batch" shown or hidden.
    void rowLabelsShareOneBaseline_data() {
        QTest::addColumn<bool>("minutes");
        // Both rows run the same check with the minutes field shown and hidden, set directly on
        // the spin box.
        QTest::newRow("Every x minutes") << true;
        QTest::newRow("Daily") << false;
    }
    void rowLabelsShareOneBaseline() {
        QFETCH(bool, minutes);
        QVERIFY(!saveBatch(QStringLiteral("Labels.twk")).isEmpty());
        auto form = openForm();
        form->spin_minutes()->setVisible(minutes);
        // Activated so positions reflect the changed visibility before they are read.
        form->layout()->activate();
        QList<int> bottoms;
        for (const QString caption : {"Execute Batch", "Start Date", "Start Time", "Status"}) {
            QLabel *label = nullptr;
            // Labels are matched by exact text among those visible in the form; bottoms are
            // compared in the form's coordinates.
            for (QLabel *l : form->findChildren<QLabel *>())
                if (l->text() == caption && l->isVisibleTo(form.get()))
                    label = l;
            QVERIFY2(label, qPrintable(caption));
            bottoms << label->mapTo(form.get(), QPoint(0, label->height())).y();
        }
        for (int b : bottoms)
            QCOMPARE(b, bottoms.first());
    }

    void controlsAreNamedAndReachable() {
        QVERIFY(!saveBatch(QStringLiteral("Names.twk")).isEmpty());
        auto form = openForm();
        form->combo_schedule()->setCurrentIndex(KindEveryMinutes);
        form->spin_minutes()->show();
        const QList<QWidget *> controls = {
            form->combo_schedule(), form->spin_minutes(), form->startdate(), form->starttime(),
            form->slider_onoff(),   form->edit_tag(),     form->memo_desc(), form->memo_status(),
            form->button_ok(),      form->button_cancel()};
        for (QWidget *w : controls) {
            // Every control needs an accessible name and must take focus by Tab.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->objectName()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(form->startdate())->text(QAccessible::Name),
                 QStringLiteral("Start Date"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(form->slider_onoff())->text(QAccessible::Name),
            QStringLiteral("On/Off"));
        // Tab walks the controls in the order they stand (date and time fields first step
        // through their own sections, as Qt's fields do), from the kind list, where the
        // keyboard starts.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(form->focusWidget(), form->combo_schedule());
        QStringList order;
        // Walks the focus chain from the kind list, keeping only each control's first appearance,
        // since date and time fields recur, and stops at Cancel or once all are seen.
        for (QWidget *w = form->combo_schedule(); order.size() < controls.size();
             w = w->nextInFocusChain()) {
            if (controls.contains(w) && !order.contains(w->objectName()))
                order << w->objectName();
            if (w == form->button_cancel())
                break;
        }
        QStringList expected;
        for (QWidget *w : controls)
            expected << w->objectName();
        QCOMPARE(order, expected);
        for (QWidget *w : controls) {
            w->setFocus();
            QVERIFY2(w->hasFocus(), qPrintable(w->objectName()));
        }
        // Esc is Cancel.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(TestSchedulerForm)
#include "tst_schedulerform.moc"

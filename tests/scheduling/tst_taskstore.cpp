/*
 * Tests a file-backed task store end to end through TTaskScheduler, one folder of ".task" files
 * per test row. Each test activates a scheduler on that folder, saves or hand-writes task files,
 * and then reads them back through a fresh or the same scheduler. The checks cover field round
 * trips, spring-forward start times, escaping of awkward text, replace and delete, refused names,
 * run state, service start failures and two processes saving at once. A service starter hook
 * installed in init() counts start attempts and can be made to fail; cleanup() removes it again.
 */
#include "TaskFixtures.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "platform/ProcessList.h"
#include "scheduling/NextRun.h"
#include "scheduling/TaskStore.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// The token part of most task names below; the store is expected to name the file from it,
// lower-cased and without braces.
const QString Guid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

} // namespace

// Each test function and data row gets its own subfolder of the one temporary directory, so rows
// never see each other's files.
class TestTaskStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/store-XXXXXX"};
    // Task folder for the running test, set anew by init() before every row.
    QString m_folder;
    // How often the installed service starter was called during the current row.
    int m_starts = 0;
    // When set, the service starter fails and reports a reason instead of succeeding.
    bool m_starterFails = false;

    // Returns a scheduler on the current folder that is already activated, since an inactive one
    // throws on use (see serviceErrors).
    TTaskScheduler scheduler() {
        TTaskScheduler s(m_folder);
        s.Activate();
        return s;
    }

private slots:
    // Builds the folder name from the data tag, with blanks turned into underscores, plus the
    // function name, so "weekly Wednesday" in everyFieldReadsBack becomes
    // "tasks-weekly_WednesdayeveryFieldReadsBack". It then resets the counters and installs a
    // starter that counts calls and succeeds unless m_starterFails is set.
    void init() {
        m_folder = m_dir.filePath(QString("tasks-%1")
                                      .arg(QTest::currentDataTag() ? QTest::currentDataTag() : "")
                                      .replace(' ', '_') +
                                  QTest::currentTestFunction());
        m_starts = 0;
        m_starterFails = false;
        // On failure the starter fills the reason through the pointer and returns false.
        SetServiceStarter([this](QString *why) {
            ++m_starts;
            if (m_starterFails)
                *why = "cannot start";
            return !m_starterFails;
        });
    }
    // Removes the hook so no later code calls a lambda that captures this object.
    void cleanup() { SetServiceStarter(nullptr); }

    // Rows cover repetition, daily, weekly and monthly kinds. Day masks follow the bit layout used
    // in startInTheSpringGapIsKept. Wednesday has dayOfWeek 3, giving 1u << 3 = 0x08, and day 31
    // gives 1u << 30 = 0x40000000.
    void everyFieldReadsBack_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("daysOfWeek");
        QTest::addColumn<uint>("daysOfMonth");
        QTest::newRow("every 90 minutes") << 0 << QDateTime(QDate(2026, 4, 2), QTime(7, 45)) << 90
                                          << int(TTriggerType::Daily) << 0u << 0u;
        QTest::newRow("daily") << 1 << QDateTime(QDate(2026, 4, 2), QTime(23, 59)) << 0
                               << int(TTriggerType::Daily) << 0u << 0u;
        QTest::newRow("weekly Wednesday") << 2 << QDateTime(QDate(2026, 3, 11), QTime(8, 0)) << 0
                                          << int(TTriggerType::Weekly) << 0x08u << 0u;
        QTest::newRow("monthly 31") << 3 << QDateTime(QDate(2026, 1, 31), QTime(0, 5)) << 0
                                    << int(TTriggerType::MonthlyDate) << 0u << 0x40000000u;
    }

    // Saves one task and reads every field back through a second scheduler, then reloads the found
    // task and expects an equal trigger.
    void everyFieldReadsBack() {
        QFETCH(int, kind);
        QFETCH(QDateTime, start);
        QFETCH(int, minutes);
        QFETCH(int, type);
        QFETCH(uint, daysOfWeek);
        QFETCH(uint, daysOfMonth);
        const QString name = "Tarnwick#Nightly Run#" + Guid;
        const QString program = m_dir.filePath("my batches/Nightly Run.twk");
        // Leading and trailing blanks, a real line break, a literal backslash-n and quotes must
        // all survive unchanged.
        const QString description = "  two lines\nwith \\n and \"quotes\" ";
        {
            TTaskScheduler s = scheduler();
            SaveKindTask(s, name, kind, start, minutes, program, description);
        }
        // Saving starts the service exactly once.
        QCOMPARE(m_starts, 1);
        // The file is named from the token, never from the name.
        QVERIFY(QFileInfo::exists(m_folder + "/0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9.task"));

        TTaskScheduler other = scheduler(); // as another process would read it
        TScheduledTask t;
        QVERIFY(other.FindTask(name, &t));
        QCOMPARE(t.Name(), name);
        QCOMPARE(t.Creator(), TaskCreatorName);
        QCOMPARE(t.Program(), program);
        QCOMPARE(t.Description(), description);
        QCOMPARE(t.AccountName(), QString("someone"));
        QVERIFY(t.OnlyLoggedOn());
        QCOMPARE(t.LastResult(), 0);
        QVERIFY(!t.MostRecentRunTime().isValid());
        QVERIFY(t.NextRunTime().isValid());
        QCOMPARE(t.TriggerCount(), 1);
        const TTaskTrigger g = t.Trigger(0);
        QCOMPARE(int(g.type), type);
        QCOMPARE(g.startDate, start.date());
        // Only hour and minute are stored, so seconds are dropped from the expected start.
        QCOMPARE(g.startTime, QTime(start.time().hour(), start.time().minute()));
        QCOMPARE(g.repetitionMinutes, minutes);
        QCOMPARE(g.daysOfWeek, daysOfWeek);
        QCOMPARE(g.daysOfMonth, daysOfMonth);
        // For a monthly trigger all twelve month bits are expected to be set.
        if (g.type == TTriggerType::MonthlyDate)
            QCOMPARE(g.months, 0x0FFFu);
        QVERIFY(!g.hasEndDate);
        // The password is never written anywhere.
        QFile f(t.FileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("secret"));

        // LoadTask on a copy must give the same trigger as FindTask did.
        TScheduledTask loaded = t;
        other.LoadTask(loaded);
        QCOMPARE(loaded.Trigger(0), g);
    }

    // A start the clock skips in spring is still the start the user gave: saved as
    // given, read back, saved again, and its first run comes when the gap ends.
    void startInTheSpringGapIsKept_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("firstRun");
        QTest::newRow("daily 02:30") << 1 << "2027-03-28T02:30"
                                     << "2027-03-28T03:00:00+02:00";
        QTest::newRow("daily 02:00") << 1 << "2027-03-28T02:00"
                                     << "2027-03-28T03:00:00+02:00";
        QTest::newRow("weekly 02:59") << 2 << "2027-03-28T02:59"
                                      << "2027-03-28T03:00:00+02:00";
        QTest::newRow("monthly 02:30") << 3 << "2027-03-28T02:30"
                                       << "2027-03-28T03:00:00+02:00";
        QTest::newRow("every 20 minutes") << 0 << "2027-03-28T02:10"
                                          << "2027-03-28T03:00:00+02:00";
        QTest::newRow("a past spring day") << 1 << "2026-03-29T02:30"
                                           << "2026-03-29T03:00:00+02:00";
    }

    // Builds the task field by field the way the dialog does, then saves and reads it three times.
    // Each time it checks the raw "Start=" line, the start it reads back and the computed first
    // run.
    void startInTheSpringGapIsKept() {
        QFETCH(int, kind);
        QFETCH(QString, start);
        QFETCH(QString, firstRun);
        const QString name = "Tarnwick#gap#" + Guid;
        // The string is split at fixed positions: ten characters of date, then the time after the
        // "T".
        const QDate date = QDate::fromString(start.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(start.mid(11), Qt::ISODate);
        TTaskScheduler s = scheduler();
        // As the dialog saves it: date and time given apart.
        TScheduledTask task = s.NewTask(name);
        task.AddProgramAction();
        task.SetProgram("/x/a.twk");
        task.AddTrigger(kind == 2   ? TTriggerType::Weekly
                        : kind == 3 ? TTriggerType::MonthlyDate
                                    : TTriggerType::Daily);
        task.SetTriggerStart(date, time.hour(), time.minute());
        if (kind == 0)
            task.SetRepetition(20);
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so % 7 puts Sunday at bit 0.
        // 2027-03-28 is a Sunday and gives mask 1.
        if (kind == 2)
            task.SetWeeklyDetails(1, 1u << (date.dayOfWeek() % 7));
        // Selects only the start's day of the month: day 28 gives 1u << 27. 0x0FFF selects all
        // twelve months.
        if (kind == 3)
            task.SetMonthlyDetails(1u << (date.day() - 1), 0x0FFF);
        task.ApplyTriggers();
        s.SaveTask(task);
        // Three cycles show that reading and saving again never moves a start that lies in the
        // gap.
        for (int save = 0; save < 3; ++save) {
            QFile f(task.FileName());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The raw file must hold the start exactly as given, with no seconds, no offset and
            // CRLF line ends.
            QVERIFY2(f.readAll().contains("Start=" + start.toLatin1() + "\r\n"),
                     qPrintable(task.FileName()));
            TScheduledTask back;
            QVERIFY(s.FindTask(name, &back));
            QCOMPARE(back.TriggerCount(), 1);
            QCOMPARE(back.Trigger(0).startDate, date);
            QCOMPARE(back.Trigger(0).startTime, time);
            // Computed from noon the day before, so the first run at or after the start is the one
            // returned.
            const QDateTime first =
                NextRunAfter(back.Trigger(0), QDateTime(date.addDays(-1), QTime(12, 0)));
            // Converting to a fixed offset makes the ISO text carry the "+02:00" suffix.
            QCOMPARE(first.toOffsetFromUtc(first.offsetFromUtc()).toString(Qt::ISODate), firstRun);
            // The description changes on each pass, so every save rewrites the file.
            back.SetDescription(QString("save %1").arg(save));
            s.SaveTask(back); // the next OK in the dialog
            task = back;
        }
    }

    // Free texts and names come back exactly as given, however often the task is
    // read and saved again (each OK in the dialog does both).
    void hostileValuesSurviveSaves_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString bmp = QString::fromUtf16(u"\u00e9\u4e2d\U0001F600");
        QTest::newRow("domain login") << "Tarnwick#C:\\temp\\x#" + Guid << "DOMAIN\\me";
        QTest::newRow("double backslash") << "Tarnwick#a\\\\b#x"
                                          << "\\\\server\\share\\";
        QTest::newRow("escape-like texts") << "Tarnwick#\\n\\t\\u0041#x"
                                           << "\\n \\t \\r \\u0041 \\q \\";
        QTest::newRow("quotes") << "Tarnwick#\"quoted\"#x"
                                << "\"a\" \"\" b\"";
        QTest::newRow("blanks and INI marks") << "Tarnwick#  [x]=;#y  "
                                              << "  key=value ; [Task]  ";
        QTest::newRow("control characters") << "Tarnwick#plain#x"
                                            << QString("a\nb\r\nc\td") + QChar(7) + QChar(0x1B) +
                                                   QChar(0x7F) + QChar(0x85) + QChar(1) + "e";
        QTest::newRow("lone surrogates in texts")
            << "Tarnwick#" + bmp + "#x" << QString("x") + QChar(0xD800) + "y" + QChar(0xDC00) + bmp;
        QTest::newRow("empty texts") << "Tarnwick##" << QString();
    }

    // Ten read-and-save cycles would show any escaping that piles up or shrinks on each pass. The
    // final count shows that saving under the same name reuses one file.
    void hostileValuesSurviveSaves() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        TTaskScheduler s = scheduler();
        TScheduledTask task = s.NewTask(name);
        task.AddProgramAction();
        // The program path itself contains a blank and a single backslash.
        task.SetProgram("/x/a \\ b.twk");
        task.AddTrigger(TTriggerType::Daily);
        task.SetTriggerStart(QDate(2026, 5, 1), 6, 0);
        task.ApplyTriggers();
        task.SetCreator(text + "author");
        task.SetDescription(text + "description");
        task.SetAccount(text + "account", "secret");
        s.SaveTask(task);
        for (int save = 0; save < 10; ++save) {
            TScheduledTask back;
            QVERIFY(s.FindTask(name, &back));
            QCOMPARE(back.Name(), name);
            QCOMPARE(back.Creator(), text + "author");
            QCOMPARE(back.Description(), text + "description");
            QCOMPARE(back.AccountName(), text + "account");
            QCOMPARE(back.Program(), QString("/x/a \\ b.twk"));
            s.SaveTask(back);
        }
        QCOMPARE(TTaskStoreAccess::TaskFiles(m_folder).size(), 1);
    }

    // A file written by hand is read as it looks: one backslash stays one.
    void handWrittenBackslashes() {
        WriteTestFile(m_folder + "/hand.task",
                      "[Task]\r\nName=Tarnwick#hand#x\r\nAccount=DOMAIN\\me\r\nAuthor=\"A\\B\"\r\n"
                      "Description=one\\ntwo \\\\ three\r\nProgram=/x/a.twk\r\n");
        TTaskScheduler s = scheduler();
        TScheduledTask t;
        QVERIFY(s.FindTask("Tarnwick#hand#x", &t));
        QCOMPARE(t.AccountName(), QString("DOMAIN\\me"));
        QCOMPARE(t.Creator(), QString("A\\B"));
        QCOMPARE(t.Description(), QString("one\ntwo \\ three"));
        // Saving the hand-written task and finding it again must not double the backslash in the
        // account.
        s.SaveTask(t);
        QVERIFY(s.FindTask("Tarnwick#hand#x", &t));
        QCOMPARE(t.AccountName(), QString("DOMAIN\\me"));
    }

    // Saving under a name that exists replaces that task in place, and NewTask under it throws.
    // Deleting tasks removes their files, and the autostart entry goes only when the last task is
    // deleted.
    void replaceAndDelete() {
        TTaskScheduler s = scheduler();
        const QString name = "Tarnwick#tag#" + Guid;
        const QString other = "Tarnwick#other#{11111111-2222-3333-4444-555555555555}";
        SaveKindTask(s, name, 1, QDateTime(QDate(2026, 1, 1), QTime(1, 0)), 0, "/x/a.twk", "first");
        SaveKindTask(s, other, 1, QDateTime(QDate(2026, 1, 1), QTime(1, 0)), 0, "/x/b.twk");
        // Same name with a different kind, start and description: the file count stays at two.
        SaveKindTask(s, name, 0, QDateTime(QDate(2026, 1, 2), QTime(2, 0)), 15, "/x/a.twk",
                     "second");
        QCOMPARE(TTaskStoreAccess::TaskFiles(m_folder).size(), 2);
        TScheduledTask t;
        QVERIFY(s.FindTask(name, &t));
        QCOMPARE(t.Description(), QString("second"));
        QCOMPARE(t.Trigger(0).repetitionMinutes, 15);

        // Replacing through the found task keeps its file.
        t.SetDescription("third");
        s.SaveTask(t);
        QCOMPARE(TTaskStoreAccess::TaskFiles(m_folder).size(), 2);

        // A new task under a taken name is refused.
        try {
            s.NewTask(name);
            QFAIL("a taken name was accepted");
        } catch (const TTaskSchedulerError &e) {
            QVERIFY(e.text().contains("already exists"));
        }

        QVERIFY(QFileInfo::exists(ServiceAutostartPath()));
        s.DeleteTask(name);
        // The list is refreshed after deleting so the search reflects the folder.
        s.RefreshTaskList();
        QVERIFY(!s.FindTask(name, &t));
        QVERIFY(s.FindTask(other, &t));
        QVERIFY(QFileInfo::exists(ServiceAutostartPath()));
        s.DeleteTask("Tarnwick#none#x"); // no such task: no error
        s.DeleteTask(other);
        QVERIFY(TTaskStoreAccess::TaskFiles(m_folder).isEmpty());
        // With the last task gone the service is no longer started with the session.
        QVERIFY(!QFileInfo::exists(ServiceAutostartPath()));
    }

    // Each row pairs a name with text the thrown error must contain: an empty name, control
    // characters, or a lone surrogate that cannot be stored.
    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QString() << "empty";
        QTest::newRow("line break") << "Tarnwick#a\nb#x"
                                    << "control character";
        QTest::newRow("carriage return") << "Tarnwick#a\rb#x"
                                         << "control character";
        QTest::newRow("tab") << "Tarnwick#a\tb#x"
                             << "control character";
        QTest::newRow("BEL") << QString("Tarnwick#a%1b#x").arg(QChar(7)) << "control character";
        QTest::newRow("lone surrogate")
            << QString("Tarnwick#a%1b#x").arg(QChar(0xDC01)) << "cannot be stored";
    }

    // A refused name must throw from NewTask before any file is written.
    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TTaskScheduler s = scheduler();
        try {
            s.NewTask(name);
            QFAIL("the name was accepted");
        } catch (const TTaskSchedulerError &e) {
            QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
        }
        QVERIFY(TTaskStoreAccess::TaskFiles(m_folder).isEmpty());
    }

    // 50 characters of a non-Latin script would overflow a file name if they named the file.
    void longNonLatinNames() {
        TTaskScheduler s = scheduler();
        const QString tag = QString(50, QChar(0x4E2D));
        const QString withGuid = "Tarnwick#" + tag + "#" + Guid;
        const QString withoutGuid = "Tarnwick#" + tag + "#" + tag;
        SaveKindTask(s, withGuid, 1, QDateTime(QDate(2026, 1, 1), QTime(1, 0)), 0, "/x/a.twk");
        SaveKindTask(s, withoutGuid, 1, QDateTime(QDate(2026, 1, 1), QTime(1, 0)), 0, "/x/b.twk");
        const QStringList files = TTaskStoreAccess::TaskFiles(m_folder);
        QCOMPARE(files.size(), 2);
        for (const QString &f : files)
            QVERIFY(QFileInfo(f).fileName().toUtf8().size() < 64);
        TScheduledTask t;
        QVERIFY(s.FindTask(withoutGuid, &t));
        QCOMPARE(t.Program(), QString("/x/b.twk"));
        QVERIFY(s.FindTask(withGuid, &t));
        QCOMPARE(t.Program(), QString("/x/a.twk"));
    }

    void handWrittenTaskAndMissingTrigger() {
        // The store accepts lower-case section and key names, blanks around "=", and LF-only line
        // ends. "$09" is read as the mask 0x09, which is bits 0 and 3.
        WriteTestFile(m_folder + "/my own.task",
                      "[task]\nname=Tarnwick#by hand#x\nprogram = /home/u/b.twk\n"
                      "[trigger0]\ntype=Weekly\nstart=2026-03-11T08:00\ndaysofweek=$09\n");
        // A task without any trigger section still loads and is still listed.
        WriteTestFile(m_folder + "/broken.task",
                      "[Task]\nName=Tarnwick#no trigger#x\nProgram=/home/u/c.twk\n");
        TTaskScheduler s = scheduler();
        TScheduledTask t;
        QVERIFY(s.FindTask("Tarnwick#by hand#x", &t));
        QCOMPARE(t.Program(), QString("/home/u/b.twk"));
        QCOMPARE(t.Trigger(0).type, TTriggerType::Weekly);
        QCOMPARE(t.Trigger(0).daysOfWeek, 0x09u);
        QVERIFY(s.FindTask("Tarnwick#no trigger#x", &t));
        // Asking a task without triggers for trigger 0 throws with the index in the text instead
        // of returning a default trigger.
        try {
            t.Trigger(0);
            QFAIL("a task without triggers gave trigger 0");
        } catch (const TTaskSchedulerError &e) {
            QCOMPARE(e.text(), QString("Trigger index out of bounds (0)"));
        }
        QCOMPARE(s.Tasks().size(), 2);
    }

    // An inactive scheduler throws on lookup. Activating on a folder that cannot exist, because
    // its parent is a regular file, reports the service as not running. A starter that fails turns
    // the save into the same error.
    void serviceErrors() {
        TTaskScheduler notActive(m_folder);
        TScheduledTask t;
        QVERIFY_THROWS_EXCEPTION(TTaskSchedulerError, notActive.FindTask("x", &t));

        WriteTestFile(m_dir.filePath("a file"), "x");
        TTaskScheduler blocked(m_dir.filePath("a file/tasks"));
        try {
            blocked.Activate();
            QFAIL("a task folder under a file was opened");
        } catch (const TTaskSchedulerError &e) {
            QCOMPARE(e.text(), TaskServiceNotRunningText);
        }
        // Activation alone never calls the starter, even when it fails.
        QCOMPARE(m_starts, 0); // activating never starts the service

        m_starterFails = true;
        // The starter is called once by the save, which then reports its failure.
        TTaskScheduler s = scheduler();
        try {
            SaveKindTask(s, "Tarnwick#a#b", 1, QDateTime(QDate(2026, 1, 1), QTime(1, 0)), 0,
                         "/x/a.twk");
            QFAIL("a service that cannot start was not reported");
        } catch (const TTaskSchedulerError &e) {
            QCOMPARE(e.text(), TaskServiceNotRunningText);
        }
        QCOMPARE(m_starts, 1);
    }

    // The run state: a recorded run reads "running" only while that very process lives.
    void runStateReadsBack_data() {
        QTest::addColumn<QString>("pidKind");
        QTest::addColumn<int>("expected");
        QTest::newRow("no run going") << "none" << 1;
        QTest::newRow("live process") << "live" << int(TaskResultRunning);
        QTest::newRow("pid reused by another process") << "reused" << int(TaskResultInterrupted);
        QTest::newRow("process gone") << "gone" << int(TaskResultInterrupted);
    }

    void runStateReadsBack() {
        QFETCH(QString, pidKind);
        QFETCH(int, expected);
        TTaskScheduler s = scheduler();
        const QString name = "Tarnwick#state#" + Guid;
        const TScheduledTask saved =
            SaveKindTask(s, name, 1, QDateTime(QDate(2026, 1, 1), QTime(1, 0)), 0, "/x/a.twk");
        // Runs a short-lived process only to get a pid that no longer belongs to a live process.
        QProcess gone;
        gone.start("/bin/true");
        QVERIFY(gone.waitForStarted());
        const qint64 gonePid = gone.processId();
        QVERIFY(gone.waitForFinished());
        TTaskRunState state;
        state.lastRun = QDateTime(QDate(2026, 2, 3), QTime(4, 5));
        state.lastResult = 1;
        const qint64 me = getpid();
        if (pidKind == "live") {
            state.pid = me;
            // A run counts as live only if both pid and process start time match.
            state.pidStart = ProcessStartTime(me);
        } else if (pidKind == "reused") {
            state.pid = me;
            state.pidStart = ProcessStartTime(me) + 1;
        } else if (pidKind == "gone") {
            state.pid = gonePid;
            state.pidStart = 12345;
        }
        // Writes the run state straight to the saved task's file, as the running side would.
        QVERIFY(TTaskStoreAccess::WriteState(saved.FileName(), state, nullptr));
        TScheduledTask t;
        QVERIFY(s.FindTask(name, &t));
        QCOMPARE(t.LastResult(), expected);
        QCOMPARE(t.MostRecentRunTime(), state.lastRun);
    }

    // Runs two instances of a helper program on the same folder at once and then reads the result.
    // Every task must be present exactly once, so no save overwrote or duplicated another.
    void twoProcessesSavingLoseNothing() {
        const QString hammer =
            qEnvironmentVariable("TW_BINARY_DIR") + "/tests/scheduling/tw_task_hammer";
        const int count = 40;
        QProcess a, b;
        a.start(hammer, {m_folder, "A", QString::number(count)});
        b.start(hammer, {m_folder, "B", QString::number(count)});
        // Each helper gets up to two minutes before the test fails.
        QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        TTaskScheduler s = scheduler();
        const QList<TScheduledTask> tasks = s.Tasks();
        QSet<QString> names;
        for (const TScheduledTask &t : tasks)
            names.insert(t.Name());
        // Equal list and set sizes mean no name appears twice.
        QCOMPARE(tasks.size(), 3 * count);
        QCOMPARE(names.size(), 3 * count);
        for (int i = 0; i < count; ++i)
            QVERIFY(names.contains(QString("Tarnwick#A %1#x").arg(i)) &&
                    names.contains(QString("Tarnwick#B %1#x").arg(i)));
        // Nothing half-written is left behind.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(),
                 3 * count + 1); // + the lock file
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTaskStore)
#include "tst_taskstore.moc"

/*
 * Tests the File menu commands of TFileCommands on a TBatch: new, open, a recent file, save, save
 * as and save to the desktop. Before each command, a MessageRecorder is given the answer to the
 * next question and a FileDialogRecorder the next chosen path. Each test then checks the recorded
 * requests and boxes, the files on disk and the batch's state. init points DataDir and DesktopDir
 * into a fresh folder and installs hooks that record recent-file paths and count display clears.
 * cleanup removes those hooks again.
 */
#include "commands/EditCommands.h"
#include "commands/FileCommands.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Messages.h"

#include <QItemSelectionModel>
#include <QtTest>

// The File menu's commands on a batch, with the dialogs and questions answered by
// recorders and the editor's updates counted through the batch file hooks.
// The boxes' first lines: a load error names the file and the reason on a line of its own.
QStringList firstLines(const MessageRecorder &boxes) {
    QStringList lines;
    for (const QString &text : boxes.texts())
        lines << text.section(QLatin1Char('\n'), 0, 0);
    return lines;
}

class TestFileCommands : public QObject {
    Q_OBJECT

    QString m_dir;
    QStringList m_recent; // paths handed to mu_AddFile, in order
    // Counts the clearDisplay hook; New Batch is expected to fire it exactly once when it goes on
    // and never when it stops.
    int m_clearDisplays = 0;

    QString path(const QString &name) const { return m_dir + QLatin1Char('/') + name; }
    // A missing or unreadable file yields an empty array, so it compares equal to an empty
    // "before" snapshot.
    static QByteArray contents(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A modified batch of two jobs, with or without a file path.
    static void fill(TBatch &batch, const QString &file) {
        batch.setJobs({NewVelloranJob("Prod"), NewRemarkJob()});
        batch.setFileName(file);
        batch.setModified(true);
    }
    // Writes a real one-job batch through SaveBatchFile and returns its bytes; one job tells a
    // loaded file apart from the two jobs fill makes.
    QByteArray savedBatch(const QString &name) {
        TBatch other;
        other.setJobs({NewRemarkJob()});
        other.setFileName(path(name));
        SaveBatchFile(other);
        m_recent.clear(); // a fixture, not part of what a test checks
        return contents(path(name));
    }

private slots:
    void init() {
        ResetGlobals();
        // Counts across all test functions and data rows, so each gets its own files1, files2, …
        // folder and no file carries over.
        static int n = 0;
        m_dir = TestTempDir() + QStringLiteral("/files%1").arg(++n);
        QVERIFY(QDir().mkpath(m_dir + "/data"));
        QVERIFY(QDir().mkpath(m_dir + "/desk"));
        // DataDir keeps a trailing slash and DesktopDir does not; saveDialogs and openDialog
        // compare the dialog's directory against these exact strings.
        DataDir = m_dir + "/data/";
        DesktopDir = m_dir + "/desk";
        m_recent.clear();
        m_clearDisplays = 0;
        BatchFileHooks &hooks = batchFileHooks();
        // Hooks are reset first, so no hook left from an earlier test fires alongside the two
        // installed here.
        hooks = BatchFileHooks();
        hooks.addRecentFile = [this](const QString &p) { m_recent << p; };
        hooks.clearDisplay = [this] { ++m_clearDisplays; };
    }
    // The lambdas capture this; resetting them keeps them from running after the test that set
    // them.
    void cleanup() { batchFileHooks() = BatchFileHooks(); }

    // The save question before New Batch, with every answer and every outcome of the save.
    void saveQuestion_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("hasPath");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAsChoice"); // "" cancels the save dialog
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("errorBoxes");
        const int yes = int(MsgAnswer::Yes), no = int(MsgAnswer::No),
                  cancel = int(MsgAnswer::Cancel);
        // The answer is unused here, since an unmodified batch raises no question.
        QTest::newRow("no changes: no question")
            << false << true << yes << "" << true << false << 0;
        QTest::newRow("Cancel leaves everything")
            << true << true << cancel << "" << false << false << 0;
        QTest::newRow("No gives the changes up") << true << true << no << "" << true << false << 0;
        QTest::newRow("Yes saves, then goes on") << true << true << yes << "" << true << true << 0;
        QTest::newRow("Yes, untitled, saved as")
            << true << false << yes << "new.twk" << true << true << 0;
        QTest::newRow("Yes, untitled, save dialog cancelled")
            << true << false << yes << "" << false << false << 0;
        // The folder "missing" does not exist, so the write fails and leaves one error box,
        // ErrorText(3).
        QTest::newRow("Yes, the save fails")
            << true << false << yes << "missing/x.twk" << false << false << 1;
    }
    void saveQuestion() {
        QFETCH(bool, modified);
        QFETCH(bool, hasPath);
        QFETCH(int, answer);
        QFETCH(QString, saveAsChoice);
        QFETCH(bool, goesOn);
        QFETCH(bool, written);
        QFETCH(int, errorBoxes);
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.setNextAnswer(MsgAnswer(answer));
        if (!saveAsChoice.isEmpty())
            dialogs.setNextFileName(path(saveAsChoice));
        TBatch batch;
        const QString file = hasPath ? path("jobs.twk") : QString();
        fill(batch, file);
        // Overrides the true that fill sets, for the row without changes.
        batch.setModified(modified);
        TFileCommands commands(batch);
        QCOMPARE(commands.file_newClick(), goesOn);
        QCOMPARE(boxes.questions.size(), modified ? 1 : 0);
        if (modified)
            QCOMPARE(boxes.questions.first(), QStringLiteral("Do you want to save changes?"));
        // Where a written file should appear: the batch's own path, else the save-as choice, else
        // nowhere.
        const QString target = hasPath                  ? file
                               : saveAsChoice.isEmpty() ? QString()
                                                        : path(saveAsChoice);
        QCOMPARE(!target.isEmpty() && QFileInfo::exists(target), written);
        // Questions are counted among all boxes, so the difference is the number of plain error
        // boxes.
        QCOMPARE(boxes.boxes.size() - boxes.questions.size(), errorBoxes);
        if (errorBoxes)
            QCOMPARE(boxes.boxes.last().text, ErrorText(3));
        if (goesOn) {
            QCOMPARE(batch.count(), 0);
            QCOMPARE(batch.fileName(), QString());
            QVERIFY(!batch.modified());
            QCOMPARE(m_clearDisplays, 1);
        } else {
            // Nothing lost: the jobs and the changes are still there.
            QCOMPARE(batch.count(), 2);
            QVERIFY(batch.modified());
            QCOMPARE(m_clearDisplays, 0);
        }
    }

    // Open and a recent file stop at the same places when the save under Yes does not happen.
    void saveQuestionStopsOpenAndRecent() {
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        savedBatch("other.twk");
        TBatch batch;
        fill(batch, QString());
        TFileCommands commands(batch);
        // The batch is untitled, so Yes opens the save dialog; no next file name is set, so that
        // dialog is cancelled.
        boxes.setNextAnswer(MsgAnswer::Yes); // the save dialog is then cancelled
        QVERIFY(!commands.file_openClick());
        QCOMPARE(dialogs.requests.size(), 1); // the save dialog only, never the open dialog
        QCOMPARE(dialogs.requests.first().kind, FileDialogRequest::SaveFile);
        boxes.setNextAnswer(MsgAnswer::Yes);
        // The same cancelled save stops the recent file before it is read: the batch, its name and
        // the recent list stay untouched.
        QVERIFY(!commands.f1FileHistorySelect(path("other.twk")));
        QCOMPARE(batch.count(), 2);
        QCOMPARE(batch.fileName(), QString());
        QVERIFY(m_recent.isEmpty());
        // No gives the changes up and opens the recent file.
        boxes.setNextAnswer(MsgAnswer::No);
        // With No, nothing is saved, the file is read, and its path goes to the recent list.
        QVERIFY(commands.f1FileHistorySelect(path("other.twk")));
        QCOMPARE(batch.count(), 1);
        QVERIFY(!batch.modified());
        QCOMPARE(m_recent, QStringList{path("other.twk")});
    }

    // ".twk" appended after the dialog: a file the user never saw is not replaced unasked.
    void saveAsFinalName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("asked");
        const int yes = int(MsgAnswer::Yes), no = int(MsgAnswer::No);
        QTest::newRow("extension given") << "jobs.twk"
                                         << "" << yes << "jobs.twk" << false;
        // The extension check ignores letter case, so nothing is appended.
        QTest::newRow("upper-case extension kept") << "JOBS.TWK"
                                                   << "" << yes << "JOBS.TWK" << false;
        QTest::newRow("appended, nothing there") << "notes"
                                                 << "" << yes << "notes.twk" << false;
        // A different extension is kept, and ".twk" is added after it rather than replacing it.
        QTest::newRow("other extension gets .twk") << "jobs.txt"
                                                   << "" << yes << "jobs.txt.twk" << false;
        QTest::newRow("appended name exists, No") << "notes"
                                                  << "notes.twk" << no << "" << true;
        QTest::newRow("appended name exists, Yes") << "notes"
                                                   << "notes.twk" << yes << "notes.twk" << true;
        QTest::newRow("jobs.txt.twk exists, No") << "jobs.txt"
                                                 << "jobs.txt.twk" << no << "" << true;
        // A file the user picked in the dialog is replaced without a question; the No answer is
        // never used.
        QTest::newRow("the chosen file exists") << "jobs.twk"
                                                << "jobs.twk" << no << "jobs.twk" << false;
    }
    void saveAsFinalName() {
        QFETCH(QString, chosen);
        QFETCH(QString, existing);
        QFETCH(int, answer);
        QFETCH(QString, written);
        QFETCH(bool, asked);
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        QByteArray before;
        if (!existing.isEmpty()) {
            WriteTestFile(path(existing), "kept\r\n");
            before = contents(path(existing));
        }
        boxes.setNextAnswer(MsgAnswer(answer));
        dialogs.setNextFileName(path(chosen));
        TBatch batch;
        // A prior name and a schedule, so a stop can be shown to leave both as they were.
        fill(batch, path("old.twk"));
        batch.setTaskName("T1");
        TFileCommands commands(batch);
        const TFileCommands::SaveResult result = commands.file_saveasClick();
        QCOMPARE(boxes.questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(boxes.questions.first().contains(path(existing)));
        // Saved batch files begin with the word Tarnwick; other content fails this check.
        const auto batchText = [](const QString &file) {
            return contents(file).startsWith("Tarnwick");
        };
        if (written.isEmpty()) {
            QCOMPARE(result, TFileCommands::SaveResult::Cancelled);
            // Declining the overwrite leaves the existing file's bytes as they were.
            QCOMPARE(contents(path(existing)), before);
            // As if the dialog had been cancelled: name, schedule and changes kept.
            QCOMPARE(batch.fileName(), path("old.twk"));
            QCOMPARE(batch.taskName(), QStringLiteral("T1"));
            QVERIFY(batch.modified());
        } else {
            QCOMPARE(result, TFileCommands::SaveResult::Saved);
            QVERIFY(batchText(path(written)));
            QCOMPARE(batch.fileName(), path(written));
            QVERIFY(!batch.modified());
            QCOMPARE(m_recent, QStringList{path(written)});
        }
    }

    // Another name is another file with no schedule; letter case makes another name.
    void saveAsSchedule_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("kept");
        // The schedule is kept only when the chosen path equals the old one exactly; the
        // comparison is case-sensitive, so "jobs.twk" against "Jobs.twk" drops it.
        QTest::newRow("the very same path") << "Jobs.twk" << true;
        QTest::newRow("other letter case") << "jobs.twk" << false;
        QTest::newRow("another name") << "more.twk" << false;
    }
    void saveAsSchedule() {
        QFETCH(QString, chosen);
        QFETCH(bool, kept);
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.setNextFileName(path(chosen));
        TBatch batch;
        fill(batch, path("Jobs.twk"));
        batch.setTaskName("T1");
        TFileCommands commands(batch);
        QCOMPARE(commands.file_saveasClick(), TFileCommands::SaveResult::Saved);
        QCOMPARE(batch.taskName(), kept ? QStringLiteral("T1") : QString());
    }

    void saveDialogs() {
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        TBatch batch;
        // The batch has a path in a subfolder, yet the first dialog opens in DataDir with no file
        // name.
        fill(batch, path("sub/a.twk"));
        TFileCommands commands(batch);
        dialogs.setNextFileName(path("first.twk"));
        commands.file_saveasClick();
        commands.file_saveasClick(); // cancelled
        commands.file_saveasClick(); // cancelled
        QCOMPARE(dialogs.requests.size(), 3);
        const FileDialogRequest &first = dialogs.requests[0];
        QCOMPARE(first.kind, FileDialogRequest::SaveFile);
        QCOMPARE(first.directory, DataDir);
        QCOMPARE(first.fileName, QString());
        QCOMPARE(first.filters, QStringList{"Tarnwick files (*.twk)"});
        // The dialog is not asked to confirm overwrites; the command's own question covers only
        // names it extends.
        QVERIFY(!first.confirmOverwrite);
        // The dialog keeps the name of its previous use, also after a cancel.
        QCOMPARE(dialogs.requests[1].fileName, path("first.twk"));
        QCOMPARE(dialogs.requests[2].fileName, path("first.twk"));
        // To the desktop: its folder and the batch's own name; the schedule is not reset.
        batch.setTaskName("T1");
        // The desktop command passes the dialog only the batch's bare file name, while the folder
        // comes from DesktopDir.
        dialogs.setNextFileName(DesktopDir + "/first.twk");
        QCOMPARE(commands.file_savedesktopClick(), TFileCommands::SaveResult::Saved);
        QCOMPARE(dialogs.requests[3].directory, DesktopDir);
        QCOMPARE(dialogs.requests[3].fileName, QStringLiteral("first.twk"));
        QCOMPARE(batch.fileName(), DesktopDir + "/first.twk");
        QCOMPARE(batch.taskName(), QStringLiteral("T1"));
    }

    void openDialog_data() {
        QTest::addColumn<QString>("batchPath");
        QTest::addColumn<QString>("directory");
        QTest::newRow("untitled") << ""
                                  << "DATA";
        // "FOLDER" and "DATA" are placeholders, replaced in the test by the temp folder and
        // DataDir, which are only known at run time.
        QTest::newRow("the batch's folder") << "FOLDER/jobs.twk"
                                            << "FOLDER/";
        // When the batch's folder no longer exists, the dialog falls back to DataDir.
        QTest::newRow("folder gone") << "FOLDER/gone/jobs.twk"
                                     << "DATA";
    }
    void openDialog() {
        QFETCH(QString, batchPath);
        QFETCH(QString, directory);
        batchPath.replace("FOLDER", m_dir);
        directory.replace("FOLDER", m_dir).replace("DATA", DataDir);
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        TBatch batch;
        batch.setFileName(batchPath);
        TFileCommands commands(batch);
        // No file name is queued, so the open dialog is cancelled; the command returns false and
        // the batch keeps its name.
        QVERIFY(!commands.file_openClick());
        QCOMPARE(dialogs.requests.size(), 1);
        const FileDialogRequest &r = dialogs.requests.first();
        QCOMPARE(r.kind, FileDialogRequest::OpenFile);
        QCOMPARE(r.directory, directory);
        QCOMPARE(r.fileName, QString());
        QCOMPARE(r.filters, QStringList{"Tarnwick files (*.twk)"});
        QVERIFY(r.mustExist);
        QVERIFY(r.showHidden);
        QCOMPARE(batch.fileName(), batchPath);
    }

    void openOutcomes_data() {
        QTest::addColumn<QByteArray>("fileContents");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("error");
        QTest::newRow("a batch file") << QByteArray() << true << 0;
        // Plain text is not a batch file: reading it reports ErrorText(2) on the box's first line.
        QTest::newRow("no batch file") << QByteArray("hello\r\n") << false << 2;
    }
    void openOutcomes() {
        QFETCH(QByteArray, fileContents);
        QFETCH(bool, loads);
        QFETCH(int, error);
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        if (fileContents.isEmpty())
            savedBatch("pick.twk");
        else
            WriteTestFile(path("pick.twk"), fileContents);
        dialogs.setNextFileName(path("pick.twk"));
        TBatch batch;
        // Three unmodified jobs; the empty box list in the error-free row shows no save question
        // was asked before the dialog.
        batch.setJobs({NewVelloranJob(""), NewVelloranJob(""), NewVelloranJob("")});
        TFileCommands commands(batch);
        // The result is true once a file has been picked, even when reading it then fails.
        QVERIFY(commands.file_openClick());
        // A failed read leaves the old three jobs, no file name and no recent entry.
        QCOMPARE(batch.count(), loads ? 1 : 3);
        QCOMPARE(batch.fileName(), loads ? path("pick.twk") : QString());
        QCOMPARE(m_recent, loads ? QStringList{path("pick.twk")} : QStringList());
        QCOMPARE(firstLines(boxes), error ? QStringList{ErrorText(error)} : QStringList());
    }

    // A recent entry whose file is gone still moves to the top; the reader reports it.
    void recentFileGone() {
        MessageRecorder boxes;
        TBatch batch;
        TFileCommands commands(batch);
        // Returns true even though the file is gone; the path still goes to the recent list, and
        // reading it reports ErrorText(1).
        QVERIFY(commands.f1FileHistorySelect(path("gone.twk")));
        QCOMPARE(m_recent, QStringList{path("gone.twk")});
        QCOMPARE(firstLines(boxes), QStringList{ErrorText(1)});
        // The first line of the box names the missing file.
        QVERIFY(boxes.texts().first().contains(path("gone.twk")));
        QCOMPARE(batch.fileName(), QString());
    }

    void saveFails() {
        MessageRecorder boxes;
        TBatch batch;
        // The folder "missing" does not exist, so the plain save, which needs no dialog, fails.
        fill(batch, path("missing/jobs.twk"));
        TFileCommands commands(batch);
        QCOMPARE(commands.file_saveClick(), TFileCommands::SaveResult::Failed);
        QCOMPARE(boxes.texts(), QStringList{ErrorText(3)});
        // A failed save keeps the change flag and adds no recent entry.
        QVERIFY(batch.modified());
        QVERIFY(m_recent.isEmpty());
    }

    // Built through the commands, saved, opened and saved again: the same bytes.
    void roundTrip() {
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        QDir().mkpath(m_dir + "/scen");
        // A folder holding a file whose name contains a space, and an empty script, are dropped as
        // paths below.
        WriteTestFile(m_dir + "/scen/a b.xml", "<x/>");
        WriteTestFile(m_dir + "/tool.sh", "");
        TBatch batch;
        QItemSelectionModel selection(&batch);
        TBatch clipboard;
        AppendSelectedJob(batch, &selection, NewVelloranJob("Prod"));
        AppendSelectedJob(batch, &selection, NewRemarkJob());
        // The dropped paths are filed under "Dev"; together with the copy, paste and move steps,
        // the batch ends with six jobs, as checked below.
        AddDroppedPaths(batch, &selection, {m_dir + "/scen", m_dir + "/tool.sh"}, "Dev");
        SelectOnly(&selection, 0, 0);
        CutOrCopyJobs(batch, &selection, clipboard, false);
        PasteJobs(batch, &selection, clipboard);
        SelectOnly(&selection, 1, 1);
        MoveJobs(batch, &selection, true);
        QCOMPARE(batch.count(), 6);
        TFileCommands commands(batch);
        // Given without an extension, the name is saved as round.twk.
        dialogs.setNextFileName(path("round"));
        QCOMPARE(commands.file_saveasClick(), TFileCommands::SaveResult::Saved);
        const QByteArray first = contents(path("round.twk"));
        QVERIFY(first.startsWith("Tarnwick"));
        dialogs.setNextFileName(path("round.twk"));
        QVERIFY(commands.file_openClick());
        QCOMPARE(batch.count(), 6);
        // Removing the file makes the final comparison pass only if the save really writes it
        // again.
        QFile::remove(path("round.twk"));
        // Marks the batch as changed again, as an edit would, before the plain save to the opened
        // path.
        batch.setModified(true);
        QCOMPARE(commands.file_saveClick(), TFileCommands::SaveResult::Saved);
        QCOMPARE(contents(path("round.twk")), first);
        // The whole round trip must run without any question or error box.
        QVERIFY(boxes.boxes.isEmpty());
    }
};

// One test object runs every private slot; Qt Test calls init and cleanup around each test
// function.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"

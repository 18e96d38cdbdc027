#include "common/TestSupport.h"
#include "execution/WorkObjects.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "ui/mainwindow/MainFormUnit.h"
#include "ui/widgets/PanelWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The editor's commands driven through the main window, as a user drives them.
class TestMainCommands : public QObject {
    Q_OBJECT

    QString m_dir;

    QString path(const QString &name) const { return m_dir + QLatin1Char('/') + name; }
    static QStringList parameters(TTarnwickF &w) {
        QStringList out;
        for (const TBatchJob &j : w.batch()->jobs())
            out << j.Parameter;
        return out;
    }
    static void fillBatch(TTarnwickF &w, int rows) {
        QVector<TBatchJob> jobs;
        for (int i = 0; i < rows; ++i) {
            TBatchJob j;
            j.Command = TJobCommand::Run;
            j.FileName = QStringLiteral("/bin/true");
            j.Parameter = QStringLiteral("j%1").arg(i);
            jobs << j;
        }
        w.batch()->setJobs(jobs);
    }

private slots:
    void init() {
        ResetGlobals();
        StartingUp = false;
        QVERIFY(data_GetMem());
        static int n = 0;
        m_dir = TestTempDir() + QStringLiteral("/main%1").arg(++n);
        QVERIFY(QDir().mkpath(m_dir));
        DataDir = m_dir + "/";
    }
    void cleanup() {
        if (!AppClosing)
            data_FreeMem();
    }

    // While a run goes on (here in a job's delay, where events pass) the editor takes no
    // input: its widgets and shortcuts are off and a second run does not start. Closing
    // it then cancels the run and closes once the run has ended, after which nothing
    // of the run is left to be freed under it.
    void editorLockedDuringRun_data() {
        QTest::addColumn<bool>("closeDuringRun");
        QTest::newRow("left open") << false;
        QTest::newRow("closed during the run") << true;
    }
    void editorLockedDuringRun() {
        QFETCH(bool, closeDuringRun);
        LogDir = m_dir + "/logs/";
        QVERIFY(QDir().mkpath(LogDir));
        TTarnwickF w;
        w.show();
        TBatchJob waiting;
        waiting.Command = TJobCommand::Remark;
        waiting.Delay = QStringLiteral("400");
        TBatchJob after = waiting;
        after.Delay = QString();
        w.batch()->setJobs({waiting, after});
        const int runsBefore = Config.Count;
        bool checked = false;
        QTimer::singleShot(100, &w, [&] {
            checked = true;
            QVERIFY(!w.centralWidget()->isEnabled());
            QVERIFY(!w.menuBar()->isEnabled());
            for (QAction *a : w.actions())
                QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
            w.file_executeClick(); // refused: the runner is not entered twice
            QCOMPARE(Config.Count, runsBefore);
            if (closeDuringRun) {
                QVERIFY(!w.close());
                QVERIFY(BatchCancelled);
                QVERIFY(!AppClosing);
            }
        });
        w.file_executeClick();
        QVERIFY(checked);
        QCOMPARE(Config.Count, runsBefore + 1);
        QCOMPARE(BatchCancelled, closeDuringRun);
        QCOMPARE(w.isVisible(), !closeDuringRun);
        QCOMPARE(AppClosing, closeDuringRun);
        if (!closeDuringRun) {
            QVERIFY(w.centralWidget()->isEnabled());
            QVERIFY(w.menuBar()->isEnabled());
        }
    }

    // Closing with changes: the answer and what became of the save.
    void closeQuery_data() {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs"); // the save dialog's choice; "" cancels it
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        const int yes = int(MsgAnswer::Yes), no = int(MsgAnswer::No),
                  cancel = int(MsgAnswer::Cancel);
        QTest::newRow("Cancel") << true << cancel << "" << false << false;
        QTest::newRow("No") << true << no << "" << true << false;
        QTest::newRow("Yes, saved") << true << yes << "" << true << true;
        QTest::newRow("Yes, untitled, saved as") << false << yes << "jobs" << true << true;
        QTest::newRow("Yes, untitled, dialog cancelled") << false << yes << "" << false << false;
        QTest::newRow("Yes, the save fails") << false << yes << "gone/jobs" << false << false;
    }
    void closeQuery() {
        QFETCH(bool, titled);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        MessageRecorder boxes;
        FileDialogRecorder dialogs;
        TTarnwickF w;
        fillBatch(w, 2);
        w.batch()->setFileName(titled ? path("jobs.twk") : QString());
        w.SetModified(true);
        boxes.setNextAnswer(MsgAnswer(answer));
        if (!saveAs.isEmpty())
            dialogs.setNextFileName(path(saveAs));
        w.show();
        QCOMPARE(w.close(), closes);
        QCOMPARE(boxes.questions, QStringList{"Do you want to save changes?"});
        QCOMPARE(QFileInfo::exists(path("jobs.twk")), written);
        // A refused close can be asked again; an allowed one keeps the guard set.
        QCOMPARE(CloseQueryBusy, closes);
        if (!closes) {
            QVERIFY(w.batch()->modified());
            QCOMPARE(w.batch()->count(), 2);
        }
    }

    // One handler for Cut and Copy: the calling item or button decides.
    void cutOrCopyByCaller_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<bool>("cut");
        QTest::newRow("Edit menu Cut") << "edit_cut" << true;
        QTest::newRow("toolbar Cut") << "button_cut" << true;
        QTest::newRow("context menu Cut") << "shortcut_cut" << true;
        QTest::newRow("Edit menu Copy") << "edit_copy" << false;
        QTest::newRow("toolbar Copy") << "button_copy" << false;
        QTest::newRow("context menu Copy") << "shortcut_copy" << false;
    }
    void cutOrCopyByCaller() {
        QFETCH(QString, caller);
        QFETCH(bool, cut);
        MessageRecorder boxes;
        TTarnwickF w;
        fillBatch(w, 3);
        w.SelectJobs({1});
        if (auto *action = w.findChild<QAction *>(caller))
            action->trigger();
        else
            w.findChild<QToolButton *>(caller)->click();
        QCOMPARE(w.jobClipboard()->count(), 1);
        QCOMPARE(w.batch()->count(), cut ? 2 : 3);
        QCOMPARE(w.batch()->modified(), cut);
        QVERIFY(w.edit_paste->isEnabled());
        QCOMPARE(w.button_paste->text(), QStringLiteral("Paste Job"));
    }

    // Keys as a user types them: new job and remark anywhere, list keys in the list.
    void keys() {
        MessageRecorder boxes;
        TTarnwickF w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_J, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(w.batch()->count(), 2);
        QCOMPARE(w.batch()->job(0).Command, TJobCommand::RunVelloran);
        QCOMPARE(w.batch()->job(1).Command, TJobCommand::Remark);
        QCOMPARE(w.SelectedJobs(), QVector<int>{1});
        QVERIFY(w.batch()->modified());
        // The remark's text is typed next, over the placeholder text.
        QCOMPARE(w.focusWidget(), w.edit_parameter->lineEdit());
        QTest::keyClicks(w.edit_parameter->lineEdit(), "Accounts first");
        QCOMPARE(w.batch()->job(1).Parameter, QStringLiteral("Accounts first"));
        // Ctrl+U in the list moves the remark above the job.
        w.l1->setFocus();
        QTest::keyClick(w.l1, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(w.batch()->job(0).Command, TJobCommand::Remark);
        QCOMPARE(w.SelectedJobs(), QVector<int>{0});
        QTest::keyClick(w.l1, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(w.batch()->job(1).Command, TJobCommand::Remark);
        QTest::keyClick(w.l1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.SelectedCount(), 2);
        QTest::keyClick(w.l1, Qt::Key_Delete);
        QCOMPARE(w.batch()->count(), 0);
        QVERIFY(!w.batch()->modified()); // nothing left to save
    }

    // Files dropped on a text field of the panel become jobs, never text in the field.
    void fileDropOnTextField_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<int>("jobs");
        QTest::newRow("a local scenario") << QList<QUrl>{QUrl::fromLocalFile("/s/a.xml")} << 1;
        QTest::newRow("only a web link") << QList<QUrl>{QUrl("https://example.org/a.xml")} << 0;
    }
    void fileDropOnTextField() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(int, jobs);
        MessageRecorder boxes;
        TTarnwickF w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        fillBatch(w, 1);
        w.SelectJobs({0});
        QLineEdit *field = w.edit_parameter->lineEdit();
        const QString before = field->text();
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = field->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QCOMPARE(enter.isAccepted(), jobs > 0);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &drop);
        // Never pasted into the field (which empties when the drop deselects the rows).
        QVERIFY(!field->text().contains("file:") && !field->text().contains("a.xml"));
        if (!jobs)
            QCOMPARE(field->text(), before);
        QCOMPARE(w.batch()->count(), 1 + jobs);
        if (jobs) {
            QCOMPARE(w.batch()->job(1).Parameter, QStringLiteral("\"/s/a.xml\""));
            QVERIFY(w.SelectedJobs().isEmpty());
            QVERIFY(w.batch()->modified());
        }
    }

    // Rows dragged inside the list: the drop target rule and the drop.
    void rowDrag() {
        MessageRecorder boxes;
        TTarnwickF w;
        fillBatch(w, 4);
        w.SelectJobs({1});
        QVERIFY(!w.l1DragOver(1));
        QVERIFY(!w.l1DragOver(0));
        QVERIFY(w.l1DragOver(2));
        w.l1DragDrop(2);
        QCOMPARE(parameters(w), (QStringList{"j0", "j2", "j1", "j3"}));
        QCOMPARE(w.SelectedJobs(), QVector<int>{2});
        QVERIFY(w.button_save->isEnabled());
    }

    // A press on one of several selected rows keeps them selected, ready to be dragged;
    // a click without a drag then selects that row alone.
    void pressOnSelectedRows() {
        MessageRecorder boxes;
        TTarnwickF w;
        fillBatch(w, 4);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.SelectJobs({0, 2});
        const QPoint at = w.l1->visualRect(w.batch()->index(2, 1)).center();
        QTest::mousePress(w.l1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.SelectedJobs(), (QVector<int>{0, 2}));
        QTest::mouseRelease(w.l1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.SelectedJobs(), QVector<int>{2});
    }

    // The recent files: nine at most, the list first cut to eight when full, exact paths.
    void recentFiles_data() {
        QTest::addColumn<QStringList>("added"); // in order
        QTest::addColumn<QStringList>("shown");
        QStringList nine;
        for (int i = 1; i <= 9; ++i)
            nine << QStringLiteral("/d/%1.twk").arg(i);
        QStringList nineShown = nine;
        std::reverse(nineShown.begin(), nineShown.end());
        QTest::newRow("most recent first")
            << QStringList{"/d/a.twk", "/d/b.twk"} << QStringList{"/d/b.twk", "/d/a.twk"};
        QTest::newRow("a tenth pushes the oldest out")
            << (nine + QStringList{"/d/new.twk"})
            << (QStringList{"/d/new.twk"} + nineShown.mid(0, 8));
        QTest::newRow("one of a full list again: eight left")
            << (nine + QStringList{"/d/5.twk"})
            << QStringList{"/d/5.twk", "/d/9.twk", "/d/8.twk", "/d/7.twk",
                           "/d/6.twk", "/d/4.twk", "/d/3.twk", "/d/2.twk"};
        QTest::newRow("the oldest of a full list again comes back on top")
            << (nine + QStringList{"/d/1.twk"}) << (QStringList{"/d/1.twk"} + nineShown.mid(0, 8));
        QTest::newRow("other letter case is another file")
            << QStringList{"/d/Jobs.twk", "/d/jobs.twk"}
            << QStringList{"/d/jobs.twk", "/d/Jobs.twk"};
    }
    void recentFiles() {
        QFETCH(QStringList, added);
        QFETCH(QStringList, shown);
        TTarnwickF w;
        for (const QString &p : added)
            w.mu_AddFile(p);
        QCOMPARE(w.RecentFiles(), shown);
        QVERIFY(w.file_recentfiles->isEnabled());
    }

    // An entry shows "&" as itself and opens the path kept with it.
    void recentFileChosen() {
        MessageRecorder boxes;
        const QString file = path("R&D.twk");
        TBatch saved;
        saved.setJobs({TBatchJob()});
        saved.setFileName(file);
        QVERIFY(SaveBatchFile(saved));
        TTarnwickF w;
        w.mu_AddFile(file);
        w.mu_AddFile(path("other.twk"));
        QAction *entry = w.file_recentfiles->actions().at(1);
        QCOMPARE(entry->text(), QString(file).replace("&", "&&"));
        entry->trigger();
        QCOMPARE(w.batch()->fileName(), file);
        QCOMPARE(w.batch()->count(), 1);
        QCOMPARE(w.RecentFiles().first(), file);
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"

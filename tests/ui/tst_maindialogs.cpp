/*
 * Tests open the editor's dialogs from a main window and check what each one leaves in the window
 * and the batch. A modal dialog is handled by a callback that whenUp queues before the call that
 * opens it. init resets the editor state and cleanup frees the data, so each test starts clean.
 * sampleJobs supplies four rows that every data table indexes: 0 Run, 1 Copy, 2 Run Velloran, 3
 * remark.
 */
#include "common/TestSupport.h"
#include "model/Messages.h"
#include "ui/EditorSupport.h"
#include "ui/dialogs/AboutFormUnit.h"
#include "ui/dialogs/ConfigFormUnit.h"
#include "ui/dialogs/InstanceFormUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// The dialogs as the editor opens them, and what they leave in the window.
class TestMainDialogs : public QObject {
    Q_OBJECT

    static QVector<TBatchJob> sampleJobs() {
        // The order of these jobs is fixed: the data rows below refer to them by index, from 0 to
        // 3.
        TBatchJob run = Job(TJobCommand::Run, "/bin/tool");
        run.WorkingDir = "/w/run";
        run.Parameter = "-x";
        run.Max = "X";
        TBatchJob copy = Job(TJobCommand::Copy, "/a/*.csv");
        copy.Parameter = "/b/";
        TBatchJob velloran = Job(TJobCommand::RunVelloran, "Velloran", "Sandbox");
        velloran.WorkingDir = "Set by Velloran";
        velloran.Parameter = "\"/S/a.xml\"";
        velloran.Wait = "X";
        TBatchJob remark = Job(TJobCommand::Remark);
        remark.Parameter = "note";
        remark.Priority.clear();
        remark.Delay.clear();
        remark.Color = 0x00FFFF;
        return {run, copy, velloran, remark};
    }

    // Acts on the modal dialog of type D once it is up.
    template <typename D> static void whenUp(const std::function<void(D *)> &act) {
        // A zero-delay timer fires only when control returns to an event loop, and the modal
        // dialog's own loop provides that once it is open. So whenUp must be called before the
        // call that opens the dialog, never after it.
        QTimer::singleShot(0, [act] {
            auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
            // If the active modal widget is not a D, QVERIFY records the failure and returns from
            // this lambda, so act never runs.
            QVERIFY(d);
            act(d);
        });
    }

private slots:
    void init() { ResetEditorState(); }
    void cleanup() { data_FreeMem(); }

    // OK of the configuration shows the new default working directory; before,
    // it ran the command rules as if the user had picked the command, which
    // rewrote the selected jobs and marked the batch modified.
    void configOkWritesNothingIntoJobs_data() {
        QTest::addColumn<QVector<int>>("selection");
        QTest::addColumn<QString>("panelDir");
        QTest::newRow("Run job") << QVector<int>{0} << "/w/run";
        QTest::newRow("Run and Copy") << QVector<int>{0, 1} << "/w/run";
        QTest::newRow("Run Velloran") << QVector<int>{2} << "Set by Velloran";
        QTest::newRow("Copy and remark") << QVector<int>{1, 3} << "";
        QTest::newRow("every row") << QVector<int>{0, 1, 2, 3} << "/w/run";
        QTest::newRow("none, Run last shown") << QVector<int>{} << "/new/default";
    }
    void configOkWritesNothingIntoJobs() {
        QFETCH(QVector<int>, selection);
        QFETCH(QString, panelDir);
        TTarnwickF w;
        w.batch()->setJobs(sampleJobs());
        w.show();
        // Selecting Run first makes it the last job shown in the panel. The empty-selection row
        // depends on this to expect "/new/default".
        w.SelectJobs({0});
        w.SelectJobs(selection);
        // A snapshot of every row, so each row can be compared field by field after OK.
        const QVector<TBatchJob> before = w.batch()->jobs();
        whenUp<TConfigForm>([](TConfigForm *d) {
            d->edit_defworkingdir->lineEdit()->setText("/new/default");
            QTest::mouseClick(d->button_ok, Qt::LeftButton);
        });
        w.settings_configClick();
        QCOMPARE(Config.DefaultWorkingDir, QString("/new/default"));
        for (int i = 0; i < before.size(); ++i)
            QVERIFY2(w.batch()->job(i) == before[i], qPrintable(QString("row %1 changed").arg(i)));
        QVERIFY(!w.batch()->modified());
        // The new default is in Config, yet the configuration is not left marked modified.
        QVERIFY(!Config.Modified);
        QCOMPARE(w.SelectedJobs(), selection);
        // The "Copy and remark" case expects an empty field, and the "none" case expects the new
        // default rather than a job's own directory.
        QCOMPARE(w.edit_workingdir->text(), panelDir);
        QVERIFY(!Config.Filling);
        // The panel still writes the user's own changes.
        if (!selection.isEmpty()) {
            w.edit_parameter->lineEdit()->setText("typed");
            QCOMPARE(w.batch()->job(selection.first()).Parameter, QString("typed"));
            QVERIFY(w.batch()->modified());
        }
    }

    // Whichever button closes the instance dialog, the picker lists the instances
    // as they are, and the job list paints instance cells in their new colours.
    void instanceDialogRefreshesWindow_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void instanceDialogRefreshesWindow() {
        QFETCH(bool, ok);
        TTarnwickF w;
        w.batch()->setJobs(sampleJobs());
        w.show();
        w.SelectJobs({2});
        QCOMPARE(w.combo_instance->currentText(), QString("Sandbox"));
        // The instance column of the job list. Row 2's Sandbox cell is yellow before the dialog
        // opens.
        const int instanceColumn = 9;
        QCOMPARE(w.CellColor(2, instanceColumn), QColor(0xFF, 0xFF, 0));
        // Recolours the dialog's row 2 green and adds a new instance named Staging. The dialog is
        // then closed with OK or Cancel.
        whenUp<TInstanceForm>([ok](TInstanceForm *d) {
            d->selectRows({2});
            d->select_color->setColor(0x00FF00);
            QTest::mouseClick(d->button_newinstance, Qt::LeftButton);
            d->edit_name->setText("Staging");
            QTest::mouseClick(ok ? d->button_ok : d->button_cancel, Qt::LeftButton);
        });
        QTest::mouseClick(w.button_editinstances, Qt::LeftButton);
        QStringList items;
        for (int i = 0; i < w.combo_instance->count(); ++i)
            items << w.combo_instance->itemText(i);
        // Cancel keeps Staging out of the picker and keeps the old colour. In neither case is the
        // batch marked modified.
        QStringList expected{"Velloran as last logged in", "Prod", "Sandbox"};
        if (ok)
            expected << "Staging";
        QCOMPARE(items, expected);
        QCOMPARE(w.combo_instance->currentText(), QString("Sandbox"));
        QCOMPARE(w.CellColor(2, instanceColumn), ok ? QColor(0, 0xFF, 0) : QColor(0xFF, 0xFF, 0));
        QVERIFY(!w.batch()->modified());
        // Without a selection the picker shows its first item.
        w.SelectJobs({});
        // Escape closes the dialog. With no row selected, the picker then falls back to index 0.
        whenUp<TInstanceForm>([](TInstanceForm *d) { QTest::keyClick(d, Qt::Key_Escape); });
        w.button_editinstancesClick();
        QCOMPARE(w.combo_instance->currentIndex(), 0);
    }

    // What a browse button puts into a field reaches the jobs as a typed change would.
    void browseButtonsWriteBack_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("workingDir");
        const QString tools = TestTempDir() + "/tools";
        // For Run, the chosen program becomes the file name and its folder becomes the working
        // directory.
        QTest::newRow("Run") << 0 << tools + "/agent" << tools + "/agent" << tools;
        // A cancelled browse keeps the Copy pattern, yet the row is expected to end with an empty
        // working directory instead of "/w/copy", and the batch is still marked modified.
        QTest::newRow("Copy, cancelled") << 1 << ""
                                         << "/a/*.csv"
                                         << "";
    }
    void browseButtonsWriteBack() {
        QFETCH(int, row);
        QFETCH(QString, chosen);
        QFETCH(QString, fileName);
        QFETCH(QString, workingDir);
        // Creates the folder of the program picked in the Run case.
        QDir().mkpath(TestTempDir() + "/tools");
        QVector<TBatchJob> jobs = sampleJobs();
        jobs[1].WorkingDir = "/w/copy";
        TTarnwickF w;
        w.batch()->setJobs(jobs);
        w.show();
        w.SelectJobs({row});
        FileDialogRecorder dialogs;
        dialogs.setNextFileName(chosen);
        QTest::mouseClick(w.edit_filename->button(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(w.batch()->job(row).FileName, fileName);
        QCOMPARE(w.batch()->job(row).WorkingDir, workingDir);
        QVERIFY(w.batch()->modified());
    }

    void editScenarioWithoutCompanion() {
        MessageRecorder boxes;
        // A companion path that does not exist makes the scenario edit end in the single box
        // compared with ErrorText(8), and the batch is left unmodified.
        Config.VelloranExeLocation = "/no/such/Velloran.exe";
        TTarnwickF w;
        w.batch()->setJobs(sampleJobs());
        w.show();
        w.SelectJobs({2});
        w.shortcut_editscenarioClick();
        QCOMPARE(boxes.texts(), QStringList{ErrorText(8)});
        QVERIFY(!w.batch()->modified());
    }

    void aboutBoxBelongsToWindow() {
        // Any count will do; the label must show it in its text.
        Config.Count = 7;
        TTarnwickF w;
        w.show();
        whenUp<TAboutForm>([&w](TAboutForm *d) {
            QCOMPARE(d->parentWidget(), &w);
            QCOMPARE(d->Label6->text(), QString("Batchfiles launched so far: 7"));
            // Clicking Label1 closes the box. The form is still reachable through AboutForm()
            // afterwards, but hidden.
            QTest::mouseClick(d->Label1, Qt::LeftButton);
        });
        w.help_aboutClick();
        QVERIFY(AboutForm() && !AboutForm()->isVisible());
    }
};

QTEST_MAIN(TestMainDialogs)
#include "tst_maindialogs.moc"

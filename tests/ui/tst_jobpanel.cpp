/*
 * Tests the job panel of the main window TTarnwickF: what its controls show for the selected job,
 * which controls each command enables, and which selected rows each field writes back into. Each
 * case resets the editor state, loads jobs into batch(), shows the window and selects rows with
 * SelectJobs before working the controls; Pick chooses a combo item by its text. Results are read
 * from the jobs, from the batch's modified flag and from state(), which turns the panel into one
 * line. The delay field, the colour button and the panel layout are also tested alone.
 */
#include "ui/EditorSupport.h"
#include "ui/widgets/Colors.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

// The job panel: what it shows for the current job, the command rules, and what its
// fields write back into which rows.
class TestJobPanel : public QObject {
    Q_OBJECT

    // The panel's state after the command rules, as one line per control:
    // enabled ("+"/"-") and text, so that a table row reads like the rules.
    static QString state(TTarnwickF &w) {
        // Enabled controls are marked "+", disabled ones "-".
        const auto on = [](QWidget *x) { return QString(x->isEnabled() ? "+" : "-"); };
        // Visibility is checked relative to the window, so the instance combo and colour button
        // read as the command rules left them.
        return QStringList{
            "file" + on(w.edit_filename) + w.edit_filename->text(),
            "dir" + on(w.edit_workingdir) + w.edit_workingdir->text(),
            "par" + on(w.edit_parameter),
            "prio" + on(w.combo_prio) + w.combo_prio->currentText(),
            "mode" + on(w.combo_runmode),
            "delay" + on(w.spin_delay),
            "wait" + on(w.checkbox_wait) + (w.checkbox_wait->isChecked() ? "X" : ""),
            QString("inst") + (w.combo_instance->isVisibleTo(&w) ? "shown" : "hidden"),
            QString("color") + (w.select_color->isVisibleTo(&w) ? "shown" : "hidden"),
        }
            .join(' ');
    }

private slots:
    // Each case starts from a reset editor, and cleanup frees the loaded data.
    void init() { ResetEditorState(); }
    void cleanup() { data_FreeMem(); }

    // Before any row is selected, the panel shows Run Velloran defaults with all its controls
    // disabled, even though jobs are loaded.
    void startsWithDisabledRunVelloranDefaults() {
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::Copy, "a"), Job(TJobCommand::Remark)});
        w.show();
        QCOMPARE(w.combo_command->currentText(), QString("Run Velloran"));
        QCOMPARE(w.edit_filename->text(), QString("Velloran"));
        QCOMPARE(w.edit_workingdir->text(), QString("Set by Velloran"));
        QCOMPARE(w.combo_prio->currentText(), QString("Normal"));
        QCOMPARE(w.spin_delay->text(), QString("0"));
        QVERIFY(w.checkbox_wait->isChecked());
        for (QWidget *c : std::initializer_list<QWidget *>{
                 w.combo_command, w.combo_prio, w.combo_runmode, w.edit_filename, w.edit_parameter,
                 w.spin_delay, w.checkbox_wait, w.edit_workingdir, w.combo_instance})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));

        // Selecting a row enables the panel; losing the selection disables it again.
        w.SelectJobs({0});
        QVERIFY(w.combo_command->isEnabled());
        QCOMPARE(w.combo_command->currentText(), QString("Copy"));
        w.SelectJobs({});
        QVERIFY(!w.combo_command->isEnabled());
        QVERIFY(!w.edit_parameter->isEnabled());
        // Selecting and deselecting alone does not mark the batch as modified.
        QVERIFY(!w.batch()->modified());
    }

    // The user picks each command for one selected job, then for two.
    void commandRules_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("expected");
        // The working directory a Run job is expected to show after Run is picked.
        const QString dflt = "/home/u/VelloranData";
        // Run Velloran locks file name, working directory and priority to fixed text, keeps the
        // wait box checked and shows the instance picker.
        QTest::newRow("Run Velloran") << "Run Velloran" << 1
                                      << "file-Velloran dir-Set by Velloran par+ prio-Normal mode+ "
                                         "delay+ wait+X instshown colorhidden";
        QTest::newRow("Run") << "Run" << 1
                             << "file+ dir+" + dflt +
                                    " par+ prio+Normal mode+ delay+ wait+ insthidden colorhidden";
        // For one row these commands disable run mode and wait. With two rows, run mode, delay and
        // wait stay enabled while the file, directory and priority rules are unchanged.
        for (const char *c : {"Copy", "Rename", "MakeDir"}) {
            QTest::addRow("%s", c)
                << c << 1
                << "file+ dir- par+ prio-Normal mode- delay+ wait- insthidden colorhidden";
            QTest::addRow("%s, two rows", c)
                << c << 2
                << "file+ dir- par+ prio-Normal mode+ delay+ wait+ insthidden colorhidden";
        }
        // These commands also disable the parameter.
        for (const char *c :
             {"Delete", "DelTree", "End Process", "Kill Process", "Text to Clipboard"}) {
            QTest::addRow("%s", c)
                << c << 1
                << "file+ dir- par- prio-Normal mode- delay+ wait- insthidden colorhidden";
            QTest::addRow("%s, two rows", c)
                << c << 2
                << "file+ dir- par- prio-Normal mode+ delay+ wait+ insthidden colorhidden";
        }
        // Remark disables everything but the parameter and shows the colour button instead of the
        // instance picker.
        QTest::newRow("Remark")
            << "Remark" << 1
            << "file- dir- par+ prio-Normal mode- delay- wait- insthidden colorshown";
        QTest::newRow("Remark, two rows")
            << "Remark" << 2
            << "file- dir- par+ prio-Normal mode+ delay+ wait+ insthidden colorshown";
    }
    void commandRules() {
        QFETCH(QString, command);
        QFETCH(int, selected);
        QFETCH(QString, expected);
        TTarnwickF w;
        // Row 0 is a Run job with Wait "X" and row 1 a Copy job; row 0 is the current job in both
        // selections.
        TBatchJob run = Job(TJobCommand::Run, "/bin/true");
        run.Wait = "X";
        w.batch()->setJobs({run, Job(TJobCommand::Copy, "a")});
        w.show();
        w.SelectJobs(selected == 1 ? QVector<int>{0} : QVector<int>{0, 1});
        Pick(w.combo_command, command);
        QCOMPARE(state(w), expected);
        TJobCommand picked;
        // CommandFromName maps the shown name back to the enum, so one check covers every row of
        // the table.
        QVERIFY(CommandFromName(command, &picked));
        QCOMPARE(w.batch()->job(0).Command, picked);
        QVERIFY(w.batch()->modified());
        // With two rows the second keeps Copy: a command is written to the current job only.
        if (selected == 2)
            QCOMPARE(w.batch()->job(1).Command,
                     TJobCommand::Copy); // only the current job's command
    }

    // max and min are the job's flags. "X" in Max shows Maximized, and "X" in Min shows Minimized,
    // which wins when both are set; a lower-case "x" counts as neither. A priority matches
    // regardless of case, and an unknown one leaves the combo text empty.
    void showingAJobChangesNothing_data() {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("prioShown");
        QTest::addColumn<QString>("modeShown");
        QTest::newRow("plain") << "1500"
                               << "High"
                               << ""
                               << ""
                               << "High"
                               << "Normal";
        QTest::newRow("priority in other case") << "0"
                                                << "idle"
                                                << "X"
                                                << ""
                                                << "Idle"
                                                << "Maximized";
        QTest::newRow("delay out of range") << "1234567"
                                            << "Normal"
                                            << ""
                                            << "X"
                                            << "Normal"
                                            << "Minimized";
        QTest::newRow("delay not a number") << "soon"
                                            << "Normal"
                                            << "X"
                                            << "X"
                                            << "Normal"
                                            << "Minimized";
        QTest::newRow("unknown priority") << "-5"
                                          << "Urgent"
                                          << "x"
                                          << ""
                                          << ""
                                          << "Normal";
    }
    void showingAJobChangesNothing() {
        QFETCH(QString, delay);
        QFETCH(QString, priority);
        QFETCH(QString, max);
        QFETCH(QString, min);
        QFETCH(QString, prioShown);
        QFETCH(QString, modeShown);
        TTarnwickF w;
        TBatchJob job = Job(TJobCommand::Run, "/bin/echo");
        job.WorkingDir = "/tmp/work";
        job.Parameter = "hello";
        job.Delay = delay;
        job.Priority = priority;
        job.Max = max;
        job.Min = min;
        job.Wait = "X";
        // A Copy job sits before the tested one, so the panel must show row 1 rather than the
        // first row.
        w.batch()->setJobs({Job(TJobCommand::Copy), job});
        w.show();
        w.SelectJobs({1});
        QCOMPARE(w.edit_filename->text(), QString("/bin/echo"));
        QCOMPARE(w.edit_workingdir->text(), QString("/tmp/work"));
        QCOMPARE(w.edit_parameter->text(), QString("hello"));
        QCOMPARE(w.spin_delay->text(), delay); // as the job holds it, never clamped
        QCOMPARE(w.combo_prio->currentText(), prioShown);
        QCOMPARE(w.combo_runmode->currentText(), modeShown);
        QVERIFY(w.checkbox_wait->isChecked());
        // Showing a job writes nothing back, even for values its controls cannot hold.
        QCOMPARE(w.batch()->job(1), job);
        QVERIFY(!w.batch()->modified());
    }

    // Each field against three selected rows: the first a Run job (current), then a
    // remark and a Run Velloran job.
    void writeBack_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("changed"); // rows changed, by index
        QTest::newRow("file name") << "file"
                                   << "0";
        QTest::newRow("parameter") << "parameter"
                                   << "0";
        QTest::newRow("working directory") << "dir"
                                           << "012";
        QTest::newRow("delay") << "delay"
                               << "012";
        QTest::newRow("priority") << "prio"
                                  << "02";
        QTest::newRow("run mode") << "mode"
                                  << "02";
        QTest::newRow("wait") << "wait"
                              << "02";
        QTest::newRow("colour (current job is no remark)") << "color"
                                                           << "";
    }
    void writeBack() {
        QFETCH(QString, field);
        QFETCH(QString, changed);
        TTarnwickF w;
        // The remark's priority and delay are emptied so that a value written into them shows up
        // as a change.
        TBatchJob remark = Job(TJobCommand::Remark);
        remark.Priority.clear();
        remark.Delay.clear();
        remark.Parameter = "a note";
        const QVector<TBatchJob> before = {Job(TJobCommand::Run, "/bin/true"), remark,
                                           Job(TJobCommand::RunVelloran, "Velloran", "Prod")};
        w.batch()->setJobs(before);
        w.show();
        // Row 0 becomes the current job, as the table expects.
        w.SelectJobs({0, 1, 2});
        QVERIFY(!w.batch()->modified());
        if (field == "file")
            QTest::keyClicks(w.edit_filename->lineEdit(), "x");
        else if (field == "parameter")
            QTest::keyClicks(w.edit_parameter->lineEdit(), "x");
        else if (field == "dir")
            QTest::keyClicks(w.edit_workingdir->lineEdit(), "x");
        else if (field == "delay")
            w.spin_delay->stepBy(1);
        else if (field == "prio")
            Pick(w.combo_prio, "High");
        else if (field == "mode")
            Pick(w.combo_runmode, "Minimized");
        else if (field == "wait")
            w.checkbox_wait->click();
        else if (field == "color")
            w.select_color->setColor(0x0000FF);
        // Each row is compared with its state before the change and the indices are joined, so
        // "02" means rows 0 and 2 changed.
        QString rows;
        for (int i = 0; i < 3; ++i)
            if (w.batch()->job(i) != before[i])
                rows += QString::number(i);
        QCOMPARE(rows, changed);
        QCOMPARE(w.batch()->modified(), !changed.isEmpty());
        // Stepping up once writes "500" even into the remark, whose delay was empty.
        if (field == "delay")
            QCOMPARE(w.batch()->job(1).Delay, QString("500"));
    }

    // Without a selection, edits made in enabled controls change no job and leave the batch
    // unmodified.
    void noSelectionWritesNothing() {
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::Run, "/bin/true")});
        w.show();
        w.EnableJobPanel(); // even a field made usable writes nowhere without a selection
        QTest::keyClicks(w.edit_parameter->lineEdit(), "abc");
        Pick(w.combo_prio, "High");
        QCOMPARE(w.batch()->job(0), Job(TJobCommand::Run, "/bin/true"));
        QVERIFY(!w.batch()->modified());
    }

    // Each keystroke is written to the job, yet the line edit keeps its cursor and undo history.
    // Inserting "X" at position 2 of "--ab" gives "--Xab" in the job with the cursor at 3.
    void typingKeepsCursorAndUndo() {
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::Run, "/bin/true")});
        w.show();
        w.SelectJobs({0});
        QLineEdit *edit = w.edit_parameter->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, "--ab");
        edit->setCursorPosition(2);
        QTest::keyClicks(edit, "X");
        QCOMPARE(w.batch()->job(0).Parameter, QString("--Xab"));
        QCOMPARE(edit->cursorPosition(), 3);
        QVERIFY(edit->isUndoAvailable());
    }

    void remarkShownWithColourAndEmptied() {
        TTarnwickF w;
        TBatchJob dropped = Job(TJobCommand::Remark); // as a dropped folder makes it
        dropped.Parameter = "/data/in";
        TBatchJob coloured = Job(TJobCommand::Remark);
        coloured.Priority.clear();
        coloured.Delay.clear();
        coloured.Color = 0x00FFCC99;
        w.batch()->setJobs({dropped, coloured});
        w.show();
        w.SelectJobs({0});
        // A remark shows the colour label and hides the file name label, while the file name field
        // stays visible but disabled.
        QVERIFY(w.label_color->isVisibleTo(&w));
        QVERIFY(!w.label_filename->isVisibleTo(&w));
        QVERIFY(w.edit_filename->isVisibleTo(&w));
        QVERIFY(!w.edit_filename->isEnabled());
        // The dropped remark shows 13434828, the colour the colour menu lists as Remark Green.
        QCOMPARE(w.select_color->color(), TColor(13434828));
        QCOMPARE(w.edit_parameter->text(), QString("/data/in"));
        // Showing leaves the remark's priority and delay empty and its parameter as dropped,
        // without marking the batch modified.
        QCOMPARE(w.batch()->job(0).Priority, QString());
        QCOMPARE(w.batch()->job(0).Delay, QString());
        QCOMPARE(w.batch()->job(0).Parameter, QString("/data/in"));
        QVERIFY(!w.batch()->modified());
        w.SelectJobs({1});
        QCOMPARE(w.select_color->color(), TColor(0x00FFCC99));
        // For a selected remark the colour button does write: the job takes the new colour and the
        // batch is marked modified.
        w.select_color->setColor(0x000000FF);
        QCOMPARE(w.batch()->job(1).Color, TColor(0x000000FF));
        QVERIFY(w.batch()->modified());
    }

    // Switching a Copy job to Remark empties its file name and working directory and sets the
    // parameter to "name", but keeps its priority and delay.
    void copyJobBecomesRemark() {
        TTarnwickF w;
        TBatchJob copy = Job(TJobCommand::Copy, "/a/*.csv");
        copy.WorkingDir = "/w";
        copy.Priority = "High";
        copy.Delay = "1000";
        w.batch()->setJobs({copy});
        w.show();
        w.SelectJobs({0});
        Pick(w.combo_command, "Remark");
        const TBatchJob &j = w.batch()->job(0);
        QCOMPARE(j.Command, TJobCommand::Remark);
        QCOMPARE(j.Parameter, QString("name"));
        QCOMPARE(j.FileName, QString());
        QCOMPARE(j.WorkingDir, QString());
        QCOMPARE(j.Priority, QString("High"));
        QCOMPARE(j.Delay, QString("1000"));
    }

    // Run Velloran gives only the current job the new command and file name, yet both selected
    // rows take its working directory and the instance shown.
    void twoRowsBecomeRunVelloran() {
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::Copy, "a"), Job(TJobCommand::Run, "/bin/true")});
        w.show();
        w.SelectJobs({0, 1});
        Pick(w.combo_command, "Run Velloran");
        const QString shown = w.combo_instance->currentText();
        QCOMPARE(shown, QString("Velloran as last logged in"));
        QCOMPARE(w.batch()->job(0).Command, TJobCommand::RunVelloran);
        QCOMPARE(w.batch()->job(0).FileName, QString("Velloran"));
        QCOMPARE(w.batch()->job(1).Command, TJobCommand::Run);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(w.batch()->job(i).WorkingDir, QString("Set by Velloran"));
            QCOMPARE(w.batch()->job(i).Instance, shown);
        }
        // Back to Run: instances are emptied, the working directory is the default one.
        Pick(w.combo_command, "Run");
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(w.batch()->job(i).Instance, QString());
            QCOMPARE(w.batch()->job(i).WorkingDir, Config.DefaultWorkingDir);
        }
    }

    // The instance list has three entries. A job's instance is matched to an item regardless of
    // case, and one that is not listed selects no item; neither marks the batch modified. Picking
    // with rows 0 and 1 selected sets the instance of row 0 only, and the Copy row stays empty.
    void instancePicker() {
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::RunVelloran, "Velloran", "sandbox"),
                            Job(TJobCommand::Copy, "a"),
                            Job(TJobCommand::RunVelloran, "Velloran", "Gone")});
        w.show();
        QCOMPARE(w.combo_instance->count(), 3);
        QCOMPARE(w.combo_instance->itemColor(2), QColor(255, 255, 0)); // clYellow
        QCOMPARE(w.combo_instance->itemColor(1), QColor(255, 0, 0));   // $000000FF
        w.SelectJobs({0});
        QCOMPARE(w.combo_instance->currentText(), QString("Sandbox")); // letter case ignored
        w.SelectJobs({2});
        QCOMPARE(w.combo_instance->currentIndex(), -1); // not in the list: no item
        QVERIFY(!w.batch()->modified());

        w.SelectJobs({0, 1});
        Pick(w.combo_instance, "Prod");
        QCOMPARE(w.batch()->job(0).Instance, QString("Prod"));
        QCOMPARE(w.batch()->job(1).Instance, QString());
        QVERIFY(w.batch()->modified());
    }

    // The field steps by 500 and stays within 0 to 999999: text that is no number starts from 0,
    // and 999800 stepped up once stops at 999999.
    void delayFieldSteps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("result");
        QTest::newRow("up") << "0" << 1 << "500";
        QTest::newRow("down at zero") << "0" << -1 << "0";
        QTest::newRow("up near the top") << "999800" << 1 << "999999";
        QTest::newRow("from no number") << "soon" << 1 << "500";
        QTest::newRow("from above the range") << "5000000" << -1 << "999999";
    }
    void delayFieldSteps() {
        QFETCH(QString, text);
        QFETCH(int, steps);
        QFETCH(QString, result);
        TDelayField f;
        f.setText(text);
        f.stepBy(steps);
        QCOMPARE(f.text(), result);
    }

    void delayFieldTakesDigitsOnly() {
        TDelayField f;
        // Emptied first, so the typed keys are all the field holds.
        f.setText(QString());
        f.setFocus();
        QTest::keyClicks(&f, "12a3-4567");
        QCOMPARE(f.text(), QString("123456")); // letters refused, at most six digits
    }

    // The colour menu: every colour has an outlined swatch (white and cream too), the
    // remark colour among them, and the colour in use is the one item marked.
    void colorMenu_data() {
        QTest::addColumn<uint>("color");
        QTest::addColumn<QString>("marked"); // "" for a colour without an item
        QTest::newRow("white") << 0xFFFFFFu << "White";
        QTest::newRow("cream") << 0xF0FBFFu << "Cream";
        // 13434828 is the value the menu labels Remark Green.
        QTest::newRow("remark green") << 13434828u << "Remark Green";
        QTest::newRow("navy") << 0x800000u << "Navy";
        QTest::newRow("a colour of its own") << 0x123456u << "";
    }
    void colorMenu() {
        QFETCH(uint, color);
        QFETCH(QString, marked);
        TColorButton button;
        button.setColor(TColor(color));
        // Emitting aboutToShow stands in for opening the menu; the check marks are read after it.
        emit button.menu()->aboutToShow();
        QStringList checked, names;
        for (QAction *a : button.colorActions()) {
            names << a->text();
            const QImage swatch = a->icon().pixmap(16, 16).toImage();
            QVERIFY2(!swatch.isNull(), qPrintable(a->text()));
            // The swatch centre must be the action's colour as PaintColor paints it with the
            // button's palette.
            const QColor fill = swatch.pixelColor(8, 8);
            QCOMPARE(fill, PaintColor(TColor(a->data().toInt()), button.palette()));
            // The outline differs clearly from a light fill.
            const QColor edge = swatch.pixelColor(1, 8);
            // An edge pixel must differ from the fill by more than 40 in lightness, unless the
            // fill's lightness is below 110.
            QVERIFY2(qAbs(edge.lightness() - fill.lightness()) > 40 || fill.lightness() < 110,
                     qPrintable(a->text()));
            if (a->isChecked()) {
                checked << a->text();
                // The marked item is also drawn bold.
                QVERIFY(a->font().bold());
            }
        }
        QVERIFY(names.contains("Remark Green"));
        QCOMPARE(checked, marked.isEmpty() ? QStringList() : QStringList{marked});

        // Choosing from the menu moves the mark.
        for (QAction *a : button.colorActions())
            if (a->text() == "Teal")
                a->trigger();
        // Teal sets the button to 0x808000.
        QCOMPARE(button.color(), TColor(0x808000));
        // Showing again moves the check mark to Teal alone.
        emit button.menu()->aboutToShow();
        for (QAction *a : button.colorActions())
            QCOMPARE(a->isChecked(), a->text() == "Teal");
    }

    // No two visible controls of the panel overlap, at the smallest window and a wide one.
    void layoutHasNoOverlaps_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("command");
        // 586 is the smallest width and 1119 the default one.
        QTest::newRow("smallest, Run Velloran") << 586 << "Run Velloran";
        QTest::newRow("smallest, Remark") << 586 << "Remark";
        QTest::newRow("default, Run Velloran") << 1119 << "Run Velloran";
        QTest::newRow("default, Copy") << 1119 << "Copy";
        QTest::newRow("wide, Run Velloran") << 1600 << "Run Velloran";
    }
    void layoutHasNoOverlaps() {
        QFETCH(int, width);
        QFETCH(QString, command);
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::Run)});
        w.show();
        w.SelectJobs({0});
        Pick(w.combo_command, command);
        // The resize may be clamped to the minimum width and may land later, so the test waits for
        // the width it can get.
        w.resize(width, 600);
        QVERIFY(QTest::qWaitFor([&] { return w.width() == qMax(width, w.minimumWidth()); }));
        QList<QWidget *> controls;
        // Only direct children of the middle panel count, minus the sub-panels whose names start
        // with "panel_mid_".
        for (QWidget *c :
             w.panel_mid->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(&w) && !c->objectName().startsWith("panel_mid_"))
                controls << c;
        // Every pair of remaining controls is checked, and the failure message names both.
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + " overlaps " +
                                    controls[j]->objectName()));
        // At default width and above, the schedule control must end inside the window.
        if (width >= 1119)
            QVERIFY(w.bit_schedule->geometry().right() < w.width());
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// case.
QTEST_MAIN(TestJobPanel)
#include "tst_jobpanel.moc"

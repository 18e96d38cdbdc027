/*
 * Tests the main window apart from scheduling: the close sequence and its save question, the
 * window title, command captions and enabled states by selection and job clipboard, keyboard
 * shortcuts and focus order, row check boxes and colours, settings restored when shown, layout and
 * accessible names, and placement on the screen. The close sequence is observed through the
 * window's closeHooks, which hook replaces with lambdas that count their calls and return a chosen
 * answer. Each test starts from ResetEditorState with zeroed counters and frees the data in
 * cleanup.
 */
#include "common/TestSupport.h"
#include "execution/CopyUnit.h"
#include "formats/TextFile.h"
#include "settings/RegistryUnit.h"
#include "ui/EditorSupport.h"
#include "ui/widgets/Pictures.h"
#include "ui/widgets/ScheduleLight.h"

#include <QAccessible>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

// The counters record how often each close hook ran. m_secondClosed keeps the result of a close
// requested from inside the save question.
class TestMainWindow : public QObject {
    Q_OBJECT
    int m_questions = 0, m_saves = 0, m_settings = 0, m_closes = 0;
    bool m_secondClosed = true;

    // Installs the close hooks. The save question counts itself and returns answer, and when
    // closeAgain is set it also asks the window to close again from inside the question. The save
    // hook clears the modified flag, so after Yes the batch no longer counts as changed.
    void hook(TTarnwickF &w, TTarnwickF::SaveAnswer answer, bool closeAgain = false) {
        w.closeHooks.askSaveChanges = [this, &w, answer, closeAgain] {
            ++m_questions;
            if (closeAgain) // a second request while the question is open
                m_secondClosed = w.f1CloseQuery();
            return answer;
        };
        w.closeHooks.saveBatch = [this, &w] {
            ++m_saves;
            w.batch()->setModified(false); // saved
        };
        w.closeHooks.saveSettings = [this] { ++m_settings; };
        w.closeHooks.closeStore = [this] { ++m_closes; };
    }

private slots:
    void init() {
        ResetEditorState();
        // The test object lives across all test functions, so the counters must be zeroed here,
        // otherwise counts from one test would add up in the next.
        m_questions = m_saves = m_settings = m_closes = 0;
    }
    void cleanup() { data_FreeMem(); }

    // An unchanged batch closes without asking. A changed one asks once and saves only on Yes, and
    // Cancel keeps the window open.
    void closing_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("saves");
        QTest::newRow("unchanged batch")
            << false << int(TTarnwickF::AnswerCancel) << true << 0 << 0;
        QTest::newRow("changed, Yes") << true << int(TTarnwickF::AnswerYes) << true << 1 << 1;
        QTest::newRow("changed, No") << true << int(TTarnwickF::AnswerNo) << true << 1 << 0;
        QTest::newRow("changed, Cancel")
            << true << int(TTarnwickF::AnswerCancel) << false << 1 << 0;
    }
    void closing() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, questions);
        QFETCH(int, saves);
        TTarnwickF w;
        hook(w, TTarnwickF::SaveAnswer(answer));
        w.batch()->setModified(modified);
        w.show();
        QCOMPARE(w.close(), closes);
        QCOMPARE(m_questions, questions);
        QCOMPARE(m_saves, saves);
        // Settings are saved and the store is closed exactly once when the close goes through, and
        // not at all when it is cancelled.
        QCOMPARE(m_settings, closes ? 1 : 0);
        QCOMPARE(m_closes, closes ? 1 : 0);
        QCOMPARE(AppClosing, closes);
        QCOMPARE(CloseQueryBusy, closes);        // stays set after an allowed close
        QCOMPARE(FileCopier == nullptr, closes); // the work objects are freed
    }

    // A close requested while the save question is open is refused. The first close still
    // completes with one question and one settings save.
    void secondRequestDuringQuestionIsRefused() {
        TTarnwickF w;
        hook(w, TTarnwickF::AnswerNo, true);
        w.batch()->setModified(true);
        w.show();
        QVERIFY(w.close());
        QVERIFY(!m_secondClosed);
        QCOMPARE(m_questions, 1);
        QCOMPARE(m_settings, 1);
    }

    // Calling the close handler twice still saves the settings only once.
    void closeHandlerRunsOnce() {
        TTarnwickF w;
        hook(w, TTarnwickF::AnswerNo);
        w.f1Close();
        w.f1Close();
        QCOMPARE(m_settings, 1);
    }

    // The title is the program name, then " - " and the path once saved, then " *" when changed.
    // The square brackets and ampersand in the path appear literally, not as Qt's [*] placeholder
    // or as a mnemonic.
    void title_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("title");
        QTest::newRow("untitled") << "" << false << "Velloran Tarnwick";
        QTest::newRow("untitled, changed") << "" << true << "Velloran Tarnwick *";
        QTest::newRow("saved") << "/data/b [*] & c.twk" << false
                               << "Velloran Tarnwick - /data/b [*] & c.twk";
        QTest::newRow("saved, changed")
            << "/data/b.twk" << true << "Velloran Tarnwick - /data/b.twk *";
    }
    void title() {
        QFETCH(QString, path);
        QFETCH(bool, modified);
        QFETCH(QString, title);
        TTarnwickF w;
        w.show();
        w.batch()->setFileName(path);
        w.SetModified(modified);
        QCOMPARE(w.windowHandle()->title(), title); // what the window manager is given
        // Save on the toolbar and in the menu is enabled exactly when the batch is modified,
        // matching Config.Modified.
        QCOMPARE(w.button_save->isEnabled(), modified);
        QCOMPARE(w.file_save->isEnabled(), modified);
        QCOMPARE(Config.Modified, modified);
        // The display name is either the application name or unset, so Qt does not add a different
        // name to the title.
        QVERIFY(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName() ||
                QGuiApplication::applicationDisplayName().isEmpty());
    }

    // Captions and enabled states by the number of selected rows and of jobs in the
    // job clipboard, without any menu having been opened (as a shortcut finds them).
    void commandStates_data() {
        // Paste takes the singular caption when the job clipboard holds one job, or when it is
        // empty and fewer than two rows are selected. For example, 2 selected with 0 in the
        // clipboard gives "Paste Jobs", and 2 selected with 1 gives "Paste Job". The other row
        // commands add "s" only with two selected rows.
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("clip");
        QTest::addColumn<QString>("paste");
        QTest::addColumn<QString>("suffix"); // "" or "s" on Start, Delete, Cut, Copy
        for (int sel = 0; sel <= 2; ++sel)
            for (int clip = 0; clip <= 2; ++clip) {
                const bool one = clip == 1 || (clip == 0 && sel < 2);
                QTest::addRow("%d selected, %d in clipboard", sel, clip)
                    << sel << clip << (one ? "Paste Job" : "Paste Jobs") << (sel >= 2 ? "s" : "");
            }
    }
    void commandStates() {
        QFETCH(int, selected);
        QFETCH(int, clip);
        QFETCH(QString, paste);
        QFETCH(QString, suffix);
        TTarnwickF w;
        // Three jobs of different commands allow every selection used here, up to two rows.
        w.batch()->setJobs(
            {Job(TJobCommand::Run), Job(TJobCommand::Copy), Job(TJobCommand::Remark)});
        for (int i = 0; i < clip; ++i)
            w.jobClipboard()->appendJob(Job(TJobCommand::Run));
        w.show();
        // The two-row case selects rows 0 and 2, which are not adjacent.
        w.SelectJobs(selected == 0   ? QVector<int>{}
                     : selected == 1 ? QVector<int>{1}
                                     : QVector<int>{0, 2});
        // The toolbar button, the Edit menu item and the list shortcut must show the same caption.
        for (QString text :
             {w.button_paste->text(), w.edit_paste->text(), w.shortcut_paste->text()})
            QCOMPARE(text, paste);
        for (QString text :
             {w.button_startitem->text(), w.edit_startitem->text(), w.shortcut_startitem->text()})
            QCOMPARE(text, "Start Job" + suffix);
        for (QString text :
             {w.button_delete->text(), w.edit_delete->text(), w.shortcut_delete->text()})
            QCOMPARE(text, "Delete Job" + suffix);
        for (QString text : {w.button_cut->text(), w.edit_cut->text(), w.shortcut_cut->text()})
            QCOMPARE(text, "Cut Job" + suffix);
        for (QString text : {w.button_copy->text(), w.edit_copy->text(), w.shortcut_copy->text()})
            QCOMPARE(text, "Copy Job" + suffix);
        // Row commands are enabled only while a row is selected, and paste only while the job
        // clipboard holds jobs.
        const bool any = selected > 0;
        for (QObject *o : std::initializer_list<QObject *>{
                 w.button_cut, w.button_copy, w.button_delete, w.button_startitem, w.edit_cut,
                 w.edit_copy, w.edit_delete, w.edit_startitem, w.shortcut_cut, w.shortcut_copy,
                 w.shortcut_delete, w.shortcut_startitem})
            QVERIFY2(o->property("enabled").toBool() == any, qPrintable(o->objectName()));
        for (QObject *o :
             std::initializer_list<QObject *>{w.button_paste, w.edit_paste, w.shortcut_paste})
            QVERIFY2(o->property("enabled").toBool() == (clip > 0), qPrintable(o->objectName()));
        // Execute and Delete All stay enabled with no selection, so they depend on the batch
        // having jobs.
        QVERIFY(w.button_execute->isEnabled());
        QVERIFY(w.file_execute->isEnabled());
        QVERIFY(w.edit_deleteall->isEnabled());
        QVERIFY(!w.file_save->isEnabled()); // nothing changed yet: Ctrl+S does nothing
    }

    // With no jobs, batch-wide and row commands are disabled, while making, opening and adding
    // jobs stay enabled.
    void emptyBatchRefusesBatchCommands() {
        TTarnwickF w;
        w.show();
        for (QObject *o : std::initializer_list<QObject *>{
                 w.button_execute, w.file_execute, w.file_saveas, w.edit_deleteall,
                 w.shortcut_selectall, w.edit_startitem, w.shortcut_delete})
            QVERIFY2(!o->property("enabled").toBool(), qPrintable(o->objectName()));
        for (QObject *o :
             std::initializer_list<QObject *>{w.edit_newjob, w.edit_remark, w.settings_scheduler,
                                              w.button_new, w.button_open, w.button_newjob})
            QVERIFY2(o->property("enabled").toBool(), qPrintable(o->objectName()));
        QVERIFY(!w.file_recentfiles->menuAction()->isEnabled());
        w.jobClipboard()->appendJob(Job(TJobCommand::Run)); // whoever fills the job clipboard
        // Paste follows the job clipboard's contents at once, without any new selection.
        QVERIFY(w.button_paste->isEnabled());
        QVERIFY(w.shortcut_paste->isEnabled());
        w.jobClipboard()->clear();
        QVERIFY(!w.edit_paste->isEnabled());
    }

    // Edit Scenario needs exactly one selected row of the scenario command. Down stays enabled
    // with rows 1 and 2 selected, so it follows the current row rather than whether the last row
    // is selected.
    void editScenarioAndMoves_data() {
        QTest::addColumn<QVector<int>>("rows");
        QTest::addColumn<bool>("scenario");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        // rows: 0 Run Velloran, 1 Run, 2 Run Velloran (the last row)
        QTest::newRow("none") << QVector<int>{} << false << false << false;
        QTest::newRow("first, Run Velloran") << QVector<int>{0} << true << false << true;
        QTest::newRow("one Run job") << QVector<int>{1} << false << true << true;
        QTest::newRow("last, Run Velloran") << QVector<int>{2} << true << true << false;
        QTest::newRow("two Run Velloran") << QVector<int>{0, 2} << false << false << true;
        QTest::newRow("current not last, last selected too")
            << QVector<int>{1, 2} << false << true << true;
    }
    void editScenarioAndMoves() {
        QFETCH(QVector<int>, rows);
        QFETCH(bool, scenario);
        QFETCH(bool, up);
        QFETCH(bool, down);
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::RunVelloran, "Velloran"), Job(TJobCommand::Run),
                            Job(TJobCommand::RunVelloran, "Velloran")});
        w.show();
        w.SelectJobs(rows);
        QCOMPARE(w.button_editscenario->isEnabled(), scenario);
        QCOMPARE(w.shortcut_editscenario->isEnabled(), scenario);
        QCOMPARE(w.shortcut_up->isEnabled(), up);
        QCOMPARE(w.shortcut_down->isEnabled(), down);
    }

    // Keys the job list's context menu uses act on jobs only while the list has the focus.
    void listShortcutsStayInTheList_data() {
        // Delete is sent without modifiers and the other keys with Ctrl.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("action");
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << "shortcut_paste";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << "shortcut_copy";
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << "shortcut_cut";
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << "shortcut_selectall";
        QTest::newRow("Del") << int(Qt::Key_Delete) << "shortcut_delete";
    }
    void listShortcutsStayInTheList() {
        QFETCH(int, key);
        QFETCH(QString, action);
        const Qt::KeyboardModifiers mods =
            key == Qt::Key_Delete ? Qt::NoModifier : Qt::ControlModifier;
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::Run, "/bin/true")});
        w.jobClipboard()->appendJob(Job(TJobCommand::Copy));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.SelectJobs({0});
        auto *a = w.findChild<QAction *>(action);
        // The action must exist and be enabled, so a missing trigger below comes from where the
        // focus is, not from a disabled command.
        QVERIFY(a && a->isEnabled());
        QSignalSpy fired(a, &QAction::triggered);
        // The system clipboard holds text, so Ctrl+V in the line edit has something to insert.
        QApplication::clipboard()->setText("pasted");
        QLineEdit *edit = w.edit_parameter->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, "abc");
        // The cursor now sits between b and c. Ctrl+V turns abc into abpastedc, and Del removes
        // the c, leaving ab.
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key(key), mods);
        // The key stayed in the edit: the action did not fire, and the batch still holds its one
        // job.
        QCOMPARE(fired.count(), 0);
        QCOMPARE(w.batch()->count(), 1);
        if (key == Qt::Key_V)
            QCOMPARE(edit->text(), QString("abpastedc"));
        if (key == Qt::Key_Delete)
            QCOMPARE(edit->text(), QString("ab"));
        // The same key with the list focused does fire the action, once.
        w.l1->setFocus();
        QTest::keyClick(w.l1, Qt::Key(key), mods);
        QCOMPARE(fired.count(), 1);
    }

    // At start the keyboard is in the job list, its mark on the first row: arrows and
    // Ctrl+End move through the jobs at once, a screen reader announces the list, and
    // Tab goes from the list to the panel without stopping on toolbar buttons.
    void keyboardStartsInTheList() {
        TTarnwickF w;
        w.batch()->setJobs(
            {Job(TJobCommand::Run), Job(TJobCommand::Copy), Job(TJobCommand::Remark)});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.l1);
        QCOMPARE(w.l1->currentIndex().row(), 0);
        QCOMPARE(w.SelectedCount(), 0);
        // Following focusChild down the accessibility tree reaches the deepest focused element,
        // which may be a cell. Walking its parents must then reach the list.
        QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(&w);
        while (focus && focus->focusChild())
            focus = focus->focusChild();
        bool inList = false;
        for (QAccessibleInterface *ai = focus; ai && !inList; ai = ai->parent())
            inList = ai->object() == w.l1;
        QVERIFY(inList);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.l1)->text(QAccessible::Name),
                 QString("Jobs/Scenarios in Batch"));

        // The mark is drawn over the whole row: the first and last cells of the row show it.
        const QImage marked = w.l1->viewport()->grab().toImage();
        // A second grab without focus gives the unmarked image. qWaitFor holds off that grab until
        // the focus has really left the list.
        w.l1->clearFocus();
        QVERIFY(QTest::qWaitFor([&] { return !w.l1->hasFocus(); }));
        const QImage plain = w.l1->viewport()->grab().toImage();
        w.l1->setFocus();
        // Pixels are compared along row 0's full height, in the middle of the first column and of
        // the last column. The last column is checked only when its middle lies inside the grabbed
        // width.
        const int rowY = w.l1->rowViewportPosition(0);
        const int lastX = w.l1->columnViewportPosition(TBatch::ColumnCount - 1) +
                          w.l1->columnWidth(TBatch::ColumnCount - 1) / 2;
        const auto differs = [&](int x) {
            for (int y = rowY; y < rowY + w.l1->rowHeight(0); ++y)
                if (marked.pixel(x, y) != plain.pixel(x, y))
                    return true;
            return false;
        };
        QVERIFY(differs(w.l1->columnWidth(0) / 2));
        if (lastX < marked.width())
            QVERIFY(differs(lastX));

        QTest::keyClick(w.l1, Qt::Key_End, Qt::ControlModifier); // the mark moves, as Ctrl does
        QCOMPARE(w.l1->currentIndex().row(), 2);
        // Up from row 2 moves to row 1 and selects it, so the selection follows the mark on a
        // plain arrow key.
        QTest::keyClick(w.l1, Qt::Key_Up);
        QCOMPARE(w.SelectedJobs(), QVector<int>{1});

        // Tab is pressed until focus returns to the list or a widget repeats. No stop may lie in
        // the top panel, the first stop must be in the middle panel, and the cycle must end back
        // at the list.
        QList<QWidget *> stops;
        QWidget *at = w.l1;
        do {
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            QVERIFY(at);
            QVERIFY2(!w.panel_top->isAncestorOf(at), qPrintable(at->objectName()));
            stops << at;
        } while (at != w.l1 && !stops.mid(0, stops.size() - 1).contains(at));
        QCOMPARE(at, w.l1);
        QVERIFY(stops.size() > 1 && w.panel_mid->isAncestorOf(stops.first()));
    }

    // The window's keys: the menus' own and those a Linux desktop's programs share, wherever
    // the focus is in the window, and no key given to two commands.
    void windowShortcuts_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("action");
        QTest::newRow("Ctrl+Q") << QKeySequence("Ctrl+Q") << "file_exit";
        QTest::newRow("Ctrl+Shift+S") << QKeySequence("Ctrl+Shift+S") << "file_saveas";
        QTest::newRow("Ctrl+S") << QKeySequence("Ctrl+S") << "file_save";
    }
    void windowShortcuts() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, action);
        TTarnwickF w;
        hook(w, TTarnwickF::AnswerCancel);
        w.batch()->setJobs({Job(TJobCommand::Remark)});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.SelectJobs({0});
        auto *a = w.findChild<QAction *>(action);
        QVERIFY(a);
        // The action carries exactly the expected key sequence.
        QCOMPARE(a->shortcut(), keys);
        // Every action shortcut in the window is gathered by its key sequence. A second action
        // with the same keys fails the test, and the message names both actions.
        QMap<QKeySequence, QString> owners;
        for (QAction *other : w.findChildren<QAction *>()) {
            if (other->shortcut().isEmpty())
                continue;
            QVERIFY2(!owners.contains(other->shortcut()),
                     qPrintable(other->objectName() + " and " + owners.value(other->shortcut())));
            owners.insert(other->shortcut(), other->objectName());
        }
        // Disconnected: the spy sees the key reach the command without running it.
        a->disconnect(&w);
        QSignalSpy fired(a, &QAction::triggered);
        // The action is enabled by force, so Save, disabled while nothing has changed, still shows
        // whether the key reaches it.
        a->setEnabled(true);
        // Only the first key of the sequence is sent; each sequence in the data has a single key.
        const QKeyCombination combo = keys[0];
        // The key is sent once with the list focused and once with the parameter edit focused, so
        // two triggers show it works from either place.
        for (QWidget *focus :
             {static_cast<QWidget *>(w.l1), static_cast<QWidget *>(w.edit_parameter->lineEdit())}) {
            focus->setFocus();
            QTest::keyClick(focus, combo.key(), combo.keyboardModifiers());
        }
        QCOMPARE(fired.count(), 2);
        // The window is still shown, because the action was disconnected and the close hook would
        // answer Cancel.
        QVERIFY(w.isVisible());
    }

    void rowCheckBoxMarksModified_data() {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("mouse") << true;
        QTest::newRow("space bar") << false;
    }
    // Toggling row 1's check box, by mouse or by space bar, disables only that job and marks the
    // batch changed, which shows as " *" in the title.
    void rowCheckBoxMarksModified() {
        QFETCH(bool, mouse);
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::Run, "/bin/true"), Job(TJobCommand::Copy)});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QModelIndex cell = w.batch()->index(1, 0);
        if (mouse) {
            // The check box rectangle is worked out as the style lays out an item with a check
            // indicator, so the click lands on the box itself.
            QStyleOptionViewItem opt;
            opt.initFrom(w.l1);
            opt.rect = w.l1->visualRect(cell);
            opt.features =
                QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            const QRect box =
                w.l1->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w.l1);
            QTest::mouseClick(w.l1->viewport(), Qt::LeftButton, {}, box.center());
        } else {
            w.l1->setFocus();
            w.l1->setCurrentIndex(w.batch()->index(1, 3)); // any cell of the row
            QTest::keyClick(w.l1, Qt::Key_Space);
        }
        QVERIFY(!w.batch()->job(1).Enabled);
        QVERIFY(w.batch()->job(0).Enabled);
        QVERIFY(w.batch()->modified());
        QVERIFY(w.windowTitle().endsWith(" *"));
    }

    // Remarks colour the whole row. Colour 0 gives the pale colour, and any other value is read as
    // 0x00BBGGRR, so 0x00FF8000 gives red 0, green 0x80 and blue 0xFF. Scenario rows stay white
    // and colour only the instance cell, matched without regard to case; an unknown instance, an
    // unreadable colour or a system colour name leaves it white.
    void rowColours_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QColor>("row");
        QTest::addColumn<QColor>("instanceCell");
        const QColor white(Qt::white), pale(0xCC, 0xFF, 0xCC);
        const int remark = int(TJobCommand::Remark), velloran = int(TJobCommand::RunVelloran);
        QTest::newRow("remark, colour 0") << remark << 0 << "" << pale << pale;
        QTest::newRow("remark, own colour")
            << remark << 0x00FF8000 << "" << QColor(0, 0x80, 0xFF) << QColor(0, 0x80, 0xFF);
        QTest::newRow("remark naming an instance") << remark << 0 << "Prod" << pale << pale;
        QTest::newRow("Run Velloran, no instance") << velloran << 0 << "" << white << white;
        QTest::newRow("Run Velloran, default entry")
            << velloran << 0 << "Velloran as last logged in" << white << white;
        QTest::newRow("Run Velloran, Prod") << velloran << 0 << "Prod" << white << QColor(Qt::red);
        QTest::newRow("Run Velloran, other case")
            << velloran << 0 << "SANDBOX" << white << QColor(Qt::yellow);
        QTest::newRow("Run Velloran, unknown") << velloran << 0 << "Gone" << white << white;
        QTest::newRow("Run Velloran, unreadable colour")
            << velloran << 0 << "Broken" << white << white;
        QTest::newRow("Run Velloran, system colour") << velloran << 0 << "Window" << white << white;
        QTest::newRow("Copy naming an instance")
            << int(TJobCommand::Copy) << 0 << "Prod" << white << white;
    }
    void rowColours() {
        QFETCH(int, command);
        QFETCH(int, color);
        QFETCH(QString, instance);
        QFETCH(QColor, row);
        QFETCH(QColor, instanceCell);
        // Two extra instances: one whose colour cannot be read and one given a system colour name.
        InstancePaths << "Broken=/reg/b.reg"
                      << "Window=/reg/w.reg";
        InstanceColors << "Broken=greenish"
                       << "Window=clWindow";
        MessageRecorder boxes;
        TTarnwickF w;
        QCOMPARE(boxes.texts(),
                 QStringList{"'greenish' is not a valid integer value"}); // told once, here
        TBatchJob j = Job(TJobCommand(command), "x", instance);
        j.Color = color;
        w.batch()->setJobs({j});
        w.show();
        w.l1->grab(); // paints every cell
        // Cells 0 and 3 show the row colour, and cell 9 shows the colour the instance gives.
        QCOMPARE(w.CellColor(0, 0), row);
        QCOMPARE(w.CellColor(0, 3), row);
        QCOMPARE(w.CellColor(0, 9), instanceCell);
        QCOMPARE(boxes.boxes.size(), 1); // painting never shows a box
    }

    // The recent files and column widths stored in the settings file come back when the
    // window is shown; the View options write the settings at once.
    void settingsWhenShown() {
        // A temporary folder holds the settings and nine batch files, two of which are never
        // created.
        QTemporaryDir dir(TestTempDir() + "/editor-XXXXXX");
        // The registry directory variable points at a path inside the temporary folder that is
        // never created.
        qputenv("TARNWICK_REGISTRY_DIR", dir.filePath("no-registry").toUtf8());
        SettingsDir = dir.filePath("settings/");
        QStringList files;
        for (int i = 0; i < 9; ++i) {
            files << dir.filePath(QString("batch%1.twk").arg(i));
            if (i != 3 && i != 8) { // 3 and 8 name files that are gone
                QFile f(files.last());
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        QDir().mkpath(SettingsDir);
        // Column3 holds a number and is applied. Column4 does not, so column 4 keeps the width it
        // had before showing.
        QByteArray ini = "[Form]\r\nColumn3=222\r\nColumn4=wide\r\n[Recent Files]\r\n";
        for (int i = 8; i >= 0; --i) // key order in the file does not matter
            ini += QString("%1=%2\r\n").arg(i).arg(files[i]).toUtf8();
        QFile f(SettingsDir + "Tarnwick.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        Reg_init();
        {
            TTarnwickF w;
            const int designWidth4 = w.l1->columnWidth(4);
            w.show();
            // Recent files come back in key order 0 to 8, with the missing 3 and 8 dropped.
            QCOMPARE(w.RecentFiles(), (QStringList{files[0], files[1], files[2], files[4], files[5],
                                                   files[6], files[7]}));
            QVERIFY(w.file_recentfiles->menuAction()->isEnabled());
            QCOMPARE(w.l1->columnWidth(3), 222);
            QCOMPARE(w.l1->columnWidth(4), designWidth4);

            // show_toolbar is checked exactly when Config.Small is set. Triggering it clears Small
            // and hides the top panel.
            Config.Small = true;
            w.ShowOptionChecks();
            QVERIFY(w.show_toolbar->isChecked());
            w.show_toolbar->trigger();
            QVERIFY(!Config.Small);
            QVERIFY(!w.show_toolbar->isChecked());
            QVERIFY(!w.panel_top->isVisible());
            w.show_splashscreen->trigger();
            // The values in memory are then changed on purpose, so reloading the file shows what
            // the triggers wrote to it.
            const bool splash = Config.ShowSplash;
            Config.Small = true;
            Config.ShowSplash = !splash;
            Reg_LoadConfig(); // what the file now says
            QVERIFY(!Config.Small);
            QCOMPARE(Config.ShowSplash, splash);
            w.show_toolbar->trigger();
            QVERIFY(w.panel_top->isVisible());
        }
        // The registry is closed only after the window's scope has ended and the window is gone.
        Reg_Close();
    }

    void layoutAndNames() {
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::RunVelloran, "Velloran")});
        w.show();
        // Sizes are compared after scaling the design values through the window's px.
        QCOMPARE(w.minimumSize(), QSize(w.px(586), w.px(330)));
        QCOMPARE(w.panel_top->height(), w.px(47));
        QCOMPARE(w.panel_mid->height(), w.px(99));
        QCOMPARE(w.panel_status->height(), w.px(31));
        QCOMPARE(w.panel_status->text(), QString("--- Jobs/Scenarios in Batch ---"));
        // The top panel's last line lies above the middle panel's first, so the two do not
        // overlap.
        QVERIFY(w.panel_top->mapTo(&w, QPoint(0, w.panel_top->height() - 1)).y() <
                w.panel_mid->mapTo(&w, QPoint(0, 0)).y());
        QHeaderView *header = w.l1->horizontalHeader();
        QStringList captions;
        for (int c = 0; c < TBatch::ColumnCount; ++c) {
            captions << w.batch()->headerData(c, Qt::Horizontal).toString();
            // Each column is at least as wide as its header caption needs and as its scaled
            // default width.
            QVERIFY2(w.l1->columnWidth(c) >= header->sectionSizeHint(c),
                     qPrintable(captions.last()));
            QVERIFY(w.l1->columnWidth(c) >= w.px(TBatch::defaultColumnWidth(c)));
        }
        QCOMPARE(captions.first(), QString("[Enable] Command"));
        QCOMPARE(captions.last(), QString("Salesforce Instance"));

        // Every toolbar button shows its whole caption and a picture, also the longer
        // captions of a selection of several rows.
        w.batch()->appendJob(Job(TJobCommand::Run));
        w.jobClipboard()->setJobs({Job(TJobCommand::Run), Job(TJobCommand::Run)});
        w.SelectJobs({0, 1});
        QCOMPARE(w.button_delete->text(), QString("Delete Jobs"));
        for (QToolButton *b :
             w.panel_top->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (b->objectName() == "qt_toolbar_ext_button") // the toolbar's own overflow button
                continue;
            QVERIFY(!b->icon().isNull());
            // Each button is at least as wide as it asks to be, so its caption is not cut.
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        }
        // Every built-in picture can be drawn at 16 by 16.
        for (int i = 0; i < PictureCount; ++i)
            QVERIFY(!OwnPicture(i).pixmap(16, 16).toImage().isNull());

        // Every control of the panel has a name a screen reader can say.
        for (QWidget *c : w.panel_mid->findChildren<QWidget *>()) {
            // Controls that take no focus, labels and popups are skipped.
            if (!c->focusPolicy() || qobject_cast<QLabel *>(c) ||
                c->window() != &w) // popups are their own windows
                continue;
            QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(c);
            QVERIFY(ai);
            QVERIFY2(!ai->text(QAccessible::Name).isEmpty(),
                     qPrintable(c->objectName() + " has no name"));
        }
        QCOMPARE(
            QAccessible::queryAccessibleInterface(w.button_editinstances)->text(QAccessible::Name),
            QString("Edit Instances..."));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.led_onoff)->text(QAccessible::Name),
                 QString("Not Scheduled"));
        // The indicator's accessible name follows its on state.
        w.led_onoff->setOn(true);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.led_onoff)->text(QAccessible::Name),
                 QString("Scheduled"));
    }

    void placement_data() {
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QPoint>("placed");
        const QRect area(0, 0, 1280, 770);
        // The window is kept inside the area. Past the left or top it lands 10 pixels in, and past
        // the right or bottom it is moved back to end at the edge: 1280 - 600 = 680 and 770 - 400
        // = 370.
        QTest::newRow("inside") << QRect(100, 50, 600, 400) << QPoint(100, 50);
        QTest::newRow("left of and above the screen") << QRect(-40, -5, 600, 400) << QPoint(10, 10);
        QTest::newRow("past the right and bottom") << QRect(900, 600, 600, 400) << QPoint(680, 370);
    }
    void placement() {
        QFETCH(QRect, start);
        QFETCH(QPoint, placed);
        TTarnwickF w;
        w.setGeometry(start);
        w.SetFormBounds(QRect(0, 0, 1280, 770));
        QCOMPARE(w.frameGeometry().topLeft(), placed);
        // Centring puts the frame's top-left at half the spare width and height of the area.
        w.CenterMainForm(QRect(0, 0, 1280, 770));
        QCOMPARE(w.frameGeometry().topLeft(), QPoint((1280 - w.frameGeometry().width()) / 2,
                                                     (770 - w.frameGeometry().height()) / 2));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

/*
 * Drives the instance dialog TInstanceForm as a user would and checks its rows, selection, enabled
 * controls and focus. It also checks what OK writes to the InstancePaths and InstanceColors lists
 * and to the settings file. Both lists hold one "name=value" entry per instance, and the form
 * reads them when shown. init gives every case, data rows included, a fresh settings folder and a
 * single protected entry whose path is "default"; cleanup closes the registry and empties the
 * lists. The helpers turn the form's rows into name lists and one-based digit strings such as "24"
 * into zero-based row indices.
 */
#include "common/TestSupport.h"
#include "formats/TextFile.h"
#include "model/Globals.h"
#include "settings/Config.h"
#include "settings/RegistryUnit.h"
#include "ui/dialogs/InstanceFormUnit.h"
#include "ui/widgets/PanelWidgets.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Five instances "1".."5" with paths "/p1".."/p5".
void fiveInstances(QStringList &paths, QStringList &colors) {
    // Clearing first drops the protected default entry that init set, so all five rows are
    // ordinary and row i holds the instance named i+1.
    paths.clear();
    colors.clear();
    for (int i = 1; i <= 5; ++i) {
        // Both placeholders take i, so i = 3 gives "3=/p3".
        paths << QString("%1=/p%1").arg(i);
        colors << QString("%1=clSilver").arg(i);
    }
}

// Names of all rows in display order, which moveAndDrop joins into strings such as "24135".
QStringList names(const TInstanceForm &form) {
    QStringList n;
    for (const auto &r : form.rows())
        n << r.name;
    return n;
}

// Maps each selected index through one snapshot of rows(), so the names come in the order
// SelectedRows returns them.
QStringList selectedNames(const TInstanceForm &form) {
    QStringList n;
    const auto all = form.rows();
    for (int r : form.SelectedRows())
        n << all[r].name;
    return n;
}

// Each digit becomes a zero-based row: "24" gives {1, 3}.
QVector<int> rowsOf(const QString &oneBased) {
    QVector<int> v;
    for (QChar c : oneBased)
        v << c.digitValue() - 1;
    return v;
}

} // namespace

class TestInstanceForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/instances-XXXXXX"};
    // References to the globals themselves, so the lists a test assigns are what the form reads on
    // show and what OK writes back.
    QStringList &m_paths = InstancePaths;
    QStringList &m_colors = InstanceColors;
    // Counts cases so that init can give each one a folder of its own.
    int m_case = 0;

    QString iniPath() const { return SettingsDir + "Tarnwick.ini"; }
    // Raw bytes, empty when the file cannot be opened, let the cancel and refusal tests prove the
    // file was left byte for byte as it was.
    QByteArray iniBytes() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads a section back through the settings file, for comparing with the in-memory
    // "name=value" lists.
    QStringList iniSection(const QString &section) const {
        return SettingsFile()->ReadSectionValues(section);
    }

private slots:
    void init() {
        // Globals and Config are reset before the lists are filled, so state from the previous
        // case cannot reach the form.
        ResetGlobals();
        Config = TConfig();
        m_paths.clear();
        m_colors.clear();
        m_paths = QStringList{"Velloran as last logged in=default"};
        m_colors = QStringList{"Velloran as last logged in=clWhite"};
        DataDir = m_dir.path() + "/data/";
        QDir().mkpath(DataDir);
        // Pre-increment makes the first case use "case1/"; a new folder per case keeps an ini
        // saved by one case from being read by the next.
        SettingsDir = m_dir.filePath(QString("case%1/").arg(++m_case));
        // The registry location is set before Reg_init so that it lies inside the temporary
        // directory.
        qputenv("TARNWICK_REGISTRY_DIR", m_dir.filePath("no-registry").toUtf8());
        Reg_init();
    }
    void cleanup() {
        // The registry is closed before the lists are cleared; the next init opens it again.
        Reg_Close();
        InstancePaths.clear();
        InstanceColors.clear();
    }

    // With only the protected entry, the form selects it and shows its name. Every editor and the
    // delete and move buttons stay disabled, while New and OK stay usable and the focus is on the
    // list.
    void defaultListShowsProtectedRow() {
        TInstanceForm form;
        form.show();
        QCOMPARE(form.rows().size(), 1);
        QCOMPARE(form.rows()[0],
                 (TInstanceForm::Row{"Velloran as last logged in", "default", clWhite}));
        QCOMPARE(form.SelectedRows(), QVector<int>{0});
        QCOMPARE(form.edit_name->text(), QString("Velloran as last logged in"));
        // The accessible name labels which control failed.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 form.edit_name, form.edit_path, form.select_color, form.button_deleteinstance,
                 form.button_moveup, form.button_movedown})
            QVERIFY2(!w->isEnabled(), qPrintable(w->accessibleName()));
        QVERIFY(form.button_newinstance->isEnabled() && form.button_ok->isEnabled());
        QCOMPARE(form.focusWidget(), form.l2);
    }

    // The protected entry blocks the editors only while it is the first selected row.
    // The Name column is as wide as its longest name in the font in use, also after a
    // rename; the Path column gives up the room and keeps enough of its own.
    void nameColumnShowsWholeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("default entry") << "Velloran as last logged in";
        QTest::newRow("a team's sandbox") << "Sandbox of the finance team";
    }
    void nameColumnShowsWholeNames() {
        QFETCH(QString, name);
        // The default entry is already in the list; any other name is appended as a last, ordinary
        // row.
        if (name != m_paths.first().section('=', 0, 0)) {
            m_paths << name + "=/reg/team.reg";
            m_colors << name + "=clYellow";
        }
        TInstanceForm form;
        form.show();
        // A name counts as whole when the column is at least its advance plus 8 pixels.
        const auto whole = [&form](const QString &text) {
            return form.l2->columnWidth(0) >= form.l2->fontMetrics().horizontalAdvance(text) + 8;
        };
        QVERIFY(whole(name));
        QVERIFY(form.l2->columnWidth(1) >= 150);
        // Selecting the last row picks the team entry, or the protected entry in the default case,
        // where the editor stays disabled and the rename is skipped.
        form.l2->selectRow(form.l2->rowCount() - 1);
        if (form.edit_name->isEnabled()) {
            // Typing a longer name must widen the Name column at once while the Path column keeps
            // at least 150 pixels.
            form.edit_name->setText(name + " (EU)");
            QCOMPARE(form.rows().last().name, name + " (EU)");
            QVERIFY(whole(name + " (EU)"));
            QVERIFY(form.l2->columnWidth(1) >= 150);
        }
    }

    // The list is "a", the protected entry, then "b". A selection whose first row is the protected
    // one locks the editors. Otherwise delete removes every selected row, the protected one
    // included, as "second of two" ends with only "b".
    void protectedRow_data() {
        QTest::addColumn<QVector<int>>("selection");
        QTest::addColumn<int>("focusRow"); // the row with the focus mark; -1: the last selected
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QStringList>("afterDelete");
        QTest::addColumn<QVector<int>>("selectedAfter");
        // focusRow -1 puts the focus mark on the last selected row. After a delete the selection
        // stays empty unless the focus mark sat on a surviving row, as in the last case, where "a"
        // stays selected.
        QTest::newRow("alone") << QVector<int>{1} << -1 << false << QStringList() << QVector<int>();
        QTest::newRow("first of two")
            << QVector<int>{1, 2} << -1 << false << QStringList() << QVector<int>();
        QTest::newRow("second of two")
            << QVector<int>{0, 1} << -1 << true << QStringList{"b"} << QVector<int>();
        QTest::newRow("other row")
            << QVector<int>{2} << -1 << true << QStringList{"a", "Velloran as last logged in"}
            << QVector<int>();
        QTest::newRow("focus mark on a row that stays")
            << QVector<int>{2} << 0 << true << QStringList{"a", "Velloran as last logged in"}
            << QVector<int>{0};
    }
    void protectedRow() {
        QFETCH(QVector<int>, selection);
        QFETCH(int, focusRow);
        QFETCH(bool, editable);
        QFETCH(QStringList, afterDelete);
        QFETCH(QVector<int>, selectedAfter);
        m_paths = QStringList{"a=/a", "Velloran as last logged in=default", "b=/b"};
        m_colors = QStringList{"a=clRed", "Velloran as last logged in=clWhite", "b=clLime"};
        TInstanceForm form;
        form.show();
        form.selectRows(selection);
        // NoUpdate moves only the focus mark and leaves the selection made by selectRows as it
        // was.
        form.l2->selectionModel()->setCurrentIndex(
            form.l2->model()->index(focusRow < 0 ? selection.last() : focusRow, 0),
            QItemSelectionModel::NoUpdate);
        QCOMPARE(form.edit_name->isEnabled(), editable);
        QCOMPARE(form.button_deleteinstance->isEnabled(), editable);
        QCOMPARE(form.button_moveup->isEnabled(), editable);
        // The caption switches to the plural as soon as more than one row is selected.
        QCOMPARE(form.button_deleteinstance->text(),
                 selection.size() > 1 ? QString("Delete Instances") : QString("Delete Instance"));
        // A locked selection is not deleted, so the remaining checks apply only to editable cases.
        if (!editable)
            return;
        QTest::mouseClick(form.button_deleteinstance, Qt::LeftButton);
        QCOMPARE(names(form), afterDelete);
        QCOMPARE(form.SelectedRows(), selectedAfter);
        // The editors follow the new selection: enabled and showing "a" when a row stays selected,
        // disabled and empty otherwise.
        QCOMPARE(form.edit_name->isEnabled(), !selectedAfter.isEmpty());
        QCOMPARE(form.edit_name->text(), selectedAfter.isEmpty() ? QString() : QString("a"));
    }

    // Each click appends a row named "New Instance" with an empty path and colour 0x00FFFF,
    // selects only the newest row and puts the focus in the name editor.
    void newInstanceTwice() {
        TInstanceForm form;
        form.show();
        QTest::mouseClick(form.button_newinstance, Qt::LeftButton);
        QTest::mouseClick(form.button_newinstance, Qt::LeftButton);
        const auto rows = form.rows();
        QCOMPARE(rows.size(), 3);
        for (int i : {1, 2})
            QCOMPARE(rows[i], (TInstanceForm::Row{"New Instance", "", TColor(0x00FFFF)}));
        QCOMPARE(form.SelectedRows(), QVector<int>{2});
        QVERIFY(form.edit_name->isEnabled() && form.edit_path->isEnabled() &&
                form.select_color->isEnabled());
        QCOMPARE(form.edit_name->text(), QString("New Instance"));
        QCOMPARE(form.select_color->color(), TColor(0x00FFFF));
        QCOMPARE(form.focusWidget(), form.edit_name);
    }

    // Editors change only the first selected row, with their corrections.
    void editorsWriteFirstSelectedRow() {
        // Row 1 holds "2" and row 3 holds "4"; the editors act on row 1 only.
        fiveInstances(m_paths, m_colors);
        TInstanceForm form;
        form.show();
        form.selectRows({1, 3});
        // Deleting the whole name puts the default name back instead of leaving it empty.
        form.edit_name->selectAll();
        QTest::keyClick(form.edit_name, Qt::Key_Delete);
        QCOMPARE(form.edit_name->text(), QString("Velloran as last logged in"));
        form.edit_path->lineEdit()->setText("/x/prod.reg");
        // Black is not kept: the form stores 0x800000 instead. The cell below paints that as
        // QColor(0, 0, 0x80), so TColor keeps red in its low byte and blue in its high byte.
        form.select_color->setColor(0x000000);
        QCOMPARE(form.select_color->color(), TColor(0x800000));
        const auto rows = form.rows();
        QCOMPARE(rows[1], (TInstanceForm::Row{"Velloran as last logged in", "/x/prod.reg",
                                              TColor(0x800000)}));
        // Row 3 stays as loaded; clSilver reads back as 0xC0C0C0.
        QCOMPARE(rows[3], (TInstanceForm::Row{"4", "/p4", TColor(0xC0C0C0)}));
        QCOMPARE(form.l2->item(1, 0)->background().color(), QColor(0, 0, 0x80));
        // Not a protected row: the path "default" typed later does not lock it.
        QVERIFY(form.edit_name->isEnabled());
    }

    // A move gathers the selected rows into one block in their old order. Up puts the block in
    // front of the row above the first selected row, down behind the row below the last one, and
    // nothing moves when that row does not exist. A drop on row t puts the block in front of the
    // row that followed t: "drop 1,3 on 3" leaves 2,4,5, inserts before 4 and gives 21345.
    void moveAndDrop_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("order");
        QTest::newRow("up 2,4") << "up"
                                << "24" << 0 << "24135";
        QTest::newRow("up from the top row") << "up"
                                             << "13" << 0 << "12345";
        QTest::newRow("up 5") << "up"
                              << "5" << 0 << "12354";
        QTest::newRow("down 1,3") << "down"
                                  << "13" << 0 << "24135";
        QTest::newRow("down to the bottom row") << "down"
                                                << "35" << 0 << "12345";
        QTest::newRow("down 2,3 gathered") << "down"
                                           << "23" << 0 << "14235";
        QTest::newRow("drop 1 on 4") << "drop"
                                     << "1" << 4 << "23415";
        QTest::newRow("drop 2,4 on 5") << "drop"
                                       << "24" << 5 << "13524";
        QTest::newRow("drop 4,5 on 1") << "drop"
                                       << "45" << 1 << "14523";
        QTest::newRow("drop 1,3 on 3") << "drop"
                                       << "13" << 3 << "21345";
    }
    void moveAndDrop() {
        QFETCH(QString, action);
        QFETCH(QString, selected);
        QFETCH(int, target);
        QFETCH(QString, order);
        fiveInstances(m_paths, m_colors);
        // Row 1 gets red so the test can see that its colour travels with it.
        m_colors[0] = "1=clRed";
        TInstanceForm form;
        form.show();
        form.selectRows(rowsOf(selected));
        if (action == "up")
            QTest::mouseClick(form.button_moveup, Qt::LeftButton);
        else if (action == "down")
            QTest::mouseClick(form.button_movedown, Qt::LeftButton);
        else
            form.l2->DropSelectedOn(target - 1);
        QCOMPARE(names(form).join(""), order);
        // The moved rows stay selected, in their old order.
        QCOMPARE(selectedNames(form).join(""), selected);
        // A moved row keeps its path and colour.
        const auto rows = form.rows();
        const int one = names(form).indexOf("1");
        // clRed reads back as TColor 0x0000FF and paints the Path cell pure red.
        QCOMPARE(rows[one], (TInstanceForm::Row{"1", "/p1", TColor(0x0000FF)}));
        QCOMPARE(form.l2->item(one, 1)->background().color(), QColor(0xFF, 0, 0));
    }

    // Dropping is refused where it would change nothing: on the first selected
    // row and on the row just above it.
    void dropAcceptance_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("accepted");
        // Row 3 alone refuses rows 2 and 3. Rows 1,4 refuse only row 1, since no row lies above
        // it. Rows 2,3 refuse 1 and 2 but accept 3, a selected row that is not the first.
        QTest::newRow("row 3") << "3"
                               << "145";
        QTest::newRow("rows 1,4") << "14"
                                  << "2345";
        QTest::newRow("rows 2,3") << "23"
                                  << "345";
    }
    void dropAcceptance() {
        QFETCH(QString, selected);
        QFETCH(QString, accepted);
        fiveInstances(m_paths, m_colors);
        TInstanceForm form;
        form.show();
        form.selectRows(rowsOf(selected));
        QString got;
        for (int r = 0; r < 5; ++r)
            if (form.l2->AcceptsDropOn(r))
                got += QString::number(r + 1);
        QCOMPARE(got, accepted);
        // Indices outside 0..4 are refused as well.
        QVERIFY(!form.l2->AcceptsDropOn(-1));
        QVERIFY(!form.l2->AcceptsDropOn(5));
    }

    // The exact spelling "Normal" is stored as "normal", while "NORMAL" and an ordinary name are
    // stored as typed.
    void okStoresRowsAndSaves_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Normal") << "Normal"
                                << "normal";
        QTest::newRow("NORMAL") << "NORMAL"
                                << "NORMAL";
        QTest::newRow("plain") << "prod"
                               << "prod";
    }
    void okStoresRowsAndSaves() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        TInstanceForm form;
        form.show();
        QTest::mouseClick(form.button_newinstance, Qt::LeftButton);
        form.edit_name->setText(name);
        form.edit_path->lineEdit()->setText("/i/prod.reg");
        form.select_color->setColor(0x000000); // becomes navy
        // OK stores the rows and then closes the dialog with Accepted.
        QTest::mouseClick(form.button_ok, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.rows()[1].name, stored);
        // The protected entry stays first, and the new row follows with its path and the colour
        // name clNavy.
        const QStringList paths{"Velloran as last logged in=default", stored + "=/i/prod.reg"};
        const QStringList colors{"Velloran as last logged in=clWhite", stored + "=clNavy"};
        QCOMPARE(m_paths, paths);
        QCOMPARE(m_colors, colors);
        // The saved sections hold the same entries in the same order as the lists.
        QCOMPARE(iniSection("InstancePaths"), paths);
        QCOMPARE(iniSection("InstanceColors"), colors);
    }

    // Removing all five rows leaves the form empty, but OK still stores the default entry as the
    // only one in both lists.
    void deletingEveryRowLeavesDefaultEntry() {
        fiveInstances(m_paths, m_colors);
        TInstanceForm form;
        form.show();
        form.selectRows({0, 1, 2, 3, 4});
        QTest::mouseClick(form.button_deleteinstance, Qt::LeftButton);
        QCOMPARE(form.rows().size(), 0);
        QTest::mouseClick(form.button_ok, Qt::LeftButton);
        QCOMPARE(m_paths, QStringList{"Velloran as last logged in=default"});
        QCOMPARE(m_colors, QStringList{"Velloran as last logged in=clWhite"});
    }

    // Cancel, Esc and the close box keep the lists and the file; the next show
    // starts again from the lists.
    void cancelKeepsEverything_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    void cancelKeepsEverything() {
        QFETCH(QString, how);
        fiveInstances(m_paths, m_colors);
        // Saving first gives the file a known content for the byte comparison at the end.
        Reg_SaveConfig();
        const QByteArray before = iniBytes();
        // Copies of the globals; the form must leave them equal to these.
        const QStringList paths = m_paths, colors = m_colors;
        TInstanceForm form;
        form.show();
        // Rename, recolour, add and delete: every kind of change is made before the dialog is
        // left.
        form.selectRows({1});
        form.edit_name->setText("renamed");
        form.select_color->setColor(0x123456);
        QTest::mouseClick(form.button_newinstance, Qt::LeftButton);
        form.selectRows({0});
        QTest::mouseClick(form.button_deleteinstance, Qt::LeftButton);
        if (how == "cancel")
            QTest::mouseClick(form.button_cancel, Qt::LeftButton);
        else if (how == "esc")
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.filling());
        QCOMPARE(m_paths, paths);
        QCOMPARE(m_colors, colors);
        QCOMPARE(iniBytes(), before);
        // Showing again rebuilds the rows from the unchanged lists, so the edits made before
        // leaving are gone.
        form.show();
        QCOMPARE(names(form).join(""), QString("12345"));
    }

    // A name with "=" would be split at its "=" when the settings are read
    // again, changing both name and path: OK refuses it and writes nothing.
    void nameThatCannotBeStoredIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("equals sign") << "prod=eu";
        QTest::newRow("leading semicolon") << ";prod";
        QTest::newRow("leading bracket") << "[prod]";
        QTest::newRow("trailing blank") << "prod ";
    }
    void nameThatCannotBeStoredIsRefused() {
        QFETCH(QString, name);
        Reg_SaveConfig();
        const QByteArray before = iniBytes();
        // Records message boxes instead of showing them, so the test can count them and read their
        // text.
        MessageRecorder boxes;
        TInstanceForm form;
        form.show();
        QTest::mouseClick(form.button_newinstance, Qt::LeftButton);
        form.edit_name->setText(name);
        // The protected row is selected before OK, so OK itself must move the selection to the
        // offending row 1.
        form.selectRows({0});
        QTest::mouseClick(form.button_ok, Qt::LeftButton);
        QVERIFY(form.isVisible());
        // Exactly one message appears, and it names the refused name.
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.contains(name), qPrintable(boxes.boxes[0].text));
        QCOMPARE(form.SelectedRows(), QVector<int>{1});
        QCOMPARE(m_paths, QStringList{"Velloran as last logged in=default"});
        QCOMPARE(iniBytes(), before);
        // With a valid name OK closes; the empty path is stored as "prod-eu=" with nothing after
        // the sign.
        form.edit_name->setText("prod-eu");
        QTest::mouseClick(form.button_ok, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(m_paths.last(), QString("prod-eu="));
        // What was stored reads back as the same entries.
        QStringList paths = iniSection("InstancePaths"), colors = iniSection("InstanceColors");
        QCOMPARE(paths, m_paths);
        QCOMPARE(colors, m_colors);
    }

    void pathBrowser_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("startIn");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("path");
        // The regs folder exists for the browser to start in; the gone folder is never created, so
        // that row falls back to the data folder.
        const QString d = m_dir.path();
        QDir().mkpath(d + "/regs");
        QTest::newRow("folder of the current path")
            << d + "/regs/old.reg" << d + "/regs/" << d + "/regs/new.reg" << d + "/regs/new.reg";
        // "DATA" stands for DataDir and is resolved in the test after init has set it.
        QTest::newRow("missing folder: data folder")
            << d + "/gone/old.reg"
            << "DATA" << d + "/regs/new.reg" << d + "/regs/new.reg";
        // An empty chosen name plays a cancelled dialog, which leaves the current path.
        QTest::newRow("cancelled") << d + "/regs/old.reg" << d + "/regs/"
                                   << "" << d + "/regs/old.reg";
    }
    void pathBrowser() {
        QFETCH(QString, current);
        QFETCH(QString, startIn);
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        // Records each file-dialog request and answers it with the name set here.
        FileDialogRecorder dialogs;
        dialogs.setNextFileName(chosen);
        TInstanceForm form;
        form.show();
        // A new row is needed because the protected row keeps the path editor disabled.
        QTest::mouseClick(form.button_newinstance, Qt::LeftButton);
        form.edit_path->setText(current);
        QTest::mouseClick(form.edit_path->button(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 1);
        const FileDialogRequest &r = dialogs.requests[0];
        QCOMPARE(r.kind, FileDialogRequest::OpenFile);
        QCOMPARE(r.filters, (QStringList{"Instance registry files (*.reg)", "All files (*)"}));
        // The dialog asks for an existing file and shows hidden files.
        QVERIFY(r.mustExist && r.showHidden);
        QCOMPARE(r.directory, startIn == "DATA" ? DataDir : startIn);
        QCOMPARE(form.edit_path->text(), path);
        // The chosen path is also written into the new row, row 1.
        QCOMPARE(form.rows()[1].path, path);
    }

    // Every control a user can tab to must have an accessible name, and Tab from the list must
    // reach the editors and buttons.
    void everyControlNamedAndReachable() {
        TInstanceForm form;
        form.show();
        // A new, editable row is selected so that the editors are enabled for the Tab walk below.
        QTest::mouseClick(form.button_newinstance, Qt::LeftButton);
        const auto widgets = form.findChildren<QWidget *>();
        int focusable = 0;
        for (QWidget *w : widgets) {
            // Only controls visible in the form and accepting Tab are counted.
            if (!w->isVisibleTo(&form) || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            if (qobject_cast<QAbstractScrollArea *>(w->parentWidget()))
                continue; // a view's own viewport
            ++focusable;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), w->metaObject()->className());
        }
        // At least 11 such controls must exist.
        QVERIFY(focusable >= 11);
        // Tab walks from the list through the editors to the buttons.
        form.l2->setFocus();
        QWidget *w = form.l2;
        QList<QWidget *> chain;
        // Twelve Tab stops are taken, skipping any control that is hidden, disabled or out of the
        // Tab order.
        for (int i = 0; i < 12; ++i) {
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&form) || !w->isEnabled())
                w = w->nextInFocusChain();
            chain << w;
        }
        // Each of these must be among those twelve stops.
        for (QWidget *must : std::initializer_list<QWidget *>{
                 form.edit_name, form.select_color, form.edit_path->lineEdit(),
                 form.edit_path->button(), form.button_ok, form.button_cancel,
                 form.button_newinstance, form.button_movedown})
            QVERIFY2(chain.contains(must), qPrintable(must->accessibleName()));
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// case.
QTEST_MAIN(TestInstanceForm)
#include "tst_instanceform.moc"

/*
 * Drives the settings dialog TConfigForm with real widgets against a fresh settings folder per
 * test. init resets globals, gives each test its own caseN settings folder, points the registry
 * folder at a path with nothing in it, calls Reg_init, and makes a configured and a discovered
 * Velloran.exe; cleanup calls Reg_Close and empties the instance lists. The tests check which
 * executable and folder the form shows, that OK writes both fields to the ini file before calling
 * afterStore, that Cancel and Esc write nothing, what the browse buttons ask the file dialog for,
 * and that every control reached by Tab has an accessible name.
 */
#include "common/TestSupport.h"
#include "model/Globals.h"
#include "settings/Config.h"
#include "settings/RegistryUnit.h"
#include "ui/dialogs/ConfigFormUnit.h"
#include "ui/widgets/PanelWidgets.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestConfigForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/config-XXXXXX"};
    // References to the global instance lists, cleared in init so each test starts with none.
    QStringList &m_paths = InstancePaths;
    QStringList &m_colors = InstanceColors;
    // Each test gets settings folder case1, case2, ..., so an ini file written by one test is
    // never read by the next.
    int m_case = 0;
    // Full paths of two empty files named Velloran.exe, made again in each init; only their
    // existence matters.
    QString m_configured, m_discovered;

    // SettingsDir is set in init with a trailing separator, so the file name is appended directly.
    QString iniPath() const { return SettingsDir + "Tarnwick.ini"; }
    // An absent or unreadable file reads as empty bytes, so before and after compare even when
    // nothing was written.
    QByteArray iniBytes() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening for writing creates the file or empties it; it stays empty.
    static void touch(const QString &path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void init() {
        ResetGlobals();
        Config = TConfig();
        m_paths.clear();
        m_colors.clear();
        DataDir = m_dir.path() + "/data/";
        QDir().mkpath(DataDir);
        SettingsDir = m_dir.filePath(QString("case%1/").arg(++m_case));
        // This folder is never created, so no registry data reaches the tests.
        qputenv("TARNWICK_REGISTRY_DIR", m_dir.filePath("no-registry").toUtf8());
        Reg_init();
        m_configured = m_dir.path() + "/configured/Velloran.exe";
        m_discovered = m_dir.path() + "/discovered/Velloran.exe";
        QDir().mkpath(m_dir.path() + "/configured");
        QDir().mkpath(m_dir.path() + "/discovered");
        touch(m_configured);
        touch(m_discovered);
        // Set directly as discovery would; the form shows this version, and an emptied working
        // folder falls back to this data folder.
        VelloranVersion = "2.61.3";
        VelloranDataDir = m_dir.path() + "/velloran-data/";
    }
    void cleanup() {
        Reg_Close();
        InstancePaths.clear();
        InstanceColors.clear();
    }

    // The executable shown: the configured one while it exists, else the discovered one.
    void showsExecutable_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("discovered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("configured exists") << "CONF"
                                           << "DISC"
                                           << "CONF";
        QTest::newRow("configured gone") << "/nowhere/Velloran.exe"
                                         << "DISC"
                                         << "DISC";
        QTest::newRow("none configured") << ""
                                         << "DISC"
                                         << "DISC";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
        QTest::newRow("configured gone, none discovered") << "/nowhere/Velloran.exe"
                                                          << ""
                                                          << "";
    }
    void showsExecutable() {
        QFETCH(QString, configured);
        QFETCH(QString, discovered);
        QFETCH(QString, shown);
        // Maps CONF and DISC to the two files made in init; any other text passes through as it
        // is.
        auto real = [this](const QString &s) {
            return s == "CONF" ? m_configured : s == "DISC" ? m_discovered : s;
        };
        Config.VelloranExeLocation = real(configured);
        VelloranExePath = real(discovered);
        Config.DefaultWorkingDir = "/scen";
        TConfigForm form;
        form.show();
        QCOMPARE(form.edit_velloranexe->text(), real(shown));
        // The version label shows only when some executable is shown, but its text is set either
        // way.
        QCOMPARE(form.LabelVersion->isVisible(), !shown.isEmpty());
        QCOMPARE(form.LabelVersion->text(), QString("Version: 2.61.3"));
        QCOMPARE(form.edit_configfile->text(), iniPath());
        QVERIFY(form.edit_configfile->isReadOnly());
        QCOMPARE(form.edit_defworkingdir->text(), QString("/scen"));
        // Focus starts in the inner line edit of the working-folder field.
        QCOMPARE(form.focusWidget(), form.edit_defworkingdir->lineEdit());
        QVERIFY(!form.Button1->isVisible());
        // OK stores what is shown: a configured file that is gone is replaced.
        QTest::mouseClick(form.button_ok, Qt::LeftButton);
        // Both the record and the Paths section of the file get the shown value; the "?" default
        // makes a missing key fail the compare.
        QCOMPARE(Config.VelloranExeLocation, real(shown));
        QCOMPARE(SettingsFile()->ReadString("Paths", "VelloranExeLocation", "?"), real(shown));
    }

    // The version label shares the executable field's parent, ends three pixels short of the
    // field's right edge, lies wholly above it and is wide enough for its text; waiting for
    // exposure lets the layout settle before geometry is read.
    void versionLabelEndsShortOfTheField() {
        VelloranExePath = m_discovered;
        TConfigForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect field = form.edit_velloranexe->geometry();
        const QRect label = form.LabelVersion->geometry();
        QCOMPARE(form.LabelVersion->parentWidget(), form.edit_velloranexe->parentWidget());
        QCOMPARE(label.right(), field.right() - 3);
        QVERIFY(label.bottom() < field.top());
        QVERIFY(label.width() >=
                form.LabelVersion->fontMetrics().horizontalAdvance(form.LabelVersion->text()));
    }

    // A typed folder is stored as typed, even when it does not exist; an emptied field stores the
    // companion's data folder.
    void okStoresBothFields_data() {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("stored");
        QTest::newRow("typed folder") << "/srv/scenarios"
                                      << "/srv/scenarios";
        QTest::newRow("missing folder stored as typed") << "/no/such/dir"
                                                        << "/no/such/dir";
        QTest::newRow("cleared: the companion's data folder") << ""
                                                              << "DATA";
    }
    void okStoresBothFields() {
        QFETCH(QString, dir);
        QFETCH(QString, stored);
        // DATA is resolved inside the test, after init has set VelloranDataDir.
        if (stored == "DATA")
            stored = VelloranDataDir;
        Config.DefaultWorkingDir = "/old";
        int afterStore = 0;
        TConfigForm form;
        // Counting the calls shows OK calls afterStore exactly once.
        form.afterStore = [&] {
            ++afterStore;
            // The settings are stored before the editor is told.
            QCOMPARE(SettingsFile()->ReadString("Paths", "DefaultWorkingDir", "?"), stored);
        };
        form.show();
        form.edit_defworkingdir->setText(dir);
        form.edit_velloranexe->setText("/opt/v/Velloran.exe");
        QTest::mouseClick(form.button_ok, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(afterStore, 1);
        QCOMPARE(Config.DefaultWorkingDir, stored);
        QCOMPARE(Config.VelloranExeLocation, QString("/opt/v/Velloran.exe"));
        QCOMPARE(SettingsFile()->ReadString("Paths", "VelloranExeLocation", "?"),
                 QString("/opt/v/Velloran.exe"));
    }

    void cancelWritesNothing_data() {
        QTest::addColumn<bool>("esc");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelWritesNothing() {
        QFETCH(bool, esc);
        Config.VelloranExeLocation = m_configured;
        Config.DefaultWorkingDir = "/old";
        // Stores the starting record so the ini file exists and its bytes can be compared after
        // cancelling.
        Reg_SaveConfig();
        const QByteArray before = iniBytes();
        int afterStore = 0;
        TConfigForm form;
        form.afterStore = [&] { ++afterStore; };
        form.show();
        // Both fields are edited before cancelling, so any write would change the file.
        form.edit_defworkingdir->setText("/new");
        form.edit_velloranexe->setText("/new/Velloran.exe");
        if (esc)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            QTest::mouseClick(form.button_cancel, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(afterStore, 0);
        QCOMPARE(Config.DefaultWorkingDir, QString("/old"));
        QCOMPARE(Config.VelloranExeLocation, m_configured);
        QCOMPARE(iniBytes(), before);
        // Shown again, it starts from the settings, not from the cancelled edits.
        form.show();
        QCOMPARE(form.edit_defworkingdir->text(), QString("/old"));
    }

    // The dialog should start in the folder named by the field when that folder exists, else in
    // DataDir; an empty chosen name acts as a cancelled dialog and keeps the field's text. For the
    // executable field the start folder is the file's parent with a trailing separator; for the
    // folder field it is the text itself.
    void browseButtons_data() {
        QTest::addColumn<bool>("exe");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("startIn");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("result");
        const QString d = m_dir.path();
        QTest::newRow("exe: folder of the field")
            << true << d + "/configured/Velloran.exe" << d + "/configured/"
            << d + "/discovered/Velloran.exe" << d + "/discovered/Velloran.exe";
        QTest::newRow("exe: missing folder") << true << "/gone/Velloran.exe"
                                             << "DATA" << d + "/x.exe" << d + "/x.exe";
        QTest::newRow("exe: cancelled") << true << "/gone/Velloran.exe"
                                        << "DATA"
                                        << ""
                                        << "/gone/Velloran.exe";
        QTest::newRow("dir: the field's folder") << false << d + "/configured" << d + "/configured"
                                                 << d + "/discovered" << d + "/discovered";
        QTest::newRow("dir: missing folder") << false << "/gone"
                                             << "DATA" << d << d;
        QTest::newRow("dir: empty") << false << ""
                                    << "DATA"
                                    << ""
                                    << "";
    }
    void browseButtons() {
        QFETCH(bool, exe);
        QFETCH(QString, current);
        QFETCH(QString, startIn);
        QFETCH(QString, chosen);
        QFETCH(QString, result);
        // Answers the next dialog with the given name and records each request instead of showing
        // a dialog.
        FileDialogRecorder dialogs;
        dialogs.setNextFileName(chosen);
        TConfigForm form;
        form.show();
        TBrowseEdit *field = exe ? form.edit_velloranexe : form.edit_defworkingdir;
        field->setText(current);
        QTest::mouseClick(field->button(), Qt::LeftButton);
        // One click must ask for exactly one dialog.
        QCOMPARE(dialogs.requests.size(), 1);
        const FileDialogRequest &r = dialogs.requests[0];
        QCOMPARE(r.directory, startIn == "DATA" ? DataDir : startIn);
        if (exe) {
            QCOMPARE(r.kind, FileDialogRequest::OpenFile);
            // The executable dialog lists .exe first, must pick an existing file and shows hidden
            // files; the folder dialog carries its own caption.
            QCOMPARE(r.filters, (QStringList{"Executable files (*.exe)", "All files (*)"}));
            QVERIFY(r.mustExist && r.showHidden);
        } else {
            QCOMPARE(r.kind, FileDialogRequest::Folder);
            QCOMPARE(r.caption, QString("Select default working dir"));
        }
        QCOMPARE(field->text(), result);
    }

    // Every visible widget reachable by Tab needs a non-empty accessible name; the fixed count
    // also catches a control gained or lost.
    void everyControlNamed() {
        VelloranExePath = m_discovered;
        TConfigForm form;
        form.show();
        int checked = 0;
        for (QWidget *w : form.findChildren<QWidget *>()) {
            if (!w->isVisibleTo(&form) || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            ++checked;
            QVERIFY2(!QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty(),
                     w->metaObject()->className());
        }
        QCOMPARE(checked, 7); // two fields with their buttons, the file field, OK, Cancel
    }
};

QTEST_MAIN(TestConfigForm)
#include "tst_configform.moc"

/*
 * Tests the main window's scenario commands: the argument line for editing a scenario, launching
 * the companion without waiting, the error shown when it is missing, and the Browse actions for
 * the file name, parameter and working dir. init resets Config, the instance lists,
 * ProgramFilesDir and DataDir before every slot, and cleanup empties the instance lists after each
 * one. The browse functions receive a TJobPanelFields that panel() builds over three QLineEdit
 * members. FileDialogRecorder captures each dialog request and returns the name set beforehand,
 * and the data rows named cancelled pass an empty name.
 */
#include "common/TestSupport.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "ui/mainwindow/ScenarioCommands.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a RunVelloran job with the shared file name and normal priority, so only the parameter
// and instance vary between rows.
TBatchJob velloranJob(const QString &parameter, const QString &instance) {
    TBatchJob j;
    j.Command = TJobCommand::RunVelloran;
    j.FileName = VelloranFileName;
    j.Parameter = parameter;
    j.Instance = instance;
    j.Priority = NormalPriority;
    return j;
}

} // namespace

class TestScenarioCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/scenario-XXXXXX"};
    // These are references to the global lists, so assigning them in init changes what the
    // commands read.
    QStringList &m_paths = InstancePaths;
    QStringList &m_colors = InstanceColors;
    // These fields outlive each slot, so init clears them before every test.
    QLineEdit m_fileName, m_parameter, m_workingDir;

    TJobPanelFields panel(const QString &command) {
        // The command name decides the filters and which fields a browse fills, and the three
        // pointers let the browse functions read and write the fields.
        return TJobPanelFields{command, &m_fileName, &m_parameter, &m_workingDir};
    }
    // A stand-in companion that writes each argument on a line of its own and
    // then stays running for a while.
    QString standIn(const QString &log) {
        // The script writes its arguments to a .tmp file and renames it to the log only when
        // complete, so once the log exists every line is in it. The 3 s sleep outlasts the 2.5 s
        // limit in startsCompanionWithoutWaiting, so a launcher that waited would fail that check.
        const QString path = m_dir.path() + "/companion/Velloran.exe";
        QDir().mkpath(m_dir.path() + "/companion");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n"
                        "mv '%1.tmp' '%1'\nsleep 3\n")
                    .arg(log)
                    .toUtf8());
        f.close();
        // Owner execute permission lets the script start as a program through its #! line, despite
        // the .exe name.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void init() {
        ResetGlobals();
        Config = TConfig();
        // The first entry is the default instance, with path "default". "nopath" has an empty
        // path.
        m_paths = QStringList{"Velloran as last logged in=default", "prod=/i/prod.reg", "nopath="};
        m_colors = QStringList{"Velloran as last logged in=clWhite", "prod=clRed", "nopath=clLime"};
        // The trailing slash makes %programfiles%S/a.xml expand to /opt/S/a.xml.
        ProgramFilesDir = "/opt/";
        DataDir = m_dir.path() + "/data/";
        QDir().mkpath(DataDir);
        m_fileName.clear();
        m_parameter.clear();
        m_workingDir.clear();
    }
    void cleanup() {
        InstancePaths.clear();
        InstanceColors.clear();
    }

    void arguments_data() {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("arguments");
        // K is the fixed tail of every argument line. A scenario path and then an instance path
        // may come before it, each in double quotes.
        const QString K = "loadonly tarnwickedit winloc";
        // The leading space in the parameter is trimmed. The default instance under its exact name
        // adds no path.
        QTest::newRow("scenario, last logged in") << " /S/a.xml"
                                                  << "Velloran as last logged in"
                                                  << "\"/S/a.xml\" " + K;
        QTest::newRow("scenario and instance") << "/S/a.xml"
                                               << "prod"
                                               << "\"/S/a.xml\" \"/i/prod.reg\" " + K;
        // Instance lookup ignores case, so PROD finds prod's path.
        QTest::newRow("instance only") << ""
                                       << "PROD"
                                       << "\"/i/prod.reg\" " + K;
        QTest::newRow("nothing") << ""
                                 << "" << K;
        // An unknown instance or one with an empty path adds nothing.
        QTest::newRow("unknown instance") << "/S/a.xml"
                                          << "gone"
                                          << "\"/S/a.xml\" " + K;
        QTest::newRow("instance without path") << "/S/a.xml"
                                               << "nopath"
                                               << "\"/S/a.xml\" " + K;
        // The default name in different case adds that entry's path, "default", unlike the exact
        // name above.
        QTest::newRow("default entry in other case") << ""
                                                     << "velloran as last logged in"
                                                     << "\"default\" " + K;
        // A parameter that is already quoted is not quoted again.
        QTest::newRow("already quoted") << "\"/S/my a.xml\""
                                        << ""
                                        << "\"/S/my a.xml\" " + K;
        QTest::newRow("program files") << "%programfiles%S/a.xml"
                                       << ""
                                       << "\"/opt/S/a.xml\" " + K;
        // %TW_SCEN% is replaced from the environment, while %yyyy% is left for later and passes
        // through unchanged.
        QTest::newRow("environment") << "%TW_SCEN%/a.xml"
                                     << ""
                                     << "\"/env/scen/a.xml\" " + K;
        QTest::newRow("date tokens stay") << "/S/%yyyy%.xml"
                                          << ""
                                          << "\"/S/%yyyy%.xml\" " + K;
    }
    void arguments() {
        QFETCH(QString, parameter);
        QFETCH(QString, instance);
        QFETCH(QString, arguments);
        // TW_SCEN is set before each row, and only the environment row uses it.
        qputenv("TW_SCEN", "/env/scen");
        QCOMPARE(EditScenarioArguments(velloranJob(parameter, instance)), arguments);
    }

    // The companion gets the arguments and runs on by itself: nothing waits for it.
    void startsCompanionWithoutWaiting() {
        const QString log = m_dir.path() + "/args.txt";
        // VelloranExePath is assigned next, so the launch must use the script standIn writes.
        Config.VelloranExeLocation = "/no/such/Velloran.exe"; // falls back to the discovered one
        VelloranExePath = standIn(log);
        MessageRecorder boxes;
        // The list starts with a Copy job, so the RunVelloran job has to be found after another
        // job.
        TBatchJob copy;
        copy.Command = TJobCommand::Copy;
        QElapsedTimer t;
        t.start();
        EditScenario({copy, velloranJob("/S/my scenario.xml", "prod")});
        // Finishing in under 2.5 s shows the call did not wait out the script's 3 s sleep.
        QVERIFY2(t.elapsed() < 2500, "Edit Scenario waited for the companion");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 10000);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // One line per argument shows the path with a space arrived as a single argument, with no
        // quote characters kept.
        QCOMPARE(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"/S/my scenario.xml", "/i/prod.reg", "loadonly", "tarnwickedit",
                              "winloc"}));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // With both the configured and the discovered path missing, exactly one message appears: error
    // 8, whose text is checked word for word.
    void noCompanionShowsError8() {
        Config.VelloranExeLocation = "/no/such/Velloran.exe";
        VelloranExePath = m_dir.path() + "/also/missing.exe";
        MessageRecorder boxes;
        EditScenario({velloranJob("/S/a.xml", "")});
        QCOMPARE(boxes.texts(), QStringList{ErrorText(8)});
        QCOMPARE(ErrorText(8),
                 QString("Velloran installation not found! Please set path in settings menu."));
    }

    void browseFileName_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("workingDir");
        QTest::addColumn<QString>("firstFilter");
        // t is created in the data function so that the chosen paths lie in a real folder.
        const QString t = m_dir.path() + "/tools";
        QDir().mkpath(t);
        const QString exe = "Executable files (*.exe)", all = "All files (*)";
        // For Run, the chosen file fills the file name and its folder fills the working dir. All
        // files is listed first.
        QTest::newRow("Run") << "Run" << t + "/agent" << t + "/agent" << t << all;
        // A cancelled dialog leaves both fields as they were.
        QTest::newRow("Run, cancelled") << "Run"
                                        << ""
                                        << "before"
                                        << "/wd" << all;
        // A file at the root gives "/" as the working dir, not an empty string.
        QTest::newRow("Run from the root") << "Run"
                                           << "/agent"
                                           << "/agent"
                                           << "/" << all;
        // Run Velloran and the file commands list Executable files first. The file commands also
        // empty the working dir.
        QTest::newRow("Run Velloran") << "Run Velloran" << t + "/V.exe" << t + "/V.exe" << t << exe;
        for (const char *c : {"Copy", "Rename", "MakeDir", "Delete", "Text to Clipboard", "Remark"})
            QTest::newRow(c) << c << t + "/agent.exe" << t + "/agent.exe"
                             << "" << exe;
        // End Process and Kill Process keep only the file name, without its folder.
        QTest::newRow("End Process") << "End Process" << t + "/agent.exe"
                                     << "agent.exe"
                                     << "" << exe;
        QTest::newRow("Kill Process") << "Kill Process" << t + "/agent.exe"
                                      << "agent.exe"
                                      << "" << exe;
        // The working directory goes before the dialog opens and stays gone.
        QTest::newRow("Copy, cancelled") << "Copy"
                                         << ""
                                         << "before"
                                         << "" << exe;
        QTest::newRow("Kill Process, cancelled") << "Kill Process"
                                                 << ""
                                                 << "before"
                                                 << "" << exe;
    }
    void browseFileName() {
        QFETCH(QString, command);
        QFETCH(QString, chosen);
        QFETCH(QString, fileName);
        QFETCH(QString, workingDir);
        QFETCH(QString, firstFilter);
        // The next dialog answer is set first, then the fields, because BrowseForFileName reads
        // and writes them in one call.
        FileDialogRecorder dialogs;
        dialogs.setNextFileName(chosen);
        m_fileName.setText("before");
        m_workingDir.setText("/wd");
        BrowseForFileName(panel(command));
        // Each browse must open exactly one open-file dialog with two filters, requiring an
        // existing file, showing hidden files, and with no preset name.
        QCOMPARE(dialogs.requests.size(), 1);
        const FileDialogRequest &r = dialogs.requests[0];
        QCOMPARE(r.kind, FileDialogRequest::OpenFile);
        QCOMPARE(r.filters.size(), 2);
        QCOMPARE(r.filters.first(), firstFilter);
        QVERIFY(r.mustExist && r.showHidden);
        QVERIFY(r.fileName.isEmpty());
        QCOMPARE(r.directory, DataDir); // "before" has no folder part
        QCOMPARE(m_fileName.text(), fileName);
        QCOMPARE(m_workingDir.text(), workingDir);
    }

    // Start folders: the first existing of the candidates, else the data folder.
    void browseStartFolders_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("workingDir");
        QTest::addColumn<QString>("defaultDir");
        QTest::addColumn<QString>("startIn");
        // a, b and c exist, while anything under /gone does not, which forces the fallbacks.
        const QString a = m_dir.path() + "/a", b = m_dir.path() + "/b", c = m_dir.path() + "/c";
        for (const QString &d : {a, b, c})
            QDir().mkpath(d);
        // "DATA" is a marker that the test replaces with DataDir when it compares. A folder taken
        // from a file path ends in a slash.
        QTest::newRow("file: its folder") << "file" << a + "/x.exe"
                                          << ""
                                          << "" << c << a + "/";
        QTest::newRow("file: missing folder") << "file"
                                              << "/gone/x.exe"
                                              << ""
                                              << "" << c << "DATA";
        // For DelTree, an existing field is used as it is, without a slash. A missing field falls
        // back to its parent folder, then DefaultWorkingDir, then DataDir.
        QTest::newRow("deltree: the field itself") << "deltree" << a << ""
                                                   << "" << c << a;
        QTest::newRow("deltree: its folder") << "deltree" << a + "/gone"
                                             << ""
                                             << "" << c << a + "/";
        // The parent /gone is missing, so the default dir c is used.
        QTest::newRow("deltree: default dir") << "deltree"
                                              << "/gone/x"
                                              << ""
                                              << "" << c << c;
        QTest::newRow("deltree: data folder") << "deltree"
                                              << ""
                                              << ""
                                              << ""
                                              << "/gone"
                                              << "DATA";
        // For the parameter, the order is its folder, the working dir, the file name's folder,
        // DefaultWorkingDir, then DataDir.
        QTest::newRow("param: its folder")
            << "param" << b + "/f" << a + "/p.xml" << c << c << a + "/";
        // p.xml has no folder part, so the existing working dir c is used.
        QTest::newRow("param: working dir") << "param" << b + "/f"
                                            << "p.xml" << c << a << c;
        QTest::newRow("param: file's folder") << "param" << b + "/f"
                                              << ""
                                              << "/gone" << a << b + "/";
        // "f" has no folder part and there is no working dir, so the default dir a is used.
        QTest::newRow("param: default dir") << "param"
                                            << "f"
                                            << ""
                                            << "" << a << a;
        QTest::newRow("param: data folder") << "param"
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "DATA";
        // For the working dir, the order is the field, the file name's folder, DefaultWorkingDir,
        // then DataDir.
        QTest::newRow("wd: the field") << "wd" << b + "/f"
                                       << "" << c << a << c;
        QTest::newRow("wd: file's folder") << "wd" << b + "/f"
                                           << ""
                                           << "/gone" << a << b + "/";
        QTest::newRow("wd: default dir") << "wd"
                                         << ""
                                         << ""
                                         << "" << a << a;
        QTest::newRow("wd: data folder") << "wd"
                                         << ""
                                         << ""
                                         << "/gone"
                                         << "/gone"
                                         << "DATA";
    }
    void browseStartFolders() {
        QFETCH(QString, which);
        QFETCH(QString, fileName);
        QFETCH(QString, parameter);
        QFETCH(QString, workingDir);
        QFETCH(QString, defaultDir);
        QFETCH(QString, startIn);
        FileDialogRecorder dialogs;
        m_fileName.setText(fileName);
        m_parameter.setText(parameter);
        m_workingDir.setText(workingDir);
        Config.DefaultWorkingDir = defaultDir;
        // which picks both the browse function and the command: Delete and DelTree go through
        // BrowseForFileName, and Run is used for the parameter and working-dir browses.
        if (which == "file")
            BrowseForFileName(panel("Delete"));
        else if (which == "deltree")
            BrowseForFileName(panel("DelTree"));
        else if (which == "param")
            BrowseForParameter(panel("Run"));
        else
            BrowseForWorkingDir(panel("Run"));
        QCOMPARE(dialogs.requests.size(), 1);
        const FileDialogRequest &r = dialogs.requests[0];
        QCOMPARE(r.directory, startIn == "DATA" ? DataDir : startIn);
        // Only the DelTree and working-dir browses use folder pickers, and each has its own
        // caption.
        if (which == "deltree" || which == "wd") {
            QCOMPARE(r.kind, FileDialogRequest::Folder);
            QCOMPARE(r.caption,
                     which == "wd" ? QString("Select working dir") : QString("Select DelTree dir"));
        }
        // Cancelled: the fields are as they were.
        QCOMPARE(m_fileName.text(), fileName);
        QCOMPARE(m_parameter.text(), parameter);
    }

    void folderChoices_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("workingDir");
        // The chosen DelTree folder goes into the file name and leaves the working dir alone. A
        // chosen working dir replaces "/wd", and cancelling keeps it.
        QTest::newRow("DelTree") << "deltree"
                                 << "/srv/old"
                                 << "/srv/old"
                                 << "/wd";
        QTest::newRow("working dir") << "wd"
                                     << "/srv/run"
                                     << "f"
                                     << "/srv/run";
        QTest::newRow("working dir cancelled") << "wd"
                                               << ""
                                               << "f"
                                               << "/wd";
    }
    void folderChoices() {
        QFETCH(QString, which);
        QFETCH(QString, chosen);
        QFETCH(QString, fileName);
        QFETCH(QString, workingDir);
        FileDialogRecorder dialogs;
        dialogs.setNextFileName(chosen);
        m_fileName.setText("f");
        m_workingDir.setText("/wd");
        if (which == "deltree")
            BrowseForFileName(panel("DelTree"));
        else
            BrowseForWorkingDir(panel("Run"));
        QCOMPARE(m_fileName.text(), fileName);
        QCOMPARE(m_workingDir.text(), workingDir);
    }

    void parameterCollectsFiles_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("after");
        // For Run Velloran, each chosen file is quoted and added after a space. For Run, it is
        // added unquoted after the existing text, and Copy just takes the path.
        QTest::newRow("Run Velloran, twice")
            << "Run Velloran"
            << "" << QStringList{"/S/a.xml", "/S/b c.xml"} << "\"/S/a.xml\" \"/S/b c.xml\"";
        QTest::newRow("Run, after text") << "Run"
                                         << "-v" << QStringList{"/S/a.txt"} << "-v /S/a.txt";
        QTest::newRow("Copy") << "Copy"
                              << "" << QStringList{"/S/a.txt"} << "/S/a.txt";
        // Cancelling leaves the parameter unchanged.
        QTest::newRow("cancelled") << "Run Velloran"
                                   << "\"/S/a.xml\"" << QStringList{""} << "\"/S/a.xml\"";
    }
    void parameterCollectsFiles() {
        QFETCH(QString, command);
        QFETCH(QString, before);
        QFETCH(QStringList, chosen);
        QFETCH(QString, after);
        FileDialogRecorder dialogs;
        m_parameter.setText(before);
        // With the cursor at 0, the expected text shows that new files are appended at the end,
        // not inserted at the cursor.
        m_parameter.setCursorPosition(0);
        for (const QString &c : chosen) {
            dialogs.setNextFileName(c);
            BrowseForParameter(panel(command));
        }
        // Only the first request's filters are checked. The parameter browse lists All files
        // first, even for Run Velloran.
        QCOMPARE(dialogs.requests.first().filters,
                 (QStringList{"All files (*)", "Executable files (*.exe)"}));
        QCOMPARE(m_parameter.text(), after);
        // After a real choice, the cursor must sit at the end of the text. After a cancel, it is
        // not checked.
        if (!chosen.last().isEmpty())
            QCOMPARE(m_parameter.cursorPosition(), int(after.size()));
    }
};

// QTEST_MAIN supplies a main() that creates the application object the QLineEdit members need.
QTEST_MAIN(TestScenarioCommands)
#include "tst_scenariocommands.moc"

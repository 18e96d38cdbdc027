/*
 * Tests how the program registers its twk file type on a freedesktop layout. It covers the quoting
 * helpers that build Exec lines, RegisterFileAssociation with the desktop entries, MIME package
 * and mimeapps.list it writes, SetDefaultApplication on its own, and the settings_registerClick
 * handler that shows the result in a message box. Before each test, init points XDG_DATA_HOME and
 * XDG_CONFIG_HOME at a new case folder, so every write lands in the temporary directory.
 * desktopOpensTheBatch also runs the real gio and xdg-open tools against a shell script that
 * stands in for the program.
 */
#include "common/TestSupport.h"
#include "formats/TextFile.h"
#include "model/Messages.h"
#include "settings/FileAssociation.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestFileAssociation : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/assoc-XXXXXX"};
    // Per-case XDG data and config roots. init sets them, and the path helpers below build on
    // them.
    QString m_data, m_config;
    // Counts test functions, so each one gets its own caseN folder and never sees files left by an
    // earlier test.
    int m_case = 0;

    static QByteArray read(const QString &path) {
        QFile f(path);
        // Returns the marker "<missing>" for an unreadable file, so a missing file never compares
        // equal to expected content, not even to empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString desktopFile() const { return m_data + "/applications/tarnwick.desktop"; }
    QString editorFile() const { return m_data + "/applications/tarnwick-editor.desktop"; }
    QString mimeFile() const { return m_data + "/mime/packages/tarnwick.xml"; }
    QString mimeApps() const { return m_config + "/mimeapps.list"; }

private slots:
    // Qt Test calls this before every test function, and ++m_case yields case1, case2 and so on.
    // Only the config folder is created here. The data folder is left for the code under test to
    // make, and failureNamesTheFileAndStopsTheRest relies on that when it places a file where a
    // folder must go.
    void init() {
        const QString top = m_dir.filePath(QString("case%1").arg(++m_case));
        m_data = top + "/data";
        m_config = top + "/config";
        QDir().mkpath(m_config);
        // qputenv changes this process and every child it starts, so QStandardPaths and the
        // spawned xdg tools resolve to the same folders.
        qputenv("XDG_DATA_HOME", m_data.toUtf8());
        qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
    }

    void execArguments_data() {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("exec");
        // Unquoted unless needed: xdg-open under a plain window manager cannot
        // start a quoted program path.
        QTest::newRow("plain") << "/usr/local/bin/tarnwick"
                               << "/usr/local/bin/tarnwick";
        QTest::newRow("ordinary punctuation") << "/opt/tw-1.5_x+y,z:=@/tarnwick"
                                              << "/opt/tw-1.5_x+y,z:=@/tarnwick";
        QTest::newRow("blanks") << "/opt/my apps/tarnwick"
                                << "\"/opt/my apps/tarnwick\"";
        QTest::newRow("quote and dollar") << "/a\"b$c"
                                          << "\"/a\\\\\"b\\\\$c\"";
        // One backslash goes through both escaping levels and comes out as four.
        QTest::newRow("backslash") << "/a\\b"
                                   << "\"/a\\\\\\\\b\"";
        // A percent would start a field code such as %f, so it is doubled. On its own it does not
        // force quotes.
        QTest::newRow("percent alone is doubled, not quoted") << "/100%/t"
                                                              << "/100%%/t";
        QTest::newRow("percent with a blank") << "/100 %/t"
                                              << "\"/100 %%/t\"";
        // Tilde, single quote, hash and parentheses only trigger quoting, because none of them
        // needs a backslash inside double quotes.
        QTest::newRow("tilde") << "/home/~x/t"
                               << "\"/home/~x/t\"";
        QTest::newRow("single quote") << "/it's/t"
                                      << "\"/it's/t\"";
        QTest::newRow("hash and parentheses") << "/a#(b)/t"
                                              << "\"/a#(b)/t\"";
        // The newline is written as the two characters backslash and n, which keeps the Exec value
        // on one line.
        QTest::newRow("newline") << "/a\nb"
                                 << "\"/a\\nb\"";
    }
    void execArguments() {
        QFETCH(QString, arg);
        QFETCH(QString, exec);
        QCOMPARE(DesktopExecArgument(arg), exec);
    }

    // GIO drops an entry whose first word it cannot find as written, before "%%"
    // becomes "%": such a path goes to env.
    void execPrograms_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/local/bin/tarnwick"
                               << "/usr/local/bin/tarnwick";
        QTest::newRow("blanks") << "/opt/my apps/tarnwick"
                                << "\"/opt/my apps/tarnwick\"";
        // A percent puts env in front even without a blank. The path after env is still escaped
        // like an argument, so here it carries %%.
        QTest::newRow("percent") << "/opt/per%cent/tarnwick"
                                 << "env /opt/per%%cent/tarnwick";
        QTest::newRow("percent and a blank") << "/opt/100 %/tarnwick"
                                             << "env \"/opt/100 %%/tarnwick\"";
    }
    void execPrograms() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(DesktopExecProgram(program), exec);
    }

    // Another program's added association for the type stays, after both of ours.
    void addedAssociationsKeepOthers() {
        QFile list(mimeApps());
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The list already holds our editor entry and another program's viewer entry, so the test
        // can check both ordering and deduplication.
        list.write("[Added Associations]\napplication/x-tarnwick-script=tarnwick-editor.desktop;"
                   "viewer.desktop;\n");
        list.close();
        QString error;
        QVERIFY2(SetDefaultApplication(mimeApps(), &error), qPrintable(error));
        // Worked result: tarnwick.desktop is put first, tarnwick-editor.desktop keeps second place
        // without a duplicate, and viewer.desktop follows. The missing Default Applications group
        // is appended after a blank line.
        QCOMPARE(
            read(mimeApps()),
            QByteArray("[Added Associations]\napplication/x-tarnwick-script=tarnwick.desktop;"
                       "tarnwick-editor.desktop;viewer.desktop;\n\n"
                       "[Default Applications]\napplication/x-tarnwick-script=tarnwick.desktop\n"));
    }

    // Opening a batch runs it, through GIO and through xdg-utils, wherever the program
    // lies. A stand-in named tarnwick records how it was called.
    void desktopOpensTheBatch_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("bareXdgOpen");
        // Under a bare window manager, Debian 12's xdg-open reads Exec itself, with no
        // quoting and no "%%": it can start only a program whose path needs neither.
        QTest::newRow("plain folder") << "app" << true;
        QTest::newRow("folder with a blank") << "app dir" << false;
        // A folder whose path needs %% in Exec, which a bare xdg-open cannot handle, hence false.
        QTest::newRow("folder with a percent") << "per%cent" << false;
        // The folder name contains %f, which would be read as the file field code if the percent
        // were not doubled.
        QTest::newRow("folder with a percent and a blank") << "100 %f" << false;
    }
    void desktopOpensTheBatch() {
        QFETCH(QString, folder);
        QFETCH(bool, bareXdgOpen);
        const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
        const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");
        const QString gio = QStandardPaths::findExecutable("gio");
        // The test skips unless every tool it runs is present. update-mime-database and
        // update-desktop-database are presumably run by the registration code, and mimeinfo.cache
        // is checked at the end.
        if (xdgMime.isEmpty() || xdgOpen.isEmpty() || gio.isEmpty() ||
            QStandardPaths::findExecutable("update-mime-database").isEmpty() ||
            QStandardPaths::findExecutable("update-desktop-database").isEmpty())
            QSKIP("needs xdg-utils, gio (libglib2.0-bin), shared-mime-info and desktop-file-utils");
        // The case folder, parent of data and config, where the program folder and the batch go.
        const QString top = QFileInfo(m_data).path();
        const QString program = top + "/" + folder + "/tarnwick";
        const QString calls = top + "/" + folder + "/calls";
        QDir().mkpath(QFileInfo(program).path());
        QFile standIn(program);
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> \"$(dirname \"$0\")/calls\"\n");
        standIn.close();
        QVERIFY(standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QString error;
        // Registering gives the Exec lines this program's path, with the quoting or env prefix
        // that the folder name requires.
        QVERIFY2(RegisterFileAssociation(program, &error), qPrintable(error));
        // The blank in the batch name checks that %f passes the path as a single argument: ran
        // expects it on one line.
        const QString batch = top + "/nightly run.twk";
        QFile b(batch);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("Tarnwick 3.0\r\n");
        b.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_data);
        env.insert("XDG_CONFIG_HOME", m_config);
        // Removes the variables by which xdg-open and gio detect a desktop session or a session
        // bus. The plain run then takes the window-manager path.
        for (const char *var :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
              "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(var);
        // xdg-open wants a display named, never opened by the stand-in.
        env.insert("DISPLAY", ":31999");
        // Waits up to 60 s and kills the tool if it hangs. Returns stdout and stderr together,
        // used only as context in failure messages.
        auto run = [&](const QString &tool, const QStringList &args, const QProcessEnvironment &e) {
            QProcess p;
            p.setProcessEnvironment(e);
            p.start(tool, args);
            if (!p.waitForFinished(60000)) {
                p.kill();
                p.waitForFinished();
            }
            return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())
                .trimmed();
        };
        const QByteArray ran = (QStringList{program, "-execute", batch}.join('\n') + '\n').toUtf8();
        // Openers may start the program after the tool returns, so this waits up to 10 s for the
        // file to appear and 5 s for its full content. Removing it afterwards means each opener is
        // checked on its own call.
        auto opened = [&](const QString &how) {
            QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(calls), qPrintable(how), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(read(calls), ran, 5000);
            QFile::remove(calls);
        };

        // Before any open, this checks that the default recorded in mimeapps.list resolves to our
        // desktop file.
        QCOMPARE(run(xdgMime, {"query", "default", TarnwickMimeType}, env), TarnwickDesktopFile);
        const QString gioSaid = run(gio, {"open", batch}, env);
        opened("gio open: " + gioSaid);
        // xdg-open under a desktop hands the file to that desktop's opener.
        QProcessEnvironment desktop = env;
        desktop.insert("XDG_CURRENT_DESKTOP", "GNOME");
        const QString xdgSaid = run(xdgOpen, {batch}, desktop);
        opened("xdg-open in a desktop: " + xdgSaid);
        // Only the plain folder runs the bare xdg-open; the reason is in the data comment.
        if (bareXdgOpen) {
            const QString bareSaid = run(xdgOpen, {batch}, env);
            opened("xdg-open under a window manager: " + bareSaid);
        }
        // Never the editor: the run entry is the first and only one the type lists.
        QVERIFY(read(m_data + "/applications/mimeinfo.cache")
                    .contains("\napplication/x-tarnwick-script=tarnwick.desktop;\n"));
    }

    // Checks the first registration file by file, then runs it again after an outside edit and
    // expects byte-identical files. So registration rewrites whole files and adds no duplicate
    // mimeapps.list lines.
    void writesTheThreeFilesAndAgainTheSame() {
        // Someone else's default and group must survive.
        QFile list(mimeApps());
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\ntext/plain=editor.desktop\n\n[Added Associations]\n"
                   "image/png=viewer.desktop;\n");
        list.close();

        // The blank in "my apps" forces a quoted program path in all three Exec lines checked
        // below.
        const QString program = m_dir.filePath("my apps/tarnwick");
        QString error;
        QVERIFY2(RegisterFileAssociation(program, &error), qPrintable(error));
        const QByteArray desktop = read(desktopFile());
        QVERIFY(desktop.contains("\nExec=\"" + program.toUtf8() + "\" -execute %f\n"));
        QVERIFY(desktop.contains("\n[Desktop Action Edit]\n"));
        QVERIFY(desktop.contains("\nExec=\"" + program.toUtf8() + "\" -edit %f\n"));
        QVERIFY(desktop.contains("\nMimeType=application/x-tarnwick-script;\n"));
        QVERIFY(desktop.contains("\nActions=Edit;\n"));
        QVERIFY(desktop.contains("\nIcon=tarnwick\n"));
        // The main entry runs the batch and carries the Edit action, but stays hidden from menus.
        QVERIFY(desktop.contains("\nNoDisplay=true\n"));
        // The editor is an application of its own, in the menu and in "Open With".
        const QByteArray editor = read(editorFile());
        QVERIFY(editor.contains("\nName=Tarnwick\n"));
        QVERIFY(editor.contains("\nExec=\"" + program.toUtf8() + "\" -edit %f\n"));
        QVERIFY(!editor.contains("MimeType")); // offered through the added associations
        QVERIFY(editor.contains("\nCategories=Utility;\n"));
        QVERIFY(!editor.contains("NoDisplay"));
        const QByteArray mime = read(mimeFile());
        QVERIFY(mime.contains("<mime-type type=\"application/x-tarnwick-script\">"));
        QVERIFY(mime.contains("<comment>Tarnwick Script</comment>"));
        QVERIFY(mime.contains("<glob pattern=\"*.twk\"/>"));
        // Existing groups keep their order and their foreign lines, and our key is appended at the
        // end of each group. Compare addedAssociationsKeepOthers, where the missing default group
        // was added at the end.
        QCOMPARE(read(mimeApps()), QByteArray("[Default Applications]\ntext/plain=editor.desktop\n"
                                              "application/x-tarnwick-script=tarnwick.desktop\n\n"
                                              "[Added Associations]\nimage/png=viewer.desktop;\n"
                                              "application/x-tarnwick-script=tarnwick.desktop;"
                                              "tarnwick-editor.desktop;\n"));
        // globs2 is produced by update-mime-database, so it is checked only when that tool exists.
        if (!QStandardPaths::findExecutable("update-mime-database").isEmpty())
            QVERIFY(read(m_data + "/mime/globs2").contains("application/x-tarnwick-script:*.twk"));

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (!validator.isEmpty()) {
            for (const QString &entry : {desktopFile(), editorFile()}) {
                QProcess v;
                v.start(validator, {entry});
                QVERIFY(v.waitForFinished(30000));
                // Any validator complaint fails the test, with the validator's output as the
                // message.
                QVERIFY2(v.exitCode() == 0, v.readAllStandardOutput().constData());
            }
        }

        // Again, after something else changed our files: the same as once.
        QFile extra(desktopFile());
        QVERIFY(extra.open(QIODevice::Append));
        extra.write("X-Other=added\n");
        extra.close();
        const QByteArray firstMime = mime, firstList = read(mimeApps());
        QVERIFY(RegisterFileAssociation(program, &error));
        // The X-Other line is gone, which shows the desktop entry is rewritten whole rather than
        // merged.
        QCOMPARE(read(desktopFile()), desktop);
        QCOMPARE(read(editorFile()), editor);
        QCOMPARE(read(mimeFile()), firstMime);
        QCOMPARE(read(mimeApps()), firstList);
    }

    void movedProgramIsPointedAtAnew() {
        QString error;
        QVERIFY(RegisterFileAssociation("/old/place/tarnwick", &error));
        QVERIFY(RegisterFileAssociation("/new/place/tarnwick", &error));
        const QByteArray entries = read(desktopFile()) + read(editorFile());
        QVERIFY(!entries.contains("/old/place"));
        // Three Exec lines use the path: the main entry, its Edit action and the editor entry. The
        // path has no blank, so it stays unquoted.
        QCOMPARE(entries.count("=/new/place/tarnwick -"), 3);
    }

    void failureNamesTheFileAndStopsTheRest() {
        QDir().mkpath(m_data);
        // A plain file named applications makes creating that folder fail, and with it the desktop
        // entry write.
        QFile blocker(m_data + "/applications"); // a file where the folder must go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        QVERIFY(!RegisterFileAssociation("/usr/bin/tarnwick", &error));
        QCOMPARE(error, "Failed to create key " + desktopFile());
        QVERIFY(!QFile::exists(mimeApps())); // later steps skipped
        // Together with the line above, this fixes the order: the MIME package is written before
        // the desktop entry, and mimeapps.list is never reached.
        QVERIFY(QFile::exists(mimeFile()));  // earlier ones stay

        MessageRecorder boxes;
        // The handler goes through the same blocked path and must show one error box whose text is
        // exactly the error returned above.
        QVERIFY(!settings_registerClick());
        QCOMPARE(boxes.texts(), QStringList{error});
        QCOMPARE(boxes.boxes.first().icon, MsgIcon::Error);
        // The test expects the first entry of LastSteps to name the file_registerClick step.
        QCOMPARE(LastSteps[0], QString("file_registerClick"));
    }

    void handlerReportsSuccess() {
        MessageRecorder boxes;
        QVERIFY(settings_registerClick());
        QCOMPARE(boxes.texts(), QStringList{"twk file type association has been created!"});
        QCOMPARE(boxes.boxes.first().icon, MsgIcon::Information);
        // The handler registers the running binary itself, so its path must appear in the desktop
        // entry.
        QVERIFY(read(desktopFile()).contains(QCoreApplication::applicationFilePath().toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestFileAssociation)
#include "tst_fileassociation.moc"

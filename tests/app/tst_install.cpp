/*
 * Runs cmake --install for the build tree into temporary prefixes and checks what lands there. A
 * DESTDIR install for each prefix spelling checks file placement, desktop entries and
 * mimeapps.list. A direct install checks the rebuilt databases and opens a batch with xdg-open on
 * a test display. iconSizes, the manual page test and bashCompletionLoads read the trees
 * stagedInstall left, so they rely on Qt running slots in declaration order. Tools a check needs
 * are looked up first, and the check skips without them.
 */
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "common/WindowManager.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// code stays -1 when the tool timed out or did not exit normally.
struct Ran {
    int code = -1;
    QString out, err;
};

// Output is read only after the tool has ended. On timeout, the tool is killed and only an error
// text is returned.
Ran runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env,
            int timeoutMs = 120000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = program + " did not end";
        return r;
    }
    // A crash is reported as -1 rather than as the exit code Qt gives for it.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A missing file reads as "<missing>", so a comparison shows that text instead of matching an
// empty expectation.
QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The install rules, checked on the installed tree as a packager and a user meet it.
class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/install-XXXXXX"};
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();

    // An empty destdir removes DESTDIR, so an inherited value cannot stage what is meant to be a
    // real install.
    Ran install(const QString &prefix, const QString &destdir) {
        QProcessEnvironment env = m_env;
        if (destdir.isEmpty())
            env.remove("DESTDIR");
        else
            env.insert("DESTDIR", destdir);
        return runTool(qEnvironmentVariable("TW_CMAKE"),
                       {"--install", qEnvironmentVariable("TW_BINARY_DIR"), "--prefix", prefix},
                       env);
    }

private slots:
    // A staged install (DESTDIR) for a package: every file in its place, the
    // databases left to the packager's tools, someone else's defaults kept.
    void stagedInstall_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("program");
        // program is how the Exec line must spell the binary. It is plain, quoted for a blank, and
        // behind env with "%" doubled for a percent, since "%" starts a field code in desktop
        // entries.
        QTest::newRow("plain prefix") << "/opt/tw"
                                      << "/opt/tw/bin/tarnwick";
        QTest::newRow("prefix with a blank") << "/opt/my tw"
                                             << "\"/opt/my tw/bin/tarnwick\"";
        QTest::newRow("prefix with a percent") << "/opt/per%cent"
                                               << "env /opt/per%%cent/bin/tarnwick";
    }
    void stagedInstall() {
        QFETCH(QString, prefix);
        QFETCH(QString, program);
        // The tree is named after the row's tag, which lets later tests find the "plain prefix"
        // tree.
        const QString dest = m_dir.filePath(QTest::currentDataTag());
        const QString share = dest + prefix + "/share";
        // The planted list must come through with its other lines kept, its old default for the
        // batch type replaced and an added association appended.
        WriteTestFile(share + "/applications/mimeapps.list",
                      "[Default "
                      "Applications]\ntext/plain=editor.desktop\napplication/"
                      "x-tarnwick-script=old.desktop\n\n"
                      "[Added Associations]\nimage/png=viewer.desktop;\n");

        const Ran r = install(prefix, dest);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));

        QVERIFY(QFileInfo(dest + prefix + "/bin/tarnwick").isExecutable());
        // The staged program finds its own editor module (the editor then stops for want
        // of a display).
        QProcessEnvironment offscreen = m_env;
        offscreen.insert("QT_QPA_PLATFORM", "offscreen");
        const Ran editor = runTool(dest + prefix + "/bin/tarnwick", {}, offscreen);
        QCOMPARE(editor.code, 2);
        QVERIFY2(!editor.err.contains("editor module"), qPrintable(editor.err));
        for (const char *file :
             {"/applications/tarnwick.desktop", "/applications/tarnwick-editor.desktop",
              "/mime/packages/tarnwick.xml", "/man/man1/tarnwick.1",
              "/bash-completion/completions/tarnwick", "/tarnwick/velloran.reg",
              "/icons/hicolor/scalable/apps/tarnwick.svg"})
            QVERIFY2(QFileInfo(share + file).isFile(), file);
        // Packagers run the database tools themselves.
        QVERIFY(!QFileInfo::exists(share + "/mime/mime.cache"));
        QVERIFY(!QFileInfo::exists(share + "/applications/mimeinfo.cache"));

        QCOMPARE(read(share + "/applications/mimeapps.list"),
                 QByteArray(
                     "[Default Applications]\ntext/plain=editor.desktop\n"
                     "application/x-tarnwick-script=tarnwick.desktop\n\n"
                     "[Added Associations]\nimage/png=viewer.desktop;\n"
                     "application/x-tarnwick-script=tarnwick.desktop;tarnwick-editor.desktop;\n"));

        const QByteArray run = read(share + "/applications/tarnwick.desktop");
        const QByteArray edit = read(share + "/applications/tarnwick-editor.desktop");
        // Each Exec line must end with its option and %f, so the launcher passes a single file.
        QVERIFY2(run.contains("\nExec=" + program.toUtf8() + " -execute %f\n"), run.constData());
        QVERIFY(run.contains("\nNoDisplay=true\n"));
        QVERIFY2(edit.contains("\nExec=" + program.toUtf8() + " -edit %f\n"), edit.constData());
        QVERIFY(edit.contains("\nCategories=Utility;\n"));
        QVERIFY(!edit.contains("MimeType")); // "Open With" lists it through mimeapps.list

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("needs desktop-file-validate");
        const Ran v = runTool(validator,
                              {share + "/applications/tarnwick.desktop",
                               share + "/applications/tarnwick-editor.desktop"},
                              m_env);
        // Any output from the validator fails the check, so warnings fail too, not just errors.
        QVERIFY2(v.code == 0 && v.out.isEmpty() && v.err.isEmpty(), qPrintable(v.out + v.err));
    }

    void iconSizes_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    // Pixel (0,0) is a corner and must be fully transparent. The centre must be opaque; for size
    // 48, that is pixel (24,24).
    void iconSizes() {
        QFETCH(int, size);
        const QString share = m_dir.filePath("plain prefix") + "/opt/tw/share";
        const QImage icon(QString("%1/icons/hicolor/%2x%2/apps/tarnwick.png").arg(share).arg(size));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        // Drawn to the edge of its square, with transparent corners.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }

    // The page names the files where this install put them, whatever the prefix.
    void manualPageRendersWithoutWarnings_data() {
        QTest::addColumn<QString>("prefix");
        // How the page's cron example spells the binary: single-quoted for a blank, and with "%"
        // behind a backslash, since cron reads a bare "%" as a line break.
        QTest::addColumn<QString>("cronProgram");
        QTest::newRow("plain prefix") << "/opt/tw"
                                      << "/opt/tw/bin/tarnwick";
        QTest::newRow("prefix with a blank") << "/opt/my tw"
                                             << "'/opt/my tw/bin/tarnwick'";
        QTest::newRow("prefix with a percent") << "/opt/per%cent"
                                               << "/opt/per\\%cent/bin/tarnwick";
    }
    void manualPageRendersWithoutWarnings() {
        QFETCH(QString, prefix);
        QFETCH(QString, cronProgram);
        const QString groff = QStandardPaths::findExecutable("groff");
        if (groff.isEmpty())
            QSKIP("needs groff");
        const QString page =
            m_dir.filePath(QTest::currentDataTag()) + prefix + "/share/man/man1/tarnwick.1";
        QProcessEnvironment env = m_env;
        // A UTF-8 locale with warnings turned on, so any warning shows up in stderr.
        env.insert("LC_ALL", "C.UTF-8");
        const Ran r = runTool(groff, {"-ww", "-man", "-Tutf8", page}, env);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The utf8 device bolds by overstriking: a character, a backspace, then the character
        // again. Removing each character that is followed by a backspace turns "S\bS" into "S".
        const QString text = QString(r.out).remove(QRegularExpression(".\b")); // no overstrike
        for (const char *part :
             {"SYNOPSIS", "BATCH FILES", "PLACEHOLDERS", "EXIT STATUS", "FILES", "ENVIRONMENT",
              "TARNWICK_REGISTRY_DIR", "EXAMPLES", "30 2 * * *", "NotifyOnFailure"})
            QVERIFY2(text.contains(part), part);
        // simplified() joins the sentence when the page breaks it across lines.
        QVERIFY2(text.simplified().contains(prefix + "/share/tarnwick/velloran.reg is a template"),
                 qPrintable(text));
        QVERIFY2(text.contains("30 2 * * * " + cronProgram + " "), qPrintable(text));
        // No default prefix may show through; the page must name only this install's paths.
        QVERIFY(!text.contains("/usr/local"));
    }

    void bashCompletionLoads() {
        const QString script =
            m_dir.filePath("plain prefix") + "/opt/tw/share/bash-completion/completions/tarnwick";
        const QString folder = m_dir.filePath("compl");
        WriteTestFile(folder + "/nightly.twk", "");
        WriteTestFile(folder + "/notes.txt", "");
        const Ran r =
            runTool("/bin/bash",
                    {"-c",
                     "source \"$0\" && complete -p tarnwick && cd \"$1\" && "
                     "COMP_WORDS=(tarnwick -execute n) COMP_CWORD=2 && _tarnwick && "
                     "echo \"${COMPREPLY[*]}\" && COMP_WORDS=(tarnwick --v) COMP_CWORD=1 && "
                     "_tarnwick && echo \"${COMPREPLY[*]}\"",
                     script, folder},
                    m_env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.split('\n').mid(1, 2), (QStringList{"nightly.twk", "--version"}));
    }

    // An install for this machine: the databases are rebuilt, the type and its
    // default are found, and xdg-open under a plain window manager runs a batch.
    void installedProgramOpensBatchFiles() {
        // No DESTDIR, so the install runs the database tools itself.
        const QString prefix = m_dir.filePath("prefix");
        const Ran r = install(prefix, QString());
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY(QFileInfo::exists(prefix + "/share/mime/mime.cache"));
        QVERIFY(QFileInfo::exists(prefix + "/share/applications/mimeinfo.cache"));

        const QString batch = m_dir.filePath("opened.twk");
        WriteTestFile(batch, "Tarnwick 3.0\r\nRemark\r\n\r\nopened\r\n0\r\n\r\n\r\n\r\n0\r\n");
        QProcessEnvironment env = m_env;
        // This prefix's share comes first, and the desktop variables are removed, as under a plain
        // window manager.
        env.insert("XDG_DATA_DIRS", prefix + "/share:/usr/share");
        for (const char *var : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                "GNOME_DESKTOP_SESSION_ID", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
            env.remove(var);
        const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
        if (xdgMime.isEmpty())
            QSKIP("needs xdg-utils");
        QCOMPARE(runTool(xdgMime, {"query", "filetype", batch}, env).out.trimmed(),
                 QString("application/x-tarnwick-script"));
        QCOMPARE(runTool(xdgMime, {"query", "default", "application/x-tarnwick-script"}, env)
                     .out.trimmed(),
                 QString("tarnwick.desktop"));

        // A display of the test's own with a window manager, as a desktop has.
        TestDesktop desktop;
        const QString why = desktop.start();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        QProcess opener;
        // Asks the process to end, and kills it only if it has not ended within five seconds.
        auto stop = [](QProcess &p) {
            if (p.state() != QProcess::NotRunning) {
                p.terminate();
                if (!p.waitForFinished(5000))
                    p.kill();
                p.waitForFinished();
            }
        };
        // Read after the test desktop has started; this value is what xdg-open gets.
        env.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
        env.insert("TARNWICK_REGISTRY_DIR", m_dir.filePath("registry"));
        // The registry template with its companion placeholder replaced by the source tree's
        // example companion folder.
        WriteTestFile(
            m_dir.filePath("registry/velloran.reg"),
            read(qEnvironmentVariable("TW_SOURCE_DIR") + "/examples/registry/velloran.reg")
                .replace(
                    "@COMPANION_DIR@",
                    (qEnvironmentVariable("TW_SOURCE_DIR") + "/examples/companion/").toUtf8()));
        opener.setProcessEnvironment(env);
        opener.start(QStandardPaths::findExecutable("xdg-open"), {batch});
        const bool opened = opener.waitForFinished(60000);
        // HOME is left as is, so the log goes to the current home's log folder. The loop polls for
        // a log named after the batch stem "opened".
        const QString log = QDir::homePath() + "/Documents/TarnwickData/LogFiles/";
        QStringList logs;
        const QDeadlineTimer limit(60000); // reached only when the run never starts
        while ((logs = QDir(log).entryList({"openedLog_*.txt"}, QDir::Files)).isEmpty() &&
               !limit.hasExpired())
            QTest::qWait(50);
        const QString err = QString::fromUtf8(opener.readAllStandardError());
        stop(opener);
        QVERIFY2(opened, "xdg-open did not end");
        QVERIFY2(!logs.isEmpty(), qPrintable(err));
        // The display stays until the run has ended: the run belongs to it.
        QTRY_VERIFY_WITH_TIMEOUT(read(log + logs.first()).contains("Batch completed in "), 60000);
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"

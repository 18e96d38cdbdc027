/*
 * Runs the built program as a child process and checks two start-up behaviours from outside: the
 * companion-version gate under -execute, and the register switch that creates a file-type
 * association. Each run gets a headless environment whose TARNWICK_REGISTRY_DIR points at a
 * registry folder this test wrote, so the version the program reads is fully under the test's
 * control. initTestCase writes one batch file that every version row executes. The register test
 * reads the association back through xdg-mime when it is installed, then blocks the applications
 * folder to force a failing exit.
 */
#include "common/E2E.h"
#include "common/TestSupport.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestStartupSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/startup-settings-XXXXXX"};
    // Path of the batch written in initTestCase; its file name holds a blank, so the program must
    // receive the path as one argument.
    QString m_batch;
    // Rows of versionCheckAtStartup run in order in one process, so the pre-increment gives case1,
    // case2, ..., a fresh folder per row.
    int m_case = 0;

    QProcessEnvironment baseEnv() const { return HeadlessEnvironment(); }
    // Where the program keeps its settings under the home folder; the version rows require that
    // -execute never creates it.
    static QString settingsFile() {
        return QDir::homePath() + "/Documents/TarnwickData/Tarnwick.ini";
    }
    // An absent log folder lists as empty, so the before and after lists still compare cleanly
    // when nothing was ever logged.
    static QStringList logFiles() {
        return QDir(QDir::homePath() + "/Documents/TarnwickData/LogFiles").entryList(QDir::Files);
    }

private slots:
    void initTestCase() {
        m_batch = m_dir.filePath("one remark.twk");
        QFile f(m_batch);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Batch text with CRLF line ends holding one Remark job with the text hello.
        f.write("Tarnwick 3.0\r\nRemark\r\n\r\nhello\r\n\r\n\r\n\r\n\r\n0\r\n");
    }

    // Each recorded companion version is paired with the expected exit status, 2 for refused and 0
    // for accepted; 2.60.71 is the least accepted, and 10.0 shows the major part compares as a
    // number, not as text.
    void versionCheckAtStartup_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("status");
        QTest::newRow("too old") << "2.60.70" << 2;
        QTest::newRow("missing") << QString() << 2;
        QTest::newRow("least") << "2.60.71" << 0;
        QTest::newRow("two-digit major") << "10.0" << 0;
    }
    void versionCheckAtStartup() {
        QFETCH(QString, version);
        QFETCH(int, status);
        // A separate folder per row keeps registry files from earlier rows out of this run.
        const QString base = m_dir.filePath(QString("case%1").arg(++m_case));
        const QString registry = WriteRegistryFolder(
            base + "/registry", version.isNull() ? "x" : version, base + "/velloran");
        // A null version gets a non-null argument above, and then the .reg file is cut back to the
        // header line alone, so no version key exists at all.
        if (version.isNull()) { // no version value at all
            QFile reg(registry + "/velloran.reg");
            QVERIFY(reg.open(QIODevice::WriteOnly | QIODevice::Truncate));
            reg.write("Windows Registry Editor Version 5.00\r\n");
        }
        QProcessEnvironment env = baseEnv();
        env.insert("TARNWICK_REGISTRY_DIR", registry);
        // Removes a settings file left by an earlier row, so the check after the run sees only
        // what this run wrote.
        QFile::remove(settingsFile());
        // Listing taken before the run; a refused run must leave it unchanged.
        const QStringList logsBefore = logFiles();

        const TarnwickRun r = RunTarnwick({"-execute", m_batch}, env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, status);
        // The refusal text must appear on stderr exactly when status 2 is expected, and never on
        // an accepted run.
        const bool refused = status == 2;
        QCOMPARE(r.err.contains("You need at least Velloran version 2.60.71 to run Tarnwick!"),
                 refused);
        QVERIFY2(!QFile::exists(settingsFile()), "execute mode writes no settings");
        if (refused)
            QCOMPARE(logFiles(), logsBefore); // nothing ran
    }

    void registerSwitch() {
        const QString base = m_dir.filePath("register");
        QProcessEnvironment env = baseEnv();
        // Redirects the XDG data and config homes under the temp folder, so the association is
        // written there; the failure case below relies on base/data/applications being where the
        // desktop entry goes.
        env.insert("XDG_DATA_HOME", base + "/data");
        env.insert("XDG_CONFIG_HOME", base + "/config");
        // No registry at all: making the association needs no companion.
        env.insert("TARNWICK_REGISTRY_DIR", base + "/no-registry");
        // The upper-case -REGISTER here and the lower-case -register below both reach the
        // registration step, as the second run's message shows.
        TarnwickRun r = RunTarnwick({"-REGISTER"}, env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.contains("twk file type association has been created!"));

        // Without xdg-mime the association was still made; only reading it back is skipped.
        const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
        if (xdgMime.isEmpty())
            QSKIP("xdg-mime is not installed (package xdg-utils): association not read back");
        // Read back the way the desktop does, with no desktop environment guessed.
        for (const char *v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                              "GNOME_DESKTOP_SESSION_ID", "DE"})
            env.remove(v);
        // As the skip message states, xdg-mime needs mimetype or gio to find file types; when only
        // gio is there, naming GNOME as the desktop makes the query use it.
        if (QStandardPaths::findExecutable("mimetype").isEmpty()) {
            if (QStandardPaths::findExecutable("gio").isEmpty())
                QSKIP("neither mimetype nor gio is installed: xdg-mime cannot find file types");
            env.insert("XDG_CURRENT_DESKTOP", "GNOME");
        }
        // A .twk file with the header line and a blank in its name, whose type xdg-mime must
        // report.
        const QString twk = base + "/some batch.twk";
        QFile f(twk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Tarnwick 3.0\r\n");
        f.close();
        QProcess q;
        q.setProcessEnvironment(env);
        q.start(xdgMime, {"query", "filetype", twk});
        QVERIFY(q.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(q.readAllStandardOutput()).trimmed(),
                 QString("application/x-tarnwick-script"));
        q.start(xdgMime, {"query", "default", "application/x-tarnwick-script"});
        QVERIFY(q.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(q.readAllStandardOutput()).trimmed(),
                 QString("tarnwick.desktop"));

        // A failure ends with status 1 and names the file.
        QVERIFY(QFile::remove(base + "/data/applications/tarnwick.desktop"));
        // The desktop entry and its folder are removed, and a plain file then takes the folder's
        // name, so creating the entry again has to fail.
        QVERIFY(QDir(base + "/data/applications").removeRecursively());
        QFile blocker(base + "/data/applications");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        r = RunTarnwick({"-register"}, env);
        // A failed registration exits with 1 and its message gives the full path of the entry it
        // could not create.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(
            r.err.contains("Failed to create key " + base + "/data/applications/tarnwick.desktop"));
    }
};

QTEST_GUILESS_MAIN(TestStartupSettings)
#include "tst_startup_settings.moc"

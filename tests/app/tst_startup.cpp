/*
 * Tests program start-up in three ways. Pure parsers turn command-line words into a run or edit
 * request, or into a help, version or unknown option. Helpers build the usage text and the desktop
 * failure notice. Whole-program runs happen both as child processes and inside this test's own
 * QCoreApplication. initTestCase writes a loadable batch, a file that is not a batch and a folder
 * with a batch-like name into one temporary folder, and builds a headless environment whose
 * registry variable names a freshly written registry folder. Data rows refer to these paths
 * through the placeholders @B, @D, @F and @X, which each test function replaces before use, and
 * tests that start the program copy m_env and add their own overrides.
 */
#include "app/Startup.h"
#include "common/E2E.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "execution/Runner.h"
#include "model/Globals.h"
#include "settings/VersionInfo.h"

#include <QTemporaryDir>
#include <QtTest>

// Holds the paths and the environment built once in initTestCase and used by the test functions
// that follow.
class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/startup-XXXXXX"};
    // Filled in by initTestCase. m_folder ends in .twk although it is a folder, so the tests show
    // a folder is refused even with a batch extension.
    QString m_batch, m_foreign, m_folder;
    // Headless environment with the registry folder set; tests copy it and add overrides rather
    // than change it, so each function sees the same base.
    QProcessEnvironment m_env;

private slots:
    // Runs once before all test functions, so every data row can name these paths through
    // placeholders instead of the temporary folder's unique name.
    void initTestCase() {
        m_batch = m_dir.filePath("good batch.twk");
        // Written as-is, CRLF line ends included; program and runWithoutDisplayNeedsNoWidgets
        // expect a run of this file to end with status 0.
        WriteTestFile(m_batch, "Tarnwick 3.0\r\nRemark\r\n\r\nhello\r\n\r\n\r\n\r\n\r\n0\r\n");
        m_foreign = m_dir.filePath("foreign.twk");
        WriteTestFile(m_foreign, "not a batch\r\n");
        m_folder = m_dir.filePath("folder.twk");
        // mkpath makes the path itself a directory, so the .twk name does not point to a file.
        QDir().mkpath(m_folder);
        m_env = HeadlessEnvironment();
        // Child runs find the registry through this variable; WriteRegistryFolder writes the
        // folder from the given arguments and returns the path stored here.
        m_env.insert(
            "TARNWICK_REGISTRY_DIR",
            WriteRegistryFolder(m_dir.filePath("registry"), "2.60.71", m_dir.filePath("velloran")));
    }

    // Reading the rows: an existing bare file means execute; a bare missing file or a folder means
    // neither mode and no complaint; a switch matches in any case but only with a leading dash.
    // -execute or -edit with a missing or absent file sets batchNotFound, except -edit alone.
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("execute");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("none") << QStringList{} << false << false << "" << false;
        QTest::newRow("bare file") << QStringList{"@B"} << true << false << "@B" << false;
        QTest::newRow("bare file with more")
            << QStringList{"@B", "x"} << true << false << "@B" << false;
        // A bare word naming nothing is not an error: no mode, no file and batchNotFound stays
        // false.
        QTest::newRow("bare missing file")
            << QStringList{"/no/such.twk"} << false << false << "" << false;
        QTest::newRow("bare folder") << QStringList{"@D"} << false << false << "" << false;
        QTest::newRow("-execute") << QStringList{"-execute", "@B"} << true << false << "@B"
                                  << false;
        QTest::newRow("-EXECUTE") << QStringList{"-EXECUTE", "@B", "a"} << true << false << "@B"
                                  << false;
        // Mixed case still counts as the switch; execute mode stays set although the file is
        // missing, and batchFile is left empty.
        QTest::newRow("-eXeCuTe missing")
            << QStringList{"-eXeCuTe", "/no"} << true << false << "" << true;
        QTest::newRow("-execute folder")
            << QStringList{"-execute", "@D"} << true << false << "" << true;
        QTest::newRow("-execute alone") << QStringList{"-execute"} << true << false << "" << true;
        // A slash prefix is no switch, so /execute is taken as a bare file that does not exist and
        // the @B after it is never used.
        QTest::newRow("/execute is a file name")
            << QStringList{"/execute", "@B"} << false << false << "" << false;
        QTest::newRow("-Edit") << QStringList{"-Edit", "@B"} << false << true << "@B" << false;
        QTest::newRow("-edit missing")
            << QStringList{"-edit", "/no"} << false << false << "" << true;
        // What the editor's menu entry gives without a file: no complaint.
        QTest::newRow("-edit alone") << QStringList{"-edit"} << false << false << "" << false;
    }
    // Placeholders are replaced in both the arguments and the expected file, so rows do not depend
    // on the temporary folder's name.
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(bool, execute);
        QFETCH(bool, edit);
        QFETCH(QString, file);
        QFETCH(bool, notFound);
        // A non-const reference, so the replacement edits the fetched list in place.
        for (QString &a : args)
            a.replace("@B", m_batch).replace("@D", m_folder);
        file.replace("@B", m_batch);
        const CommandLineRequest r = ParseCommandLine(args);
        QCOMPARE(r.executeMode, execute);
        QCOMPARE(r.editMode, edit);
        QCOMPARE(r.batchFile, file);
        QCOMPARE(r.batchNotFound, notFound);
    }

    // As the rows show, only the first word decides: exactly -h, --help, -V or --version give Help
    // or Version, any other word starting with -- is Unknown, and everything else, other
    // single-dash words included, is None.
    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("option");
        // Enum values are stored as int because the data column is int; options() casts the
        // parser's result the same way.
        const int none = int(ProgramOption::None), help = int(ProgramOption::Help),
                  version = int(ProgramOption::Version), unknown = int(ProgramOption::Unknown);
        QTest::newRow("nothing") << QStringList{} << none;
        QTest::newRow("-h") << QStringList{"-h"} << help;
        QTest::newRow("--help") << QStringList{"--help"} << help;
        QTest::newRow("-V") << QStringList{"-V"} << version;
        QTest::newRow("--version") << QStringList{"--version", "x"} << version;
        QTest::newRow("--bogus") << QStringList{"--bogus"} << unknown;
        // Long options match their case exactly, unlike -execute and -edit.
        QTest::newRow("--HELP is not help") << QStringList{"--HELP"} << unknown;
        QTest::newRow("bare --") << QStringList{"--"} << unknown;
        // Single-dash words other than -h and -V keep the file forms.
        QTest::newRow("-H is a file name") << QStringList{"-H"} << none;
        QTest::newRow("-v is a file name") << QStringList{"-v"} << none;
        QTest::newRow("-execute") << QStringList{"-execute", "--help"} << none;
        QTest::newRow("-EDIT") << QStringList{"-EDIT", "-h"} << none;
        QTest::newRow("/execute") << QStringList{"/execute"} << none;
        // A leading ./ keeps a file name that starts with -- from being taken as an option.
        QTest::newRow("./--name") << QStringList{"./--name.twk"} << none;
        QTest::newRow("later words are the jobs'") << QStringList{"file.twk", "--help"} << none;
    }
    void options() {
        QFETCH(QStringList, args);
        QFETCH(int, option);
        QCOMPARE(int(ParseProgramOption(args)), option);
    }

    // Through the real program, with a display that cannot be opened and with
    // the one the tests run on, and without any companion: none of them is needed,
    // nothing is created, and the editor never opens.
    void programOptions_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // An empty entry leaves DISPLAY as m_env has it; the tests' own display is added as a
        // third case only when one is set.
        const QString real = qEnvironmentVariable("DISPLAY");
        // The version line must match exactly, so the expected text is built from the same
        // VersionInfo.FileVersion the program prints.
        const QString version = QString("tarnwick %1\n").arg(VersionInfo.FileVersion);
        const QString unknown = "tarnwick: unknown option '--bogus'; try 'tarnwick --help'.\n";
        QStringList displays{QString(), ":99999"};
        if (!real.isEmpty())
            displays << real;
        for (const QString &display : displays) {
            const QString tag = display.isEmpty() ? "no display"
                                : display == real ? "display"
                                                  : "dead display";
            // Help is checked by a fragment of the usage rather than the whole text; see how
            // programOptions treats texts without a final newline.
            QTest::newRow(qPrintable(tag + ", --help"))
                << display << QStringList{"--help"} << 0 << "Usage: tarnwick"
                << "";
            QTest::newRow(qPrintable(tag + ", -h"))
                << display << QStringList{"-h"} << 0 << "Exit status:"
                << "";
            QTest::newRow(qPrintable(tag + ", --version"))
                << display << QStringList{"--version"} << 0 << version << "";
            QTest::newRow(qPrintable(tag + ", -V"))
                << display << QStringList{"-V"} << 0 << version << "";
            // Unknown options end with status 2, nothing on stdout and one line on stderr naming
            // the first word.
            QTest::newRow(qPrintable(tag + ", unknown"))
                << display << QStringList{"--bogus", "x"} << 2 << "" << unknown;
        }
    }
    void programOptions() {
        QFETCH(QString, display);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env = m_env;
        // The registry variable names a path that nothing creates, so no companion can be found.
        env.insert("TARNWICK_REGISTRY_DIR", m_dir.filePath("no-companion"));
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        // One home serves every row; this works only because each row must leave it empty, as the
        // last check asserts.
        const QString home = m_dir.filePath("options-home");
        QDir().mkpath(home);
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        const TarnwickRun r = RunTarnwick(args, env, 10000);
        QVERIFY2(r.finished, "the program did not end (the editor opened?)");
        QCOMPARE(r.exitCode, status);
        // An expected text ending in a newline is the whole output and must match exactly; any
        // other text is a fragment searched for, and the output is printed on failure.
        if (out.endsWith('\n'))
            QCOMPARE(r.out, out);
        else
            QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QCOMPARE(r.err, err);
        QVERIFY(QDir(home).isEmpty()); // no data folders, no settings
    }

    // The usage names every form of the command line and every exit status.
    void usageNamesTheForms() {
        // Each fragment must appear somewhere in UsageText; the padded digits look for the
        // exit-status lines, and the second loop keeps every line within 80 characters.
        const QString usage = UsageText();
        for (const char *form : {"tarnwick [FILE]", "-execute FILE [ARG...]", "-edit FILE",
                                 "-register", "--help", "--version", "%1%", "  0  ", "  1  ",
                                 "  2  ", "LogFiles/", "Tarnwick.ini", "TARNWICK_REGISTRY_DIR"})
            QVERIFY2(usage.contains(form), form);
        for (const QString &line : usage.split('\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }

    // What a run without the editor tells the desktop, for each way a run can end.
    void failureNotice_data() {
        // A non-empty summary means a notice is wanted. Success or a batch that never loaded give
        // none, failed jobs give their count, and cancellation wins the summary while the body
        // still counts failures. A log that could not be written gives its own texts and no log
        // path. The batch is named by its file name without the last extension, so /b/night.ly.twk
        // appears as night.ly.
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("logFailed");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("summary"); // empty: no notification
        QTest::addColumn<QString>("body");
        const QString log = "/l/nightlyLog.txt";
        QTest::newRow("all succeeded") << true << 0 << false << false << log << ""
                                       << "";
        QTest::newRow("not loaded") << false << 0 << false << false << ""
                                    << ""
                                    << "";
        QTest::newRow("one failed")
            << true << 1 << false << false << log << "Batch \"night.ly\" failed"
            << "1 job failed.\nLog: %1";
        QTest::newRow("three failed")
            << true << 3 << false << false << log << "Batch \"night.ly\" failed"
            << "3 jobs failed.\nLog: %1";
        QTest::newRow("cancelled, none failed")
            << true << 0 << true << false << log << "Batch \"night.ly\" was cancelled"
            << "Log: %1";
        QTest::newRow("failed, then cancelled")
            << true << 2 << true << false << log << "Batch \"night.ly\" was cancelled"
            << "2 jobs failed.\nLog: %1";
        QTest::newRow("no log could be made") << true << 0 << false << true << ""
                                              << "Batch \"night.ly\" could not finish"
                                              << "The execution log could not be written.";
    }
    void failureNotice() {
        QFETCH(bool, loaded);
        QFETCH(int, failed);
        QFETCH(bool, cancelled);
        QFETCH(bool, logFailed);
        QFETCH(QString, log);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        // The outcome fields are derived from the row so they agree: allSucceeded follows from
        // zero failures, and finished holds only when the batch loaded and neither a cancel nor a
        // log failure stopped it, so "failed, then cancelled" has finished false.
        RunOutcome outcome;
        outcome.loaded = loaded;
        outcome.failedJobs = failed;
        outcome.allSucceeded = failed == 0;
        outcome.cancelled = cancelled;
        outcome.logFailed = logFailed;
        outcome.finished = loaded && !cancelled && !logFailed;
        outcome.logPath = log;
        const FailureNotice notice = FailureNoticeFor(outcome, "/b/night.ly.twk");
        QCOMPARE(notice.wanted, !summary.isEmpty());
        QCOMPARE(notice.summary, summary);
        QCOMPARE(notice.body, body);
    }

    // The real program, without any display: the command-line forms and their exit statuses.
    void program_data() {
        // Child runs with m_env and no display: a start that needs the editor ends with status 2
        // and says so, and a missing file, a folder or a foreign file ends with 2 and its load
        // message.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("execute") << QStringList{"-execute", "@B", "x"} << 0 << "";
        QTest::newRow("bare file") << QStringList{"@B"} << 0 << "";
        QTest::newRow("execute missing")
            << QStringList{"-Execute", "/no/such.twk"} << 2 << "Tarnwick: Batchfile not found!";
        QTest::newRow("execute folder")
            << QStringList{"-execute", "@D"} << 2 << "Tarnwick: Batchfile not found!";
        QTest::newRow("execute foreign file")
            << QStringList{"-execute", "@F"} << 2
            << "Tarnwick: Load Error - this is not a Tarnwick file!";
        QTest::newRow("editor needs a display")
            << QStringList{} << 2 << "the editor needs a display";
        // Only the not-found message is looked for here, with status 2.
        QTest::newRow("edit missing then no display")
            << QStringList{"-edit", "/no"} << 2 << "Tarnwick: Batchfile not found!";
        QTest::newRow("slash switch is a file name")
            << QStringList{"/execute", "@B"} << 2 << "the editor needs a display";
    }
    // An empty message passes for any stderr, since every string contains the empty string.
    void program() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        for (QString &a : args)
            a.replace("@B", m_batch).replace("@D", m_folder).replace("@F", m_foreign);
        const TarnwickRun r = RunTarnwick(args, m_env);
        QVERIFY2(r.finished, "the program did not end");
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.exitCode, status);
        // The data folders exist after any start that got that far.
        QVERIFY(QFileInfo(QDir::homePath() + "/Documents/TarnwickData/LogFiles").isDir());
    }

    // A run without a display is a program without widgets: the start-up sequence and
    // the runner, in this test's own QCoreApplication, where constructing any widget,
    // box or picture would abort. Successes, failures and the start-up's refusals.
    void runWithoutDisplayNeedsNoWidgets_data() {
        // logged says whether exactly one .txt log appears: rows whose batch loads write one
        // whatever the result, and refusals before loading write none.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("logged");
        QTest::newRow("remark") << QStringList{"-execute", "@B", "x"} << 0 << true;
        QTest::newRow("bare file") << QStringList{"@B"} << 0 << true;
        QTest::newRow("failing job") << QStringList{"-execute", "@X"} << 1 << true;
        QTest::newRow("foreign file") << QStringList{"-execute", "@F"} << 2 << false;
        QTest::newRow("missing file") << QStringList{"-execute", "/no/such.twk"} << 2 << false;
    }
    void runWithoutDisplayNeedsNoWidgets() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(bool, logged);
        // Rewritten on every row, though only the failing-job row uses it; that row expects status
        // 1.
        const QString failing = m_dir.filePath("failing.twk");
        WriteTestFile(failing,
                      "Tarnwick 3.0\r\n/no/such/program\r\n\r\n\r\n\r\n\r\n\r\nX\r\n0\r\n");
        for (QString &a : args)
            a.replace("@B", m_batch).replace("@F", m_foreign).replace("@X", failing);
        // Checks the premise of this test: QTEST_GUILESS_MAIN made the application a plain
        // QCoreApplication, not a QApplication.
        QCOMPARE(QCoreApplication::instance()->metaObject()->className(), "QCoreApplication");
        // The in-process run reads the registry variable from this process's environment, so it is
        // set from m_env for the call and restored before any comparison, leaving later tests
        // unaffected by a failed row.
        const QByteArray registry = qgetenv("TARNWICK_REGISTRY_DIR");
        qputenv("TARNWICK_REGISTRY_DIR", m_env.value("TARNWICK_REGISTRY_DIR").toUtf8());
        const QString logs = QDir::homePath() + "/Documents/TarnwickData/LogFiles";
        // Removing the log folder first makes the count of .txt files below belong to this row
        // alone.
        QDir(logs).removeRecursively();
        // Called before each in-process run, since all rows share this process's globals.
        ResetGlobals();
        const int got = RunTarnwick(*QCoreApplication::instance(), args);
        qputenv("TARNWICK_REGISTRY_DIR", registry);
        QCOMPARE(got, status);
        QCOMPARE(QDir(logs).entryList({"*.txt"}, QDir::Files).size(), logged ? 1 : 0);
    }

    // Runs without the editor leave the settings file as they found it, byte for byte
    // (the run count included), whether the batch succeeds or fails.
    void runWithoutEditorLeavesSettingsAlone() {
        // A fresh home with a prepared settings file, so the byte comparison below sees only what
        // these runs did to it.
        const QString home = m_dir.filePath("settings-home");
        QProcessEnvironment env = m_env;
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.remove("ALLUSERSPROFILE");
        const QString ini = home + "/Documents/TarnwickData/Tarnwick.ini";
        QDir().mkpath(QFileInfo(ini).path());
        // A fixed Count and CRLF line ends: any rewrite, even one keeping the same keys and
        // values, would show up in the byte comparison.
        const QByteArray settings = "[Information]\r\nCount=7\r\n[Options]\r\nShowProgress=1\r\n"
                                    "NotifyOnFailure=0\r\n[Form]\r\nLeft=5\r\n";
        WriteTestFile(ini, settings);
        const QString failing = m_dir.filePath("failing-too.twk");
        WriteTestFile(failing,
                      "Tarnwick 3.0\r\n/no/such/program\r\n\r\n\r\n\r\n\r\n\r\nX\r\n0\r\n");
        // The good batch must end with 0 and the failing one with 1, and the settings file must be
        // unchanged after each run.
        for (const QString &batch : {m_batch, failing}) {
            const TarnwickRun r = RunTarnwick({"-execute", batch}, env);
            QVERIFY(r.finished);
            QCOMPARE(r.exitCode, batch == m_batch ? 0 : 1);
            QFile f(ini);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), settings);
        }
    }

    // Qt's offscreen platform can create windows without a screen, yet -edit must still refuse
    // with status 2 and the display message.
    void editorOnOffscreenRefuses() {
        QProcessEnvironment env = m_env;
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DISPLAY", ":99999");
        const TarnwickRun r = RunTarnwick({"-edit", m_batch}, env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("the editor needs a display"));
    }
};

// Creates a QCoreApplication rather than a QApplication, which runWithoutDisplayNeedsNoWidgets
// relies on.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

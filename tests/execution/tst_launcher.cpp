/*
 * Tests io_RunFile, which starts a program or opens a document. The tests cover its return value:
 * the exit code, 128 plus the signal number, -1 when nothing started, and 259 when it does not
 * wait or the wait is broken. They also cover the failure text in LastRunFileReport and what the
 * child inherits: streams, descriptors, signal dispositions, working folder, priority and
 * arguments. Helpers write a report to the file in TW_HELPER_OUT, which init() makes fresh per
 * test. The tests read it as pid, working folder, session id, then arguments. reportedPid records
 * each pid so cleanup() can kill helpers that still run. main also serves as a separate launcher
 * process for unwaitedLivesOn.
 */
#include "common/WindowManager.h"
#include "execution/Launcher.h"
#include "execution/WindowUtils.h"
#include "helpers/HelperProcesses.h"
#include "model/Globals.h"
#include "platform/Process.h"
#include "platform/X11Windows.h"

#include <QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace helpers;

namespace {

// Sets an environment variable for the lifetime of the object.
class EnvGuard {
public:
    // Records whether the variable existed, so the destructor can unset it instead of leaving an
    // empty value behind.
    EnvGuard(const char *name, const QByteArray &value) : name_(name) {
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvGuard() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Kept as a pointer, not a copy, so it must stay valid until destruction; every caller here
    // passes a string literal.
    const char *name_;
    bool had_;
    QByteArray old_;
};

// Every helper whose pid a test has read; cleanup() kills them, so a failed check
// never leaves one running (it would hold the test runner's output open).
QList<qint64> g_started;

// Returns -1 for an empty report. Only pids above 1 are recorded, so an unreadable line (0) or pid
// 1 is never handed to killOwn. For example, a report starting "4242" returns 4242 and records it.
qint64 reportedPid(const QStringList &report) {
    const qint64 pid = report.isEmpty() ? -1 : report[0].toLongLong();
    if (pid > 1)
        g_started.append(pid);
    return pid;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT
    QString exitHelper;
    QString sleepHelper;
    QString outFile;
    // Started only by windowState and stopped in cleanupTestCase, so tests without windows never
    // need a window manager.
    TestDesktop x11Desktop; // for the window states: a display with a window manager

private slots:
    void initTestCase() {
        // The exit helper is used in place, while the sleeping helper is a copy.
        exitHelper = builtHelper("tw_helper_exit");
        sleepHelper = copyHelper("tw_helper_sleep");
        QVERIFY2(QFile::exists(exitHelper), qPrintable(exitHelper));
        QVERIFY(!sleepHelper.isEmpty());
        // Before the first document lookup: the desktop's application list is read once
        // and only noticed to change later, from the event loop.
        installFakeDefaultApplication();
    }
    // Runs before each test: clears flags a previous test may have set so waits are not cut short,
    // and gives every child a new report path.
    void init() {
        BatchCancelled = false;
        AppClosing = false;
        outFile = testTmp() + "/" + uniqueName("report-");
        qputenv("TW_HELPER_OUT", outFile.toLocal8Bit());
    }
    void cleanup() {
        for (qint64 pid : g_started) {
            // The executable is checked again because a reaped pid may have been reused by an
            // unrelated process, which must not be killed.
            const QString exe = QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget();
            if (exe.contains("/twh-") || exe.contains("/tw_helper_"))
                killOwn(pid);
        }
        g_started.clear();
        BatchCancelled = false;
        AppClosing = false;
        qunsetenv("TW_HELPER_OUT");
        qunsetenv("TW_HELPER_EXIT");
        qunsetenv("TW_HELPER_SIGNAL");
    }
    void cleanupTestCase() { x11Desktop.stop(); }

    // A death by signal is expected as 128 plus its number: SIGTERM (15) gives 143.
    void waitedResult_data() {
        QTest::addColumn<QByteArray>("exitCode");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("expected");
        QTest::newRow("exit 0") << QByteArray("0") << QByteArray() << 0;
        QTest::newRow("exit 3") << QByteArray("3") << QByteArray() << 3;
        QTest::newRow("exit 255") << QByteArray("255") << QByteArray() << 255;
        QTest::newRow("SIGTERM") << QByteArray() << QByteArray("15") << 128 + 15;
        QTest::newRow("SIGKILL") << QByteArray() << QByteArray("9") << 128 + 9;
    }
    void waitedResult() {
        QFETCH(QByteArray, exitCode);
        QFETCH(QByteArray, signal);
        QFETCH(int, expected);
        if (!exitCode.isEmpty())
            qputenv("TW_HELPER_EXIT", exitCode);
        if (!signal.isEmpty())
            qputenv("TW_HELPER_SIGNAL", signal);
        QCOMPARE(io_RunFile(exitHelper, "", "", "Normal", false, false, true), expected);
        // Reaped by the wait itself: no zombie is left behind.
        QCOMPARE(processState(reportedPid(readReport(outFile))), char(0));
    }

    // Nothing starts, and the report says why in words a user can act on.
    void notStarted_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("workingDir");
        QTest::addColumn<QString>("reason");
        // Marked executable but not a known program format, so the start itself is rejected by the
        // system.
        const QString garbage = testTmp() + "/not-a-program";
        QFile f(garbage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02\x03 no interpreter here");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A program someone forgot to mark executable: no application opens it either.
        const QString unmarked = testTmp() + "/unmarked-tool";
        QVERIFY(QFile::copy(exitHelper, unmarked));
        QFile::setPermissions(unmarked, QFile::ReadOwner | QFile::WriteOwner);
        // Unique so that no installed program can carry the name.
        const QString missingOnPath = uniqueName("tw-no-such-program-");
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "No program or document was given";
        QTest::newRow("blanks only") << "   "
                                     << ""
                                     << "No program or document was given";
        QTest::newRow("missing path") << testTmp() + "/no/such/program"
                                      << "" << testTmp() + "/no/such/program does not exist";
        QTest::newRow("missing on PATH")
            << missingOnPath << ""
            << "No program " + missingOnPath + " was found in the PATH folders";
        // The blank and what follows stay part of the file name, which no longer names a file.
        QTest::newRow("arguments typed into the name")
            << exitHelper + " 3"
            << ""
            << "(arguments belong in the parameter field)";
        QTest::newRow("exec error")
            << garbage << "" << garbage + " could not be started: Exec format error";
        QTest::newRow("not executable") << unmarked << "" << unmarked + " is not executable";
        QTest::newRow("missing working folder")
            << exitHelper << testTmp() + "/no/such/folder"
            << "The working folder " + testTmp() + "/no/such/folder does not exist";
    }
    void notStarted() {
        QFETCH(QString, fileName);
        QFETCH(QString, workingDir);
        QFETCH(QString, reason);
        // Both the waiting and the non-waiting path must refuse in the same words and never report
        // an end.
        for (bool wait : {true, false}) {
            QCOMPARE(io_RunFile(fileName, workingDir, "", "Normal", false, false, wait), -1);
            const QString failure = LastRunFileReport().failure;
            QVERIFY2(failure.contains(reason), qPrintable(failure));
            QVERIFY(!LastRunFileReport().ended);
        }
        QVERIFY(!QFile::exists(outFile)); // nothing ran
    }

    // A program nobody waits for gets /dev/null, so a script reading Tarnwick's output
    // is not held until that program ends; a waited one shares Tarnwick's streams.
    void standardStreams_data() {
        QTest::addColumn<bool>("wait");
        QTest::newRow("waited keeps ours") << true;
        QTest::newRow("not waited gets /dev/null") << false;
    }
    // The shell lists what its descriptors 0 to 2 point to, writes the list to a .part file and
    // renames it. A partly written listing is never seen by the polling check.
    void standardStreams() {
        QFETCH(bool, wait);
        const QString listing = testTmp() + "/" + uniqueName("streams-");
        const int code = io_RunFile(
            "/bin/sh", "",
            "-c \"a=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); printf '%s\\n' $a > '" +
                listing + ".part'; mv '" + listing + ".part' '" + listing + "'\"",
            "Normal", false, false, wait);
        // 259 stands for started without waiting.
        QCOMPARE(code, wait ? 0 : 259);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(listing), 5000);
        QFile f(listing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList targets =
            QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(targets.size(), 3);
        // Reads where this process's own descriptor points, for comparison with the child's.
        auto own = [](int fd) {
            char buf[4096];
            const ssize_t n =
                ::readlink(qPrintable(QString("/proc/self/fd/%1").arg(fd)), buf, sizeof buf);
            return n > 0 ? QString::fromLocal8Bit(buf, int(n)) : QString();
        };
        for (int fd = 0; fd < 3; ++fd) {
            if (wait)
                QCOMPARE(targets[fd], own(fd));
            else
                QCOMPARE(targets[fd], QString("/dev/null"));
        }
    }

    // A waited program's end is reported with its code, whatever the code.
    void endReported() {
        // A non-zero exit still counts as an end, with an empty failure text.
        QCOMPARE(io_RunFile("/bin/sh", "", "-c \"exit 3\"", "Normal", false, false, true), 3);
        QVERIFY(LastRunFileReport().ended);
        QCOMPARE(LastRunFileReport().exitCode, 3);
        QVERIFY(LastRunFileReport().failure.isEmpty());
    }

    // The child belongs to the user: it outlives the process that started it.
    void unwaitedLivesOn() {
        // Runs this same test binary as a launcher that starts the sleeping helper without waiting
        // and then exits. The helper must outlive it; TW_HELPER_OUT from init() reaches it through
        // the copied environment.
        QProcess starter;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        starter.setProcessEnvironment(env);
        starter.start(QCoreApplication::applicationFilePath(),
                      {"--run-unwaited", sleepHelper, "30"});
        QVERIFY(starter.waitForFinished(10000));
        QCOMPARE(starter.exitCode(), 0); // io_RunFile answered 259 there
        const QStringList report = readReport(outFile);
        // Four lines: pid, working folder, session id and the single argument "30".
        QCOMPARE(report.size(), 4);
        const qint64 pid = reportedPid(report);
        QVERIFY(processRuns(pid));
        QCOMPARE(report[2].toLongLong(), pid); // a session of its own
        QCOMPARE(report[3], QString("30"));
        killOwn(pid);
    }

    // A started program keeps only standard input, output and error of ours.
    void noInheritedDescriptors() {
        const QString listing = testTmp() + "/" + uniqueName("fds-");
        // Opened without close-on-exec, so only the launcher's own closing can keep it from the
        // child.
        const int fd = ::open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
        QVERIFY(fd > 2);
        const int code = io_RunFile("/bin/sh", "", "-c \"ls /proc/$$/fd > '" + listing + "'\"",
                                    "Normal", false, false, true);
        ::close(fd);
        QCOMPARE(code, 0);
        QFile f(listing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList fds = QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!fds.contains(QString::number(fd)), qPrintable(fds.join(' ')));
    }

    // A started program finds every signal at its default action, whether this process
    // ignores or handles it, announced or not (a library ignoring SIGPIPE tells nobody).
    void signalsAtDefault_data() {
        QTest::addColumn<int>("sig");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("announced");
        QTest::newRow("SIGPIPE ignored unannounced") << int(SIGPIPE) << false << false;
        QTest::newRow("SIGUSR2 ignored") << int(SIGUSR2) << false << true;
        QTest::newRow("SIGUSR1 handled") << int(SIGUSR1) << true << true;
    }
    // Changes one signal's disposition, optionally announces it through SignalDispositionsChanged,
    // and expects the child to see the signal neither ignored nor caught.
    void signalsAtDefault() {
        QFETCH(int, sig);
        QFETCH(bool, handled);
        QFETCH(bool, announced);
        // A first start before the change, so that the change is one made later.
        QCOMPARE(io_RunFile("/bin/true", "", "", "Normal", false, false, true), 0);
        struct sigaction sa {
        }, old{};
        // A capture-less lambda converts to a plain handler pointer, giving a real handler that
        // does nothing.
        sa.sa_handler = handled ? [](int) {} : SIG_IGN;
        sigemptyset(&sa.sa_mask);
        QCOMPARE(::sigaction(sig, &sa, &old), 0);
        if (announced)
            SignalDispositionsChanged();
        const QString status = testTmp() + "/" + uniqueName("sig-");
        const int code =
            io_RunFile("/bin/sh", "",
                       "-c \"exec grep -E '^Sig(Ign|Cgt)' /proc/self/status > '" + status + "'\"",
                       "Normal", false, false, true);
        ::sigaction(sig, &old, nullptr);
        SignalDispositionsChanged();
        QCOMPARE(code, 0);
        QFile f(status);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(f.readAll());
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        // One SigIgn and one SigCgt line.
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines) {
            // Each line is a hex mask with bit sig-1 for signal sig: signal 13 is bit 12, value
            // 0x1000.
            const quint64 mask = line.section('\t', 1).trimmed().toULongLong(nullptr, 16);
            QVERIFY2(!(mask & (quint64(1) << (sig - 1))), qPrintable(text));
        }
    }

    void brokenWait_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("BatchCancelled") << true;
        QTest::newRow("AppClosing") << false;
    }
    // The timer sets a flag 300 ms into the wait and can only fire if the wait keeps processing
    // events. The wait must then return 259 while the helper still runs.
    void brokenWait() {
        QFETCH(bool, cancel);
        QTimer::singleShot(300, [cancel] { (cancel ? BatchCancelled : AppClosing) = true; });
        QElapsedTimer t;
        t.start();
        QCOMPARE(io_RunFile(sleepHelper, "", "30", "Normal", false, false, true), 259);
        QVERIFY2(t.elapsed() < 5000, "the wait did not end on the flag");
        const qint64 pid = reportedPid(readReport(outFile));
        QVERIFY(processRuns(pid));
        killOwn(pid);
        // Reaped in the background once it has ended: no zombie remains.
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), char(0), 5000);
    }

    // With the flag already set, the program must still start, but the wait returns at once.
    void flagSetBeforeTheWait() {
        BatchCancelled = true;
        QCOMPARE(io_RunFile(sleepHelper, "", "30", "Normal", false, false, true), 259);
        const qint64 pid = reportedPid(readReport(outFile));
        QVERIFY(processRuns(pid));
        killOwn(pid);
    }

    // Expects the PATH lookup to go through folders in order and pass over a non-executable file,
    // reaching the copy in the later folder, which exits with 4.
    void pathLookup() {
        const QString early = testTmp() + "/" + uniqueName("bin-");
        const QString late = testTmp() + "/" + uniqueName("bin-");
        const QString name = uniqueName();
        copyHelper("tw_helper_exit", late, name);
        // A file of the same name without execute permission comes first and is passed over.
        QDir().mkpath(early);
        QFile plain(early + "/" + name);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Restored when the test returns, even after a failing check.
        EnvGuard path("PATH", (early + ":" + late + ":" + qgetenv("PATH")).toLocal8Bit());
        qputenv("TW_HELPER_EXIT", "4");
        QCOMPARE(io_RunFile(name, "", "", "Normal", false, false, true), 4);
    }

    // Blanks in the folder and file name must not split the name into arguments.
    void fileNameWithBlanks() {
        const QString program = copyHelper("tw_helper_exit", testTmp() + "/folder with blanks",
                                           "my helper " + uniqueName());
        qputenv("TW_HELPER_EXIT", "6");
        QCOMPARE(io_RunFile(program, "", "", "Normal", false, false, true), 6);
    }

    // The rows expect double quotes to group blanks and to join with the letters around them. Runs
    // of blanks separate without giving empty arguments, and a tripled quote yields one literal
    // quote.
    void argumentsAndFolder_data() {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("quoted path") << "\"C:/S/a b.xml\" tarnwickrun winloc"
                                     << QStringList{"C:/S/a b.xml", "tarnwickrun", "winloc"};
        QTest::newRow("none") << "" << QStringList{};
        QTest::newRow("extra blanks") << "   a    b  " << QStringList{"a", "b"};
        QTest::newRow("quote inside word") << "x\"y z\"w" << QStringList{"xy zw"};
        QTest::newRow("tripled quotes") << "say \"\"\"hi\"\"\"" << QStringList{"say", "\"hi\""};
    }
    void argumentsAndFolder() {
        QFETCH(QString, parameter);
        QFETCH(QStringList, arguments);
        const QString folder = testTmp() + "/" + uniqueName("work ");
        QDir().mkpath(folder);
        QCOMPARE(io_RunFile(exitHelper, folder, parameter, "Normal", false, false, true), 0);
        const QStringList report = readReport(outFile);
        QVERIFY(report.size() >= 3);
        QCOMPARE(report[1], folder);
        // Arguments start at the fourth report line, after pid, folder and session id.
        QCOMPARE(report.mid(3), arguments);
    }

    // An empty working folder means the child keeps this process's current folder.
    void inheritsFolderWhenEmpty() {
        QCOMPARE(io_RunFile(exitHelper, "", "", "Normal", false, false, true), 0);
        QCOMPARE(readReport(outFile).value(1), QDir::currentPath());
    }

    void priority_data() {
        QTest::addColumn<QString>("priority");
        // -100 marks rows where the child should keep this process's nice value.
        QTest::addColumn<int>("nice"); // expected when allowed; -100: the inherited one
        QTest::addColumn<bool>("idle");
        QTest::newRow("Normal") << "Normal" << -100 << false;
        // Only the exact text Idle selects idle priority; other case or unknown words act as
        // Normal.
        QTest::newRow("idle in lower case is Normal") << "idle" << -100 << false;
        QTest::newRow("unknown text") << "Fast" << -100 << false;
        QTest::newRow("Idle") << "Idle" << -100 << true;
        QTest::newRow("High") << "High" << -10 << false;
        QTest::newRow("RealTime") << "RealTime" << -20 << false;
    }
    void priority() {
        QFETCH(QString, priority);
        QFETCH(int, nice);
        QFETCH(bool, idle);
        QCOMPARE(io_RunFile(sleepHelper, "", "30", priority, false, false, false), 259);
        const qint64 pid = reportedPid(readReport(outFile));
        const QList<QByteArray> fields = statFields(pid);
        // Killed as soon as its values are read, before checks that could return early.
        killOwn(pid);
        QVERIFY(fields.size() > 38);
        const int childNice = fields[16].toInt();
        const int policy = fields[38].toInt();
        const int ownNice = statFields(getpid()).value(16).toInt();
        if (idle) {
            // Either the idle policy or the weakest nice value is accepted.
            QVERIFY2(policy == 5 /* SCHED_IDLE */ || childNice == 19,
                     qPrintable(QString("policy %1 nice %2").arg(policy).arg(childNice)));
        } else if (nice == -100) {
            QCOMPARE(childNice, ownNice);
            // 0 is the normal time-sharing policy.
            QCOMPARE(policy, 0);
        } else if (geteuid() == 0) {
            QCOMPARE(childNice, nice);
        } else {
            // Without root, a higher priority cannot be set, and the child must still start at the
            // inherited nice value.
            QCOMPARE(childNice, ownNice); // not allowed to raise: started at normal priority
        }
    }

    void documents_data() {
        QTest::addColumn<bool>("wait");
        QTest::addColumn<int>("expected");
        QTest::newRow("waited") << true << 7;
        QTest::newRow("not waited") << false << 259;
    }
    // The text file must open with the fake viewer, which runs the exit helper on the file. The
    // code is 7 when waited and 259 otherwise. The working folder is kept and the parameter
    // dropped.
    void documents() {
        QFETCH(bool, wait);
        QFETCH(int, expected);
        installFakeDefaultApplication();
        const QString doc = testTmp() + "/" + uniqueName("notes ") + ".txt";
        QFile f(doc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text\n");
        f.close();
        const QString folder = testTmp() + "/" + uniqueName("docwork-");
        QDir().mkpath(folder);
        qputenv("TW_HELPER_EXIT", "7");
        const int code = io_RunFile(doc, folder, "--not-for-documents", "High", false, false, wait);
        QVERIFY2(code == expected,
                 qPrintable(QString("%1: %2").arg(code).arg(LastRunFileReport().failure)));
        const QStringList report = readReport(outFile);
        QVERIFY(report.size() >= 4);
        QCOMPARE(report[1], folder);
        QCOMPARE(report.mid(3), QStringList{doc}); // the parameter is not passed
    }

    // The rows give a missing file, a binary file whose type has no default application, and a csv
    // file whose application asks for a terminal.
    void documentFailures_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing document")
            << "/no/such/notes.txt" << QByteArray() << "/no/such/notes.txt does not exist";
        QTest::newRow("no default application")
            << testTmp() + "/blob.twbin" << QByteArray("\x7f\x01\x02\x00\xff", 5)
            << "No application is set to open files of type";
        // The application's own complaint alone would not say that the file was taken
        // for a document, nor which application tried.
        QTest::newRow("application needs a terminal")
            << testTmp() + "/table.csv" << QByteArray("a,b\n1,2\n")
            << testTmp() +
                   "/table.csv is not executable, so it was opened as a document with "
                   "Fake console (tw-fake-console.desktop), which failed: Unable to find terminal";
    }
    void documentFailures() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        installFakeDefaultApplication();
        // The missing-document row has no content, so no file is created for it.
        if (!content.isEmpty()) {
            QFile f(fileName);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // No terminal program can be found, whatever this machine has installed.
        const QString noPrograms = testTmp() + "/no-programs";
        QDir().mkpath(noPrograms);
        EnvGuard path("PATH", noPrograms.toLocal8Bit());
        QCOMPARE(io_RunFile(fileName, "", "", "Normal", false, false, true), -1);
        QVERIFY2(LastRunFileReport().failure.contains(reason),
                 qPrintable(LastRunFileReport().failure));
        QVERIFY(!QFile::exists(outFile));
    }

    void windowState_data() {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("maximised") << true << false;
        QTest::newRow("minimised") << false << true;
        QTest::newRow("both: maximised wins") << true << true;
        QTest::newRow("neither") << false << false;
    }
    // Starts the X desktop on first use and skips with the reason it gives. It expects the
    // helper's non-tool window to reach the asked-for state within 60 s.
    void windowState() {
        QFETCH(bool, maximised);
        QFETCH(bool, minimised);
        const QString missing = x11Desktop.start();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // Only the launched helper needs X; the guard puts the old value back when the test ends.
        EnvGuard qpa("QT_QPA_PLATFORM", "xcb");
        const QString program = copyHelper("tw_helper_window");
        QCOMPARE(io_RunFile(program, "", "", "Normal", maximised, minimised, false), 259);
        const qint64 pid = reportedPid(readReport(outFile));
        X11WindowInfo found;
        // Scans the top-level windows for the helper's first non-tool window, keeping it in found
        // for the later checks.
        auto state = [&] {
            QVector<X11WindowInfo> windows;
            X11TopLevelWindows(&windows, nullptr);
            for (const X11WindowInfo &w : windows)
                if (w.pid == quint32(pid) && !w.toolWindow) {
                    found = w;
                    // Without a state asked for: once the window manager has shown it.
                    return maximised ? w.maximised : minimised ? w.iconic : w.visible;
                }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(state(), 60000);
        if (!maximised && !minimised)
            QVERIFY(!found.maximised && !found.iconic); // the window keeps its own state
        // With both states asked for, maximised wins, so the window must not also be iconic.
        if (maximised)
            QVERIFY(!found.iconic);
        killOwn(pid);
    }

private:
    // Writes a viewer entry for text/plain and a terminal-only entry for text/csv, both running
    // the exit helper on the file. It then makes them the defaults in mimeapps.list under the XDG
    // folders. It does nothing once the viewer entry exists, so repeat calls keep the files
    // already written.
    void installFakeDefaultApplication() {
        const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
        QDir().mkpath(apps);
        QFile desktop(apps + "/tw-fake-viewer.desktop");
        if (desktop.exists())
            return;
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Fake viewer\nExec=" +
                      exitHelper.toLocal8Bit() + " %f\nMimeType=text/plain;\n");
        desktop.close();
        QFile console(apps + "/tw-fake-console.desktop");
        QVERIFY(console.open(QIODevice::WriteOnly));
        console.write("[Desktop Entry]\nType=Application\nName=Fake console\nExec=" +
                      exitHelper.toLocal8Bit() + " %f\nTerminal=true\nMimeType=text/csv;\n");
        console.close();
        QFile mimeapps(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
        QVERIFY(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write("[Default Applications]\ntext/plain=tw-fake-viewer.desktop\n"
                       "text/csv=tw-fake-console.desktop\n");
    }
};

// A hand-written main, so the same binary can also run as the launcher that unwaitedLivesOn
// starts.
int main(int argc, char **argv) {
    // Used by unwaitedLivesOn: a process of its own that starts a program and ends.
    if (argc == 4 && std::strcmp(argv[1], "--run-unwaited") == 0) {
        QCoreApplication app(argc, argv);
        const int r = io_RunFile(QString::fromLocal8Bit(argv[2]), QString(),
                                 QString::fromLocal8Bit(argv[3]), "Normal", false, false, false);
        // Exits 0 only if io_RunFile reported a start without waiting.
        return r == 259 ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestLauncher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_launcher.moc"

/*
 * Tests for io_launchitem, which carries out one job command and reports its progress as status
 * messages. The commands covered are delete, folder-tree delete, remark, rename, make folder,
 * copy, ending or killing a process, running a program, running Velloran, and copying text to the
 * clipboard. init resets the globals and Config, obtains data memory, makes a temporary folder,
 * installs a FakeProgressInstall whose form collects the messages, and creates the progress form.
 * It also swaps the dispatcherDeletes() hooks for lambdas that only record "files:" or "tree:"
 * plus the path. cleanup restores the real deletes and frees what init made, so each test checks
 * the return flag, the ordered status messages, the recorded deletes or the files on disk.
 */
#include "common/FakeProgress.h"
#include "common/TestSupport.h"
#include "execution/CopyUnit.h"
#include "execution/Dispatcher.h"
#include "execution/RunLog.h"
#include "execution/WorkObjects.h"
#include "model/Globals.h"
#include "settings/Config.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// io_launchitem takes the working folder before the parameter, so this wrapper reorders them. It
// fixes NormalPriority and the two false flags, and it waits by default.
bool dispatch(TJobCommand c, const QString &file, const QString &param = QString(),
              const QString &wd = QString(), bool wait = true,
              const QString &instance = QString()) {
    return io_launchitem(c, file, wd, param, NormalPriority, false, false, wait, instance);
}

// Creates or truncates the file. It is closed when f goes out of scope.
void touch(const QString &path, const QByteArray &bytes = "x") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// "<missing>" makes a failed comparison show plainly that the file was absent.
QString readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

} // namespace

class TestDispatcher : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    FakeProgressInstall *m_fake = nullptr;
    // Entries are "files:" or "tree:" plus the path, in call order.
    QStringList m_deleted;

    QString path(const QString &name) const { return m_dir->path() + "/" + name; }
    // The messages the dispatcher posted, oldest first.
    QStringList statuses() const { return m_fake->form.messages(); }

private slots:
    // Globals and Config are reset before anything else, so settings changed by one test, such as
    // VelloranExeLocation, do not carry over.
    void init() {
        ResetGlobals();
        Config = TConfig();
        QVERIFY(data_GetMem());
        m_dir = new QTemporaryDir(TestTempDir() + "/dispatch-XXXXXX");
        m_fake = new FakeProgressInstall;
        CreateProgressForm();
        m_deleted.clear();
        // Nothing here may really delete outside the test's folder: record instead.
        dispatcherDeletes().deleteFiles = [this](const QString &p, QStringList &) {
            // Reports success without touching the disk and appends no report lines.
            m_deleted << "files:" + p;
            return true;
        };
        dispatcherDeletes().deleteTree = [this](const QString &p) {
            m_deleted << "tree:" + p;
            return true;
        };
    }
    // Restores the real delete functions, so no hook that captures this test object stays
    // installed.
    void cleanup() {
        ResetDispatcherDeletes();
        delete m_fake;
        delete m_dir;
        data_FreeMem();
    }

    // Spellings of the root that reduce to every entry in it are refused. These include doubled
    // slashes, "/./", "/tmp/..", a second mask of "*", and masks such as "**" or "?*". A folder
    // under the root, a single file, or an extension mask in the root is passed on.
    void refusedDeletes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refused");
        QTest::newRow("/*") << "/*" << true;
        QTest::newRow("/*.*") << "/*.*" << true;
        QTest::newRow("//*") << "//*" << true;
        QTest::newRow("/./*.*") << "/./*.*" << true;
        QTest::newRow("/tmp/../*") << "/tmp/../*" << true;
        QTest::newRow("/ alone") << "/" << true;
        QTest::newRow("second mask is every file") << "/*.tmp;*" << true;
        QTest::newRow("/**") << "/**" << true;
        QTest::newRow("/?*") << "/?*" << true;
        QTest::newRow("/.") << "/." << true;
        QTest::newRow("folder in root") << "/tmpx/*.*" << false;
        QTest::newRow("one file in root") << "/x.txt" << false;
        QTest::newRow("mask in root") << "/*.tmp" << false;
    }
    // When a delete is refused, only the opening status appears and the hook is never called.
    // Otherwise the hook receives the path unchanged.
    void refusedDeletes() {
        QFETCH(QString, file);
        QFETCH(bool, refused);
        const bool ok = dispatch(TJobCommand::Delete, file);
        QCOMPARE(statuses().first(), "Deleting file(s) " + file + "...");
        if (refused) {
            QVERIFY(!ok);
            QVERIFY(m_deleted.isEmpty());
            QCOMPARE(statuses().size(), 1);
        } else {
            QVERIFY(ok);
            QCOMPARE(m_deleted, QStringList{"files:" + file});
        }
    }

    // The root in any spelling, or a link to it, is refused. A real folder reaches the hook with
    // any trailing "/" removed. "@old" is never created, since the hook only records.
    void refusedDelTree_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("deleted");
        QTest::newRow("/") << "/"
                           << "";
        QTest::newRow("//") << "//"
                            << "";
        QTest::newRow("/.") << "/."
                            << "";
        QTest::newRow("/tmp/..") << "/tmp/.."
                                 << "";
        QTest::newRow("/tmp/../") << "/tmp/../"
                                  << "";
        QTest::newRow("/./././") << "/./././"
                                 << "";
        QTest::newRow("link to the root") << "@link"
                                          << "";
        QTest::newRow("folder with final slash") << "@old/"
                                                 << "tree:@old";
        QTest::newRow("folder") << "@old"
                                << "tree:@old";
    }
    void refusedDelTree() {
        QFETCH(QString, file);
        QFETCH(QString, deleted);
        // The link is made in every row but used only by the "@link" row.
        QFile::link("/", path("rootlink"));
        file.replace("@link", path("rootlink")).replace("@old", path("old"));
        deleted.replace("@old", path("old"));
        const bool ok = dispatch(TJobCommand::DelTree, file);
        QCOMPARE(statuses().first(), "Deleting directory " + file + "...");
        QCOMPARE(ok, !deleted.isEmpty());
        QCOMPARE(m_deleted, deleted.isEmpty() ? QStringList() : QStringList{deleted});
        if (deleted.isEmpty())
            QCOMPARE(statuses().size(), 1);
    }

    // A failing tree delete returns false, and the error is the last status.
    void delTreeFailureMessage() {
        dispatcherDeletes().deleteTree = [](const QString &) { return false; };
        QVERIFY(!dispatch(TJobCommand::DelTree, path("gone")));
        QCOMPARE(statuses().last(),
                 QString("Delete Error - at least one file could not be deleted!"));
    }

    // The real delete is used for this test only; cleanup resets the hooks again. "*.LOG" matches
    // b.log despite the case difference.
    void realDeleteReportsItsLines() {
        ResetDispatcherDeletes();
        touch(path("a.tmp"));
        touch(path("b.log"));
        touch(path("c.txt"));
        QVERIFY(dispatch(TJobCommand::Delete, path("*.tmp;*.LOG")));
        QVERIFY(!QFileInfo::exists(path("a.tmp")));
        QVERIFY(!QFileInfo::exists(path("b.log")));
        QVERIFY(QFileInfo::exists(path("c.txt")));
        QCOMPARE(statuses().size(), 2); // the delete's lines as one message
        // The delete's report lines are joined with "\r\n" into that one message.
        QVERIFY(statuses().last().contains(path("a.tmp") + " deleted.\r\n"));
    }

    void remarkAndUnknownCommand() {
        // While the variable is unset, %TW_DISPATCH_VAR% stays literal in the status.
        QVERIFY(dispatch(TJobCommand::Remark, "", "note %TW_DISPATCH_VAR%"));
        QCOMPARE(statuses(), QStringList{"Passing Remark note %TW_DISPATCH_VAR%..."});
        qputenv("TW_DISPATCH_VAR", "v");
        // Once the variable is set, it is expanded, and the surrounding spaces are trimmed from
        // the status.
        QVERIFY(dispatch(TJobCommand::Remark, "", "  note %TW_DISPATCH_VAR%  "));
        QCOMPARE(statuses().last(), QString("Passing Remark note v..."));
        // An unknown command number returns false and adds no status, so the count stays 2.
        QVERIFY(!io_launchitem(TJobCommand(99), "x", "", "", "", false, false, false, ""));
        QCOMPARE(statuses().size(), 2);
    }

    void rename() {
        touch(path("a.txt"), "A");
        touch(path("taken.txt"), "T");
        // An existing target is not overwritten, and its content "T" remains.
        QVERIFY(!dispatch(TJobCommand::Rename, path("a.txt"), path("taken.txt")));
        QCOMPARE(statuses().last(), QString("Rename error!"));
        QCOMPARE(readAll(path("taken.txt")), QString("T"));
        QVERIFY(dispatch(TJobCommand::Rename, path("a.txt"), path("b.txt")));
        QCOMPARE(readAll(path("b.txt")), QString("A"));
        // a.txt was renamed away above, so renaming it again fails.
        QVERIFY(!dispatch(TJobCommand::Rename, path("a.txt"), path("c.txt")));
        QDir().mkpath(path("dir1/sub"));
        QVERIFY(dispatch(TJobCommand::Rename, path("dir1"), path("dir2")));
        QVERIFY(QFileInfo(path("dir2/sub")).isDir());
        QCOMPARE(statuses().first(),
                 "Renaming " + path("a.txt") + " to " + path("taken.txt") + "...");
    }

    // "@" becomes the temporary folder. A nested path with a trailing "/" is created, and an
    // existing folder counts as success.
    void makeDir_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("ok");
        QTest::newRow("new nested") << "@/n1/n2/" << true;
        QTest::newRow("existing") << "@" << true;
        // Fails because "plain" is a regular file, and "MakeDir error!" follows as the last
        // status.
        QTest::newRow("inside a regular file") << "@/plain/sub" << false;
    }
    void makeDir() {
        QFETCH(QString, folder);
        QFETCH(bool, ok);
        touch(path("plain"));
        folder.replace("@", m_dir->path());
        QCOMPARE(dispatch(TJobCommand::MakeDir, folder), ok);
        QCOMPARE(statuses().first(), "Creating Directory " + folder + "...");
        if (!ok)
            QCOMPARE(statuses().last(), QString("MakeDir error!"));
    }

    void copy() {
        touch(path("one.csv"), "1");
        touch(path("two.csv"), "2");
        QDir().mkpath(path("out"));
        // A pattern into an existing folder named without its final slash.
        QVERIFY(dispatch(TJobCommand::Copy, path("*.csv"), path("out")));
        QCOMPARE(readAll(path("out/one.csv")), QString("1"));
        QCOMPARE(readAll(path("out/two.csv")), QString("2"));
        QCOMPARE(statuses().first(), "Copying " + path("*.csv") + " to " + path("out") + "...");
        // A single file needs a file path as its target.
        QVERIFY(!dispatch(TJobCommand::Copy, path("one.csv"), path("out")));
        // The copy failure is visible in FileCopier's log as well as in the return value.
        QVERIFY(FileCopier->LogList.join("\n").contains("failed"));
    }

    // The folder part is dropped only when that folder exists. Otherwise the whole path is kept,
    // as the "missing folder" row shows.
    void processNames_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("bare name") << "app.bin"
                                   << "app.bin";
        QTest::newRow("existing folder") << "/usr/bin/app.bin"
                                         << "app.bin";
        QTest::newRow("missing folder") << "/no/such/dir/app.bin"
                                        << "/no/such/dir/app.bin";
        QTest::newRow("root folder") << "/app.bin"
                                     << "app.bin";
    }
    void processNames() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(ProcessNameOf(file), name);
    }

    void processNotFound_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("first");
        QTest::newRow("end") << int(TJobCommand::EndProcess) << "Ending Process ";
        QTest::newRow("kill") << int(TJobCommand::KillProcess) << "Killing Process ";
    }
    void processNotFound() {
        QFETCH(int, command);
        QFETCH(QString, first);
        // Contains this test's own process id, so no running process should have this name.
        const QString name =
            "tw-no-such-process-" + QString::number(QCoreApplication::applicationPid());
        QVERIFY(!dispatch(TJobCommand(command), name));
        QCOMPARE(statuses(),
                 (QStringList{first + name + "...", "Process not found or access denied!"}));
    }

    // The fixed texts stay; the line after them says what happened.
    void runJob_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("workingDir");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("after");
        // The shell exits with 3 through -c "exit 3", yet the run counts as success; the exit code
        // appears only in the last line.
        QTest::newRow("exits 3 is still success") << "/bin/sh"
                                                  << "" << true << "/bin/sh ended with exit code 3";
        QTest::newRow("missing program") << "/no/such/program"
                                         << "" << false << "/no/such/program does not exist";
        // An empty name fails before anything starts, and the reason follows "Run Error!".
        QTest::newRow("empty name") << ""
                                    << "" << false << "No program or document was given";
        QTest::newRow("missing working folder")
            << "/bin/sh"
            << "/no/such/folder" << false << "The working folder /no/such/folder does not exist";
    }
    void runJob() {
        QFETCH(QString, file);
        QFETCH(QString, workingDir);
        QFETCH(bool, ok);
        QFETCH(QString, after);
        QCOMPARE(dispatch(TJobCommand::Run, file, "-c \"exit 3\"",
                          workingDir.isEmpty() ? m_dir->path() : workingDir),
                 ok);
        // Every run starts with "Running ...". A failure adds "Run Error!", and the reason or exit
        // line comes last.
        QStringList expected{"Running " + file + "..."};
        if (!ok)
            expected << "Run Error!";
        expected << after;
        QCOMPARE(statuses(), expected);
    }

    // The four status forms, and the companion's arguments as it received them.
    void runVelloran_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("args");
        // The companion always receives "tarnwickrun" and "winloc" as its last arguments, and a
        // scenario comes before an instance.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "Running @E..."
                                 << "[tarnwickrun] [winloc]";
        QTest::newRow("instance") << ""
                                  << "/i/Prod EU.reg"
                                  << "Running @E with instance \"/i/Prod EU.reg\"..."
                                  << "[/i/Prod EU.reg] [tarnwickrun] [winloc]";
        QTest::newRow("scenario") << "/s/De dupe.xml"
                                  << ""
                                  << "Running @E with param /s/De dupe.xml as last logged in..."
                                  << "[/s/De dupe.xml] [tarnwickrun] [winloc]";
        QTest::newRow("both") << "/s/a.xml"
                              << "/i/b.reg"
                              << "Running @E with param /s/a.xml and instance \"/i/b.reg\"..."
                              << "[/s/a.xml] [/i/b.reg] [tarnwickrun] [winloc]";
        // The status keeps the given quotes, but the program receives the path as one argument
        // without them.
        QTest::newRow("already quoted")
            << "\"/s/q x.xml\""
            << ""
            << "Running @E with param \"/s/q x.xml\" as last logged in..."
            << "[/s/q x.xml] [tarnwickrun] [winloc]";
    }
    void runVelloran() {
        QFETCH(QString, scenario);
        QFETCH(QString, instance);
        QFETCH(QString, status);
        QFETCH(QString, args);
        const QString exe = path("Velloran.exe");
        const QString record = path("calls.txt");
        // The script writes each argument it receives in brackets to calls.txt, so spaces inside
        // an argument stay visible.
        touch(exe,
              QString("#!/bin/sh\ncd_=$(pwd)\nfor a in \"$@\"; do printf '[%s] ' \"$a\"; done > '" +
                      record + "'\n")
                  .toUtf8());
        // Owner execute permission lets the script run.
        QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Config.VelloranExeLocation = exe;
        QVERIFY(io_launchitem(TJobCommand::RunVelloran, "Velloran", "Set by Velloran", scenario,
                              NormalPriority, false, false, true, instance));
        QCOMPARE(statuses(), (QStringList{QString(status).replace("@E", exe),
                                          exe + " ended with exit code 0"}));
        QCOMPARE(readAll(record).trimmed(), args);
    }

    void velloranMissing() {
        // Neither a folder as the configured location nor a missing VelloranExePath is accepted.
        // The only status is the not-found message, with no "Running" line.
        Config.VelloranExeLocation = m_dir->path(); // a folder is not the executable
        VelloranExePath = path("nothing-here");
        QVERIFY(!dispatch(TJobCommand::RunVelloran, "Velloran", "/s.xml"));
        QCOMPARE(statuses(),
                 QStringList{"Velloran executable not found! Please set path in settings menu."});
    }

    void clipboardWithoutDisplayFailsWithReason() {
        // Runs only when neither display variable is set; the clipboard then fails with a nonempty
        // reason as the second status.
        if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            QSKIP("a display is reachable here; the clipboard tests cover that case");
        QVERIFY(!dispatch(TJobCommand::TextToClipboard, "hello"));
        QCOMPARE(statuses().first(), QString("Copying text \"hello\" to Clipboard..."));
        QCOMPARE(statuses().size(), 2);
        QVERIFY(!statuses().last().isEmpty());
    }
};

QTEST_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"

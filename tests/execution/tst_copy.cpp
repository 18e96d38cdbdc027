/*
 * Tests io_CopyFile, the copy a Copy job carries out, against real files in a fresh folder for
 * each test function and data row. Most tests install a MemoInstall to catch the progress memo,
 * call io_CopyFile, then compare the memo lines, the FileCopier work list and the files on disk.
 * The tests share global state: Config.ShowMess, the FileCopier object that data_GetMem makes in
 * initTestCase and data_FreeMem removes in cleanupTestCase, and the kernel copy switch, which init
 * turns back on before every test. Data rows write paths with "%D", which each test replaces by
 * its own folder.
 */
#include "FileOpsSupport.h"

#include "execution/CopyUnit.h"
#include "execution/WorkObjects.h"
#include "model/Globals.h"
#include "platform/FileCopyKernel.h"
#include "platform/FileTree.h"
#include "settings/Config.h"

#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

// Copies as a Copy job makes them: the work list cleared and filled, the memo shown.
class TestCopy : public QObject {
    Q_OBJECT

    QString m_dir;

    // The work list io_CopyFile fills; an empty list when no FileCopier exists, so a check after
    // the memory is freed reads nothing instead of crashing.
    QStringList work() const { return FileCopier ? FileCopier->LogList : QStringList(); }
    // A job counts as failed as soon as any work line holds "failed"; an empty work list therefore
    // counts as success, which missingNames and patternWithoutMatch rely on.
    bool jobSucceeded() const { return !work().join("\r\n").contains("failed"); }
    // Sorted by name and including hidden entries, so a stray temporary file beside a target would
    // show up in the comparison.
    static QStringList names(const QString &folder) {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The entries' names in the order the file system delivers them.
    static QStringList deliveryOrder(const QString &folder) {
        // ListFolder keeps the file system's own order, unsorted; tests that predict where a copy
        // stops by position expect the copy to meet the entries in this same order.
        QList<FolderEntry> entries;
        ListFolder(folder, &entries);
        QStringList order;
        for (const FolderEntry &e : entries)
            order << e.name;
        return order;
    }

private slots:
    // FileCopier must exist before any copy runs; ShowMess is on so memo lines are written, as
    // messagesOff shows by turning it off.
    void initTestCase() {
        QVERIFY(data_GetMem());
        Config.ShowMess = true;
    }
    // Freeing the memory must also clear FileCopier, which work() depends on.
    void cleanupTestCase() {
        data_FreeMem();
        QVERIFY(!FileCopier);
    }
    // The folder is named after the function plus the data tag with spaces as underscores, e.g.
    // singleFile with "new file" gives ".../singleFilenew_file"; FreshFolder empties anything an
    // earlier run left there. The kernel copy is switched back on because
    // deviceTargetWrittenInPlace and fullDisk turn it off.
    void init() {
        m_dir = FreshFolder(QTest::currentTestFunction() +
                            QString(QTest::currentDataTag()).replace(' ', '_'));
        SetKernelCopyEnabled(true);
    }

    // setup picks what exists before the copy ("old", "folder", "link", "dangling link" or
    // nothing); memo lists only the lines expected ahead of the outcome line, which singleFile
    // adds itself.
    void singleFile_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QStringList>("memo");
        // %D is the test's folder.
        QTest::newRow("new file") << ""
                                  << "%D/a.txt"
                                  << "%D/b.txt" << true << QStringList();
        QTest::newRow("over older file") << "old"
                                         << "%D/a.txt"
                                         << "%D/b.txt" << true << QStringList();
        // Identical source and target text fail with their own error line, unlike
        // sameFileByAnotherName.
        QTest::newRow("onto itself")
            << ""
            << "%D/a.txt"
            << "%D/a.txt" << false << QStringList{"Error! I can't copy %D/a.txt on itself"};
        // An existing folder named as target, with or without a trailing slash, cannot be created
        // as the file and fails.
        QTest::newRow("onto a folder")
            << "folder"
            << "%D/a.txt"
            << "%D/dir/" << false << QStringList{"Error on creating %D/dir/"};
        QTest::newRow("onto a folder without slash")
            << "folder"
            << "%D/a.txt"
            << "%D/dir" << false << QStringList{"Error on creating %D/dir"};
        // A link as target keeps being a link: the copy goes where it points.
        QTest::newRow("onto a link to a file") << "link"
                                               << "%D/a.txt"
                                               << "%D/b.txt" << true << QStringList();
        // The link points at pointed.txt, which does not exist yet: the copy creates it through
        // the link.
        QTest::newRow("onto a link to nothing yet") << "dangling link"
                                                    << "%D/a.txt"
                                                    << "%D/b.txt" << true << QStringList();
        QTest::newRow("missing source")
            << ""
            << "%D/none.txt"
            << "%D/b.txt" << false
            << QStringList{"%D/none.txt missing or corrupted or opened for exclusive use"};
        QTest::newRow("folder as source")
            << "folder"
            << "%D/dir"
            << "%D/b.txt" << false
            << QStringList{"%D/dir missing or corrupted or opened for exclusive use"};
        // "?" is taken literally, so no file named "?.txt" means a missing source.
        QTest::newRow("question mark is no pattern")
            << ""
            << "%D/?.txt"
            << "%D/b.txt" << false
            << QStringList{"%D/?.txt missing or corrupted or opened for exclusive use"};
    }
    void singleFile() {
        QFETCH(QString, setup);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, copied);
        QFETCH(QStringList, memo);
        source.replace("%D", m_dir);
        target.replace("%D", m_dir);
        memo.replaceInStrings("%D", m_dir);
        // Every row starts from the same 700000-byte source.
        const QByteArray content(700000, 'x'); // more than one buffer
        WriteBytes(m_dir + "/a.txt", content);
        if (setup == "old")
            WriteBytes(m_dir + "/b.txt", "old");
        if (setup == "folder")
            QDir().mkpath(m_dir + "/dir");
        // In both link setups b.txt becomes a link to pointed.txt; only "link" makes pointed.txt
        // exist beforehand.
        if (setup.endsWith("link")) {
            if (setup == "link")
                WriteBytes(m_dir + "/pointed.txt", "old");
            QVERIFY(QFile::link(m_dir + "/pointed.txt", m_dir + "/b.txt"));
        }
        MemoInstall window;
        io_CopyFile(source, target, true);
        // The outcome line is both the last memo line and the only work line; a failure adds an
        // "Execution failed :" line after it, so "onto itself" expects three memo lines: the
        // error, "failed to copy: ..." and "Execution failed :.../a.txt -> .../a.txt".
        const QString outcome = copied ? source + " ... copied." : "failed to copy: " + source;
        memo << outcome;
        if (!copied)
            memo << "Execution failed :" + source + " -> " + target;
        QCOMPARE(window.memo.lines, memo);
        QCOMPARE(work(), QStringList{outcome});
        QCOMPARE(jobSucceeded(), copied);
        if (copied)
            QCOMPARE(ReadBytes(target), content);
        // The target is still a link and the copied bytes are found in the file it points to.
        if (setup.endsWith("link")) {
            QVERIFY(QFileInfo(target).isSymLink());
            QCOMPARE(ReadBytes(m_dir + "/pointed.txt"), content);
        }
        // The source itself must never be changed, whatever the row.
        QCOMPARE(ReadBytes(m_dir + "/a.txt"), content);
        // No temporary file is ever left beside the target.
        for (const QString &n : names(QFileInfo(target).absolutePath()))
            QVERIFY2(!n.contains(".tw-"), qPrintable(n));
    }

    void missingNames_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("memo");
        QTest::newRow("no source") << ""
                                   << "x"
                                   << "I can't copy, Source File name missing";
        QTest::newRow("no target") << "x"
                                   << ""
                                   << "I can't copy, Target File name missing";
    }
    void missingNames() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, memo);
        // A line is left in the work list first; the empty list afterwards shows io_CopyFile
        // clears it even when it stops on a missing name.
        FileCopier->LogList.append("left over");
        MemoInstall window;
        io_CopyFile(source, target, true);
        QCOMPARE(window.memo.lines, QStringList{memo});
        QVERIFY(work().isEmpty());
        QVERIFY(jobSucceeded());
    }

    void messagesOff() {
        WriteBytes(m_dir + "/a.txt", "a");
        // ShowMess is set back before the checks so a failing QVERIFY, which returns at once,
        // cannot leave messages off for the tests after it.
        Config.ShowMess = false;
        MemoInstall window;
        io_CopyFile(m_dir + "/a.txt", m_dir + "/a.txt", true);
        Config.ShowMess = true;
        QVERIFY(window.memo.lines.isEmpty());
        // With messages off the memo stays empty, but the work list still records the failure.
        QCOMPARE(work(), QStringList{"failed to copy: " + m_dir + "/a.txt"});
    }

    // Missing folders along the target path are made; the memo has the creation line and the copy
    // line, and the first carries a time stamp in front, hence endsWith.
    void createsTargetFolder() {
        WriteBytes(m_dir + "/a.txt", "a");
        MemoInstall window;
        io_CopyFile(m_dir + "/a.txt", m_dir + "/new/deeper/a.txt", true);
        QCOMPARE(ReadBytes(m_dir + "/new/deeper/a.txt"), QByteArray("a"));
        QCOMPARE(window.memo.lines.size(), 2);
        QVERIFY(window.memo.lines[0].endsWith(": Creating Directory " + m_dir + "/new/deeper/..."));
    }

    // "*.txt" also takes B.TXT, so the mask ignores case; c.log is left out, sub is not entered as
    // it does not match, and the folder empty.txt matches and is made in the target although it
    // holds nothing.
    void pattern() {
        WriteBytes(m_dir + "/src/a.txt", "a");
        WriteBytes(m_dir + "/src/B.TXT", "b");
        WriteBytes(m_dir + "/src/c.log", "c");
        WriteBytes(m_dir + "/src/sub/d.txt", "d");
        WriteBytes(m_dir + "/src/sub/e.log", "e");
        QDir().mkpath(m_dir + "/src/empty.txt");
        QDir().mkpath(m_dir + "/dst");
        MemoInstall window;
        io_CopyFile(m_dir + "/src/*.txt", m_dir + "/dst/", true);
        QVERIFY(jobSucceeded());
        QCOMPARE(names(m_dir + "/dst"), (QStringList{"B.TXT", "a.txt", "empty.txt"}));
        QStringList expected{m_dir + "/src/a.txt ... copied.", m_dir + "/src/B.TXT ... copied."};
        // Only the two files give work lines, the folder empty.txt gives none; both lists are
        // sorted because the copy follows delivery order, while the memo must match the work list
        // line for line in that order.
        QStringList got = work();
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        QVERIFY(window.memo.lines == work());

        // "*" reaches into the subfolders; a folder matching the mask is entered too.
        io_CopyFile(m_dir + "/src/*", m_dir + "/all/", true);
        QVERIFY(jobSucceeded());
        QCOMPARE(names(m_dir + "/all"),
                 (QStringList{"B.TXT", "a.txt", "c.log", "empty.txt", "sub"}));
        QCOMPARE(names(m_dir + "/all/sub"), (QStringList{"d.txt", "e.log"}));
        QCOMPARE(ReadBytes(m_dir + "/all/sub/e.log"), QByteArray("e"));
        QCOMPARE(work().size(), 5);
    }

    // A mask matching nothing is no failure and writes nothing to the memo.
    void patternWithoutMatch() {
        WriteBytes(m_dir + "/src/a.txt", "a");
        QDir().mkpath(m_dir + "/dst");
        MemoInstall window;
        io_CopyFile(m_dir + "/src/*.none", m_dir + "/dst/", true);
        QVERIFY(work().isEmpty());
        QVERIFY(window.memo.lines.isEmpty());
        QVERIFY(jobSucceeded());
    }

    // Copying a folder into its own subfolder: the guard stops it, and the job fails.
    void folderRecursion() {
        for (const char *n : {"f1", "f2", "f3"})
            WriteBytes(m_dir + "/src/" + n, n);
        QDir().mkpath(m_dir + "/src/inner");
        const QStringList order = deliveryOrder(m_dir + "/src");
        const QString firstFolder = "inner";
        // Entries delivered before "inner" are the only ones copied: with an order f2, inner, f1,
        // f3, just f2 arrives in inner and f1 and f3 are never reached; when inner comes first the
        // list is empty.
        const QStringList before = order.mid(0, order.indexOf(firstFolder));
        MemoInstall window;
        io_CopyFile(m_dir + "/src/*.*", m_dir + "/src/inner/", true);
        QVERIFY(window.memo.lines.contains("ERROR : folder recursion, Can't copy !"));
        QVERIFY(window.memo.lines.contains("Execution failed :" + m_dir + "/src/*.* -> " + m_dir +
                                           "/src/inner/"));
        QStringList copied;
        for (const QString &n : before)
            copied << m_dir + "/src/" + n + " ... copied.";
        QCOMPARE(work(), copied + QStringList{"failed to copy: " + m_dir + "/src/inner"});
        // names() is sorted, so the expected names are sorted the same way before comparing.
        QCOMPARE(names(m_dir + "/src/inner"), [&] {
            QStringList s = before;
            s.sort();
            return s;
        }());
        QVERIFY(!jobSucceeded());
    }

    // The third entry cannot be read (root reads any file, so it is a dangling link):
    // the ones before it are copied, the rest of the folder is not.
    void thirdFileUnreadable() {
        for (const char *n : {"f1", "f2", "f3", "f4", "f5"})
            WriteBytes(m_dir + "/src/" + n, n);
        // The third entry in delivery order is replaced by a link to a file that does not exist.
        const QString third = deliveryOrder(m_dir + "/src").at(2);
        QFile::remove(m_dir + "/src/" + third);
        QVERIFY(QFile::link(m_dir + "/nowhere", m_dir + "/src/" + third));
        // The order is read again because replacing the entry may move it to another position.
        const QStringList order = deliveryOrder(m_dir + "/src");
        const int bad = order.indexOf(third);
        MemoInstall window;
        io_CopyFile(m_dir + "/src/*", m_dir + "/dst/", true);
        QStringList expected;
        // Every entry ahead of the broken one gets a "copied" line, then its failure ends the
        // walk: if it lands at index 1, only one file reaches dst.
        for (int i = 0; i < bad; ++i)
            expected << m_dir + "/src/" + order[i] + " ... copied.";
        expected << "failed to copy: " + m_dir + "/src/" + third;
        QCOMPARE(work(), expected);
        QVERIFY(window.memo.lines.contains(m_dir + "/src/" + third +
                                           " missing or corrupted or opened for exclusive use"));
        QCOMPARE(names(m_dir + "/dst").size(), bad);
        QVERIFY(!jobSucceeded());
    }

    // A link to a folder is never entered: a link loop ends, and the link is reported.
    void linkedFolderNotEntered() {
        WriteBytes(m_dir + "/src/file", "f");
        QVERIFY(QFile::link(m_dir + "/src", m_dir + "/src/loop"));
        // Naming the link itself as source fails rather than copying the folder it points to.
        io_CopyFile(m_dir + "/src/loop", m_dir + "/dst/loop", true);
        QCOMPARE(work(), QStringList{"failed to copy: " + m_dir + "/src/loop"});
        // With the file gone the link is the only entry, so the work list holds just its failure
        // line and dst gets no loop entry.
        QDir(m_dir + "/src").remove("file");
        io_CopyFile(m_dir + "/src/*", m_dir + "/dst/", true);
        QCOMPARE(work(), QStringList{"failed to copy: " + m_dir + "/src/loop"});
        QCOMPARE(EntryKindOf(m_dir + "/dst/loop"), EntryKind::Missing);
    }

    // A link to a file is followed: the target gets a regular file with the linked file's bytes,
    // not a link.
    void linkedFileCopiedAsFile() {
        WriteBytes(m_dir + "/real", "content");
        QDir().mkpath(m_dir + "/src");
        QVERIFY(QFile::link(m_dir + "/real", m_dir + "/src/alias"));
        io_CopyFile(m_dir + "/src/*", m_dir + "/dst/", true);
        QVERIFY(jobSucceeded());
        QCOMPARE(EntryKindOf(m_dir + "/dst/alias"), EntryKind::File);
        QCOMPARE(ReadBytes(m_dir + "/dst/alias"), QByteArray("content"));
    }

    // A source folder close to the path limit with a chain of 70 folders below it: every
    // file is past 4096 bytes of path from some level on, and the walk goes deeper than
    // the handles it keeps open at once. Everything arrives in a shallow target.
    void sourceBeyondThePathLimit() {
        QDir().mkpath(m_dir + "/s");
        // Every folder is made and opened relative to the handle of its parent, so building the
        // tree never needs the long path.
        int fd = ::open(QFile::encodeName(m_dir + "/s").constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        QString top = m_dir + "/s";
        const QByteArray longName(250, 'L');
        auto descend = [&](const QByteArray &name) {
            QCOMPARE(::mkdirat(fd, name.constData(), 0755), 0);
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            QVERIFY(fd >= 0);
        };
        // The top folder itself is opened by path, so it stays just within the limit.
        while (top.size() < 4000) {
            // Names of up to 250 characters are added until top reaches 4000 characters; the last
            // is shortened, e.g. a top of 3900 characters gets a 100-character name and becomes
            // 4001 long, which ends the loop.
            const QByteArray name = longName.left(int(qMin(qsizetype(250), 4000 - top.size())));
            descend(name);
            top += "/" + QString::fromLatin1(name);
        }
        // Each level adds "/d" and a file f holding its level number, so the 70 levels add 140
        // characters and carry the deepest paths past 4096.
        const int levels = 70;
        QString below;
        for (int i = 0; i < levels; ++i) {
            descend("d");
            below += "/d";
            const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0644);
            QVERIFY(file >= 0);
            const QByteArray content = QByteArray::number(i);
            QCOMPARE(::write(file, content.constData(), size_t(content.size())),
                     ssize_t(content.size()));
            ::close(file);
        }
        ::close(fd);
        QVERIFY((top + below).size() > 4096);
        // The deep tree is removed through RemoveFolderTree when the test returns, also after a
        // failed check.
        auto cleanup = qScopeGuard([&] { RemoveFolderTree(m_dir + "/s"); });

        io_CopyFile(top + "/*", m_dir + "/dst/", true);
        QVERIFY(jobSucceeded());
        // One work line per file, 70 in all, including the deepest file named by its full long
        // path.
        QCOMPARE(work().size(), levels);
        QVERIFY(work().contains(top + below + "/f ... copied."));
        // The copy arrives as a chain of d folders below dst, level i holding the number i in its
        // file f.
        QString at = m_dir + "/dst";
        for (int i = 0; i < levels; ++i) {
            at += "/d";
            QCOMPARE(ReadBytes(at + "/f"), QByteArray::number(i));
        }
    }

    // A link in the source tree to a folder outside it, there from the start or swapped
    // in while the copy runs: nothing behind it is read. The hook runs where the copy
    // is about to open `when`; `swap` then becomes a link to the outside folder, or to
    // its file where `swap` is a file.
    void linkInTheSourceTree_data() {
        // when is the path whose opening triggers the swap, empty meaning the link exists before
        // the copy starts; swap is the entry that becomes a link.
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("swap");
        QTest::addColumn<QString>("failed"); // the failure line's item, empty: success
        QTest::newRow("link there from the start") << ""
                                                   << "a/m"
                                                   << "a/m";
        QTest::newRow("folder swapped before it is entered") << "a/m"
                                                             << "a/m"
                                                             << "a/m";
        QTest::newRow("file swapped before it is opened") << "a/m/f"
                                                          << "a/m/f"
                                                          << "a/m/f";
        // The link replaces "a" only once the copy is already below a/m/n, and the copy still ends
        // with its own two files and no failure.
        QTest::newRow("folder above swapped while the copy is below it") << "a/m/n"
                                                                         << "a"
                                                                         << "";
    }
    void linkInTheSourceTree() {
        QFETCH(QString, when);
        QFETCH(QString, swap);
        QFETCH(QString, failed);
        const QString outside =
            FreshFolder("outside-" + QString(QTest::currentDataTag()).replace(' ', '_'));
        WriteBytes(outside + "/f", "secret");
        WriteBytes(outside + "/n/f", "secret");
        const QString src = m_dir + "/src";
        WriteBytes(src + "/a/m/f", "own");
        WriteBytes(src + "/a/m/n/f", "own");
        // The real entry is renamed aside, not removed, and a link to the outside folder, or to
        // its file when the entry was a file, takes its name.
        auto swapIn = [&] {
            const QString path = src + "/" + swap;
            const bool file = QFileInfo(path).isFile();
            QVERIFY(QFile::rename(path, path + "-moved"));
            QVERIFY(QFile::link(file ? outside + "/f" : outside, path));
        };
        if (when.isEmpty())
            swapIn();
        bool swapped = false;
        // The hook compares the open folder's path plus the name with src/when and swaps only the
        // first time it matches.
        SetCopyOpeningHook([&](int dirFd, const QString &name) {
            if (!swapped && !when.isEmpty() &&
                OpenFolderPath(dirFd) + "/" + name == src + "/" + when) {
                swapped = true;
                swapIn();
            }
        });
        // The hook is removed when the test returns, so no later test runs it.
        auto unhook = qScopeGuard([] { SetCopyOpeningHook(nullptr); });
        io_CopyFile(src + "/a/*", m_dir + "/dst/a/", true);
        // Proves the hook actually fired for each row that swaps during the copy.
        QVERIFY(when.isEmpty() || swapped);
        QCOMPARE(jobSucceeded(), failed.isEmpty());
        if (!failed.isEmpty())
            QCOMPARE(work().last(), "failed to copy: " + src + "/" + failed);
        QDirIterator it(m_dir + "/dst", QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QCOMPARE(ReadBytes(path), QByteArray("own"));
            ++files;
        }
        // Success gives the two files a/m/f and a/m/n/f; a failure at a/m copies nothing;
        // otherwise every work line but the final failure line is a copied file. Each copied file
        // must hold "own", and the outside file stays "secret".
        QCOMPARE(files, failed.isEmpty() ? 2 : failed == "a/m" ? 0 : int(work().size()) - 1);
        QCOMPARE(ReadBytes(outside + "/f"), QByteArray("secret"));
    }

    // Another spelling of the same file must not truncate it.
    void sameFileByAnotherName() {
        const QByteArray content(100000, 'q');
        WriteBytes(m_dir + "/a.bin", content);
        // The "./" spelling names the same file: the job succeeds and the 100000 bytes are left
        // whole, while "onto itself" with identical text fails.
        io_CopyFile(m_dir + "/./a.bin", m_dir + "/a.bin", true);
        QVERIFY(jobSucceeded());
        QCOMPARE(ReadBytes(m_dir + "/a.bin"), content);
    }

    void overwriteKeepsPermissions() {
        WriteBytes(m_dir + "/a", "new");
        WriteBytes(m_dir + "/b", "old");
        // The older target gets mode 0640, which the overwrite must keep while replacing its
        // content.
        QVERIFY(::chmod(QFile::encodeName(m_dir + "/b").constData(), 0640) == 0);
        io_CopyFile(m_dir + "/a", m_dir + "/b", true);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(m_dir + "/b").constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
        QCOMPARE(ReadBytes(m_dir + "/b"), QByteArray("new"));
    }

    void deviceTargetWrittenInPlace_data() {
        QTest::addColumn<bool>("kernel");
        QTest::newRow("kernel copy") << true;
        QTest::newRow("buffer loop") << false;
    }
    // Run with the kernel copy and with the buffer loop: /dev/null is written in place and stays a
    // character device rather than being replaced by a file.
    void deviceTargetWrittenInPlace() {
        QFETCH(bool, kernel);
        SetKernelCopyEnabled(kernel);
        WriteBytes(m_dir + "/a", QByteArray(600000, 'z'));
        io_CopyFile(m_dir + "/a", "/dev/null", true);
        QCOMPARE(work(), QStringList{m_dir + "/a ... copied."});
        struct stat st {};
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }

    // A 4 MiB file onto a 1 MiB file system: the write error, nothing new left behind,
    // the older target intact.
    void fullDisk_data() {
        QTest::addColumn<bool>("kernel");
        QTest::addColumn<bool>("older");
        QTest::newRow("kernel copy, older target") << true << true;
        QTest::newRow("kernel copy, no target") << true << false;
        QTest::newRow("buffer loop, older target") << false << true;
        QTest::newRow("buffer loop, no target") << false << false;
    }
    void fullDisk() {
        QFETCH(bool, kernel);
        QFETCH(bool, older);
        // Only root may mount the file system, so other users skip.
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        const QString mnt = m_dir + "/small";
        QDir().mkpath(mnt);
        // The mount source name carries the process id, so runs side by side use different names.
        const QString tag =
            QStringLiteral("tw-fulldisk-%1").arg(QCoreApplication::applicationPid());
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", tag, mnt}) != 0)
            QSKIP("cannot mount a 1 MiB tmpfs here");
        // The file system is unmounted when the test returns, also after a failed check.
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mnt}); });
        SetKernelCopyEnabled(kernel);
        // 4 MiB of varying bytes, four times what the 1 MiB mount can hold.
        QByteArray big(4 << 20, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 131 + (i >> 12));
        WriteBytes(m_dir + "/big.bin", big);
        const QString target = mnt + "/big.bin";
        const QByteArray old(300000, 'o');
        if (older)
            WriteBytes(target, old);
        MemoInstall window;
        io_CopyFile(m_dir + "/big.bin", target, true);
        // The write error comes first in the memo, followed by the failure lines.
        QCOMPARE(window.memo.lines.value(0), "Write error on " + target + ", copy failed.");
        QCOMPARE(work(), QStringList{"failed to copy: " + m_dir + "/big.bin"});
        QVERIFY(!jobSucceeded());
        // Only the older target may remain on the mount, or nothing at all, so no partial copy or
        // temporary file is left behind.
        QCOMPARE(names(mnt), older ? QStringList{"big.bin"} : QStringList());
        if (older)
            QCOMPARE(ReadBytes(target), old);
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestCopy)
#include "tst_copy.moc"

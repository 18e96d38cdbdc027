/*
 * Tests for the wildcard delete (MatchesFileMask, BuildFileList, io_DeleteFiles) and the
 * folder-tree delete (DeleteDirectoryTree). Before each test function, init makes a fresh folder.
 * The test fills it with files, folders and symbolic links, then creates a RemovalRecorder that
 * lives until the test ends. Each test then checks the returned flag, the report lines in m_lines,
 * what is left on disk, and the paths the recorder logged in its files and folders lists. Several
 * tests put a second folder outside the test folder and check that its contents survive untouched.
 */
#include "FileOpsSupport.h"

#include "execution/FileOps.h"
#include "execution/WorkObjects.h"
#include "model/Globals.h"

#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The wildcard delete and the folder-tree delete. Every removal goes through a recorder
// that refuses anything outside the test's folder.
class TestDelete : public QObject {
    Q_OBJECT

    QString m_dir;
    QStringList m_lines; // what the last delete reported

    // Lists every entry, hidden ones included but not "." and "..", sorted by name. Results can
    // then be compared with literal lists in a fixed order.
    static QStringList names(const QString &folder) {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Uses lstat, so a link reports its own mode, not its target's. The mode is masked to the
    // permission and special bits, and the result is -1 when lstat fails, for example on a missing
    // path.
    static int modeOf(const QString &path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777)
                                                                      : -1;
    }
    // chmod follows links. A nonzero result is recorded as a failure of the current test.
    static void setMode(const QString &path, int mode) {
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }

private slots:
    // The data memory is obtained once for the whole run and released once at the end.
    void initTestCase() { QVERIFY(data_GetMem()); }
    void cleanupTestCase() { data_FreeMem(); }
    // The folder name is the test function name plus its data tag, with spaces turned into
    // underscores. This gives every data row its own folder.
    void init() {
        m_dir = FreshFolder(QTest::currentTestFunction() +
                            QString(QTest::currentDataTag()).replace(' ', '_'));
    }

    // Matching ignores case, including non-ASCII letters. "*.*" also matches names without a dot,
    // and an empty mask matches everything, even a name starting with a dot.
    void masks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("match");
        QTest::newRow("star") << "anything.x"
                              << "*" << true;
        QTest::newRow("star dot star, no dot") << "README"
                                               << "*.*" << true;
        QTest::newRow("empty mask") << ".hidden"
                                    << "" << true;
        QTest::newRow("extension, other case") << "A.TMP"
                                               << "*.tmp" << true;
        QTest::newRow("other extension") << "a.tmpx"
                                         << "*.tmp" << false;
        // A dotless mask with no wildcard does not match the identical dotless name. The
        // singleName "dotless name" row relies on this.
        QTest::newRow("dotless name vs same mask") << "abc"
                                                   << "abc" << false;
        QTest::newRow("dotless name vs star") << "abc"
                                              << "abc*" << true;
        // "*." matches only names without a dot, as the next row shows with "a.b".
        QTest::newRow("dotless name vs star dot") << "abc"
                                                  << "*." << true;
        QTest::newRow("dotted name vs star dot") << "a.b"
                                                 << "*." << false;
        // "?" stands for exactly one character, so it cannot match the two characters "ab".
        QTest::newRow("question mark is one") << "ab.txt"
                                              << "?.txt" << false;
        QTest::newRow("question marks") << "abc.TXT"
                                        << "a?c.txt" << true;
        QTest::newRow("star in middle") << "report-2024.bak"
                                        << "report*.bak" << true;
        // Needs the first "*" to give back characters: it first stops at "aX", then at "aXbX".
        QTest::newRow("backtracking") << "aXbXc.txt"
                                      << "a*b*c.txt" << true;
        QTest::newRow("no backtrack past end") << "abcab"
                                               << "*ab" << false;
        QTest::newRow("non-ascii case") << "ÄRGER.txt"
                                        << "ärger.*" << true;
    }
    void masks() {
        QFETCH(QString, name);
        QFETCH(QString, mask);
        QFETCH(bool, match);
        QCOMPARE(MatchesFileMask(name, mask), match);
    }

    // Two masks separated by ';' in one path, plus a folder whose name matches one of them.
    void twoMasksAndMatchingFolder() {
        for (const char *n : {"a.tmp", "B.TMP", "c.bak", "keep.txt", "keep"})
            WriteBytes(m_dir + "/" + n, "x");
        QDir().mkpath(m_dir + "/sub.tmp");
        WriteBytes(m_dir + "/sub.tmp/inner.tmp", "x");
        RemovalRecorder rec(m_dir);
        QStringList listed;
        // BuildFileList yields bare names without the folder. It matches "B.TMP" despite the case
        // difference, and it includes the folder "sub.tmp".
        QVERIFY(BuildFileList(m_dir + "/*.tmp;*.bak", listed));
        listed.sort();
        QCOMPARE(listed, (QStringList{"B.TMP", "a.tmp", "c.bak", "sub.tmp"}));

        // The call returns false because the matching folder cannot be deleted as a file. All
        // matching files are still deleted, and each gets a line with its full path.
        QVERIFY(!io_DeleteFiles(m_dir + "/*.tmp;*.bak", m_lines));
        QStringList lines = m_lines;
        lines.sort();
        const QString d = m_dir + "/";
        QCOMPARE(lines,
                 (QStringList{d + "B.TMP deleted.", d + "a.tmp deleted.", d + "c.bak deleted.",
                              "Failed to delete " + d + "sub.tmp - file probably in use!"}));
        // "keep" and "keep.txt" match neither mask. The folder stays, with its contents untouched.
        QCOMPARE(names(m_dir), (QStringList{"keep", "keep.txt", "sub.tmp"}));
        QCOMPARE(names(m_dir + "/sub.tmp"), QStringList{"inner.tmp"});
    }

    // With no matching folder every match goes, the call returns true, and there is one line per
    // deleted file.
    void twoMasksOnlyFiles() {
        for (const char *n : {"a.tmp", "c.bak", "keep.txt"})
            WriteBytes(m_dir + "/" + n, "x");
        RemovalRecorder rec(m_dir);
        QVERIFY(io_DeleteFiles(m_dir + "/*.tmp;*.bak", m_lines));
        QCOMPARE(m_lines.size(), 2);
        QCOMPARE(names(m_dir), QStringList{"keep.txt"});
    }

    void singleName_data() {
        // In the create column, empty means create nothing, a trailing "/" makes a folder, and
        // anything else makes a one-byte file. "%D" in the other columns becomes the test folder.
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("line");
        QTest::newRow("dotted name") << "a.txt"
                                     << "%D/a.txt" << true << "%D/a.txt deleted.";
        // A dotless name does not match its own mask; the exact file is deleted instead.
        QTest::newRow("dotless name") << "abc"
                                      << "%D/abc" << true << "%D/abc deleted.";
        // A missing file is reported without its path.
        QTest::newRow("missing") << ""
                                 << "%D/none.txt" << false << "File not found!";
        QTest::newRow("missing dotless") << ""
                                         << "%D/none" << false << "File not found!";
        // A folder named directly is not deleted; it is reported as not found.
        QTest::newRow("a folder") << "dir/"
                                  << "%D/dir" << false << "File not found!";
        // A trailing "/" gives an empty mask inside the folder. The folder is empty, so nothing
        // matches and "not found" is reported.
        QTest::newRow("empty folder, empty mask") << "dir/"
                                                  << "%D/dir/" << false << "File not found!";
    }
    void singleName() {
        QFETCH(QString, create);
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QFETCH(QString, line);
        path.replace("%D", m_dir);
        line.replace("%D", m_dir);
        if (create.endsWith('/'))
            QDir().mkpath(m_dir + "/" + create);
        else if (!create.isEmpty())
            WriteBytes(m_dir + "/" + create, "x");
        RemovalRecorder rec(m_dir);
        // This seeded line must be gone afterwards: the comparison below expects exactly one line,
        // so io_DeleteFiles replaces the list's earlier content.
        m_lines.append("left over");
        QCOMPARE(io_DeleteFiles(path, m_lines), ok);
        QCOMPARE(m_lines, QStringList{line});
        // The path is checked as removed only when the delete reported success.
        if (ok)
            QVERIFY(!QFileInfo::exists(path));
    }

    void removalRefused() {
        WriteBytes(m_dir + "/a.tmp", "x");
        // With false, the recorder refuses every removal but still logs the attempt in rec.files.
        RemovalRecorder rec(m_dir, false);
        QVERIFY(!io_DeleteFiles(m_dir + "/*.tmp", m_lines));
        QCOMPARE(rec.files, QStringList{m_dir + "/a.tmp"});
        // A refused file gets the same "probably in use" line as the folder in
        // twoMasksAndMatchingFolder.
        QCOMPARE(m_lines,
                 QStringList{"Failed to delete " + m_dir + "/a.tmp - file probably in use!"});
        QVERIFY(QFileInfo::exists(m_dir + "/a.tmp"));
    }

    // Both links match "*.tmp"; one points to a file outside and one to a folder outside. Unlike
    // the real folder sub.tmp earlier, the folder link is deleted.
    void matchingLinkRemovedNotTarget() {
        const QString outside = FreshFolder("outside-delete");
        WriteBytes(outside + "/precious.tmp", "keep");
        QVERIFY(QFile::link(outside + "/precious.tmp", m_dir + "/alias.tmp"));
        QVERIFY(QFile::link(outside, m_dir + "/folderlink.tmp"));
        RemovalRecorder rec(TestTempDir());
        QVERIFY(io_DeleteFiles(m_dir + "/*.tmp", m_lines));
        QVERIFY(names(m_dir).isEmpty());
        // The target keeps its content, so the links were removed themselves rather than followed.
        QCOMPARE(ReadBytes(outside + "/precious.tmp"), QByteArray("keep"));
    }

    // Read-only files and folders, including one nobody may enter, are deleted.
    void treeWithReadOnlyFolders() {
        const QString top = m_dir + "/tree";
        WriteBytes(top + "/ro/file.txt", "x");
        WriteBytes(top + "/ro/deeper/file2.txt", "x");
        WriteBytes(top + "/closed/file3.txt", "x");
        WriteBytes(top + "/.hidden", "x");
        setMode(top + "/ro/file.txt", 0444);
        setMode(top + "/ro/deeper", 0555);
        setMode(top + "/ro", 0555);
        // closed gets 0000 only after file3.txt was written into it; afterwards nothing inside can
        // be listed or created.
        setMode(top + "/closed", 0000);
        {
            // Refused removals: nothing goes, but every folder was made writable first.
            RemovalRecorder rec(m_dir, false);
            QVERIFY(!DeleteDirectoryTree(top));
            QCOMPARE(modeOf(top + "/ro") & 0700, 0700);
            QCOMPARE(modeOf(top + "/ro/deeper") & 0700, 0700);
            QCOMPARE(modeOf(top + "/closed") & 0700, 0700);
            // Only folders are made writable. A file's own read-only mode does not stop its
            // removal, because that needs write permission on its folder.
            QCOMPARE(modeOf(top + "/ro/file.txt"), 0444);
            // This shows that the 0000 folder was opened and listed before any removal was tried.
            QVERIFY(rec.files.contains(top + "/closed/file3.txt"));
            QVERIFY(rec.folders.isEmpty()); // a folder goes only once its entries have
        }
        // Restores the locked modes, so the second run must unlock the folders again itself.
        setMode(top + "/ro", 0555);
        setMode(top + "/closed", 0000);
        RemovalRecorder rec(m_dir);
        QVERIFY(DeleteDirectoryTree(top));
        QVERIFY(!QFileInfo::exists(top));
        // The top folder is the last removal logged: entries go before the folder holding them.
        QCOMPARE(rec.folders.last(), top);
    }

    // Links inside the tree are removed as links; what they point to stays.
    void treeWithLinksToOutside() {
        const QString outside = FreshFolder("outside-tree");
        WriteBytes(outside + "/data/precious.txt", "keep");
        WriteBytes(outside + "/single.txt", "keep");
        const QString top = m_dir + "/tree";
        WriteBytes(top + "/own.txt", "x");
        QDir().mkpath(top + "/sub");
        // The loop link points back at top, so following it would recurse without end. The
        // dangling link's target does not exist.
        QVERIFY(QFile::link(outside + "/data", top + "/sub/folderlink"));
        QVERIFY(QFile::link(outside + "/single.txt", top + "/filelink"));
        QVERIFY(QFile::link(top, top + "/sub/loop"));
        QVERIFY(QFile::link(m_dir + "/nowhere", top + "/dangling"));
        RemovalRecorder rec(m_dir);
        QVERIFY(DeleteDirectoryTree(top));
        QVERIFY(!QFileInfo::exists(top));
        QCOMPARE(ReadBytes(outside + "/data/precious.txt"), QByteArray("keep"));
        QCOMPARE(ReadBytes(outside + "/single.txt"), QByteArray("keep"));
        // Every logged removal lies inside top, so nothing was reached through folderlink,
        // filelink or loop.
        for (const QString &p : rec.files + rec.folders)
            QVERIFY2(p.startsWith(top + "/") || p == top, qPrintable(p));
    }

    void treeGivenAsLink() {
        const QString outside = FreshFolder("outside-given");
        WriteBytes(outside + "/precious.txt", "keep");
        QVERIFY(QFile::link(outside, m_dir + "/link"));
        RemovalRecorder rec(m_dir);
        // A top given as a link to a folder is removed as a link, and the call returns true.
        QVERIFY(DeleteDirectoryTree(m_dir + "/link"));
        QCOMPARE(EntryKindOf(m_dir + "/link"), EntryKind::Missing);
        QCOMPARE(ReadBytes(outside + "/precious.txt"), QByteArray("keep"));
        QVERIFY(QFile::link(outside, m_dir + "/link2"));
        QVERIFY(DeleteDirectoryTree(m_dir + "/link2/")); // a trailing "/" must not follow it
        QCOMPARE(ReadBytes(outside + "/precious.txt"), QByteArray("keep"));
        // Both links are logged only as files. The trailing "/" given for link2 does not appear in
        // the logged path.
        QCOMPARE(rec.files, (QStringList{m_dir + "/link", m_dir + "/link2"}));
    }

    void treeNotAFolder_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a file") << "filelink";
        QTest::newRow("a dangling link") << "dangling";
    }
    // A missing path, a file, a link to a file and a dangling link all make DeleteDirectoryTree
    // return false without logging any removal. Compare treeGivenAsLink, where a link to a folder
    // is removed.
    void treeNotAFolder() {
        QFETCH(QString, what);
        WriteBytes(m_dir + "/file", "x");
        QVERIFY(QFile::link(m_dir + "/file", m_dir + "/filelink"));
        QVERIFY(QFile::link(m_dir + "/nowhere", m_dir + "/dangling"));
        RemovalRecorder rec(m_dir);
        QVERIFY(!DeleteDirectoryTree(m_dir + "/" + what));
        QVERIFY(rec.files.isEmpty() && rec.folders.isEmpty());
    }

    // A tree deeper than any path the system accepts, with a link at the bottom: all
    // of it goes, the link as a link.
    void treeBeyondThePathLimit() {
        const QString outside = FreshFolder("outside-deep");
        WriteBytes(outside + "/precious.txt", "keep");
        const QString top = m_dir + "/deep";
        QVERIFY(QDir().mkpath(top));
        const QByteArray level(60, 'd');
        // The tree is built through directory descriptors and the *at calls, so no call ever
        // passes the whole path, which grows past what the system accepts.
        int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        const int levels = 100; // 6,100 bytes of path below top
        for (int i = 0; i < levels; ++i) {
            // Each pass creates the next level and an f.txt in the current folder, then descends.
            // f.txt therefore exists in top and in levels 1 to 99, and level 100 gets only the
            // link.
            QCOMPARE(::mkdirat(fd, level.constData(), 0755), 0);
            const int file = ::openat(fd, "f.txt", O_WRONLY | O_CREAT, 0644);
            QVERIFY(file >= 0);
            ::close(file);
            // The next level is opened relative to fd, so fd may be closed only after this.
            const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            QVERIFY(fd >= 0);
        }
        QCOMPARE(::symlinkat(QFile::encodeName(outside).constData(), fd, "out"), 0);
        QCOMPARE(::fchmod(fd, 0500), 0); // the deepest folder must be made writable
        ::close(fd);
        RemovalRecorder rec(m_dir);
        QVERIFY(DeleteDirectoryTree(top));
        QVERIFY(!QFileInfo::exists(top));
        // Worked count: 100 f.txt files plus the link "out" give 101 files, and top plus 100
        // levels give 101 folders.
        QCOMPARE(rec.files.size(), levels + 1);
        QCOMPARE(rec.folders.size(), levels + 1);
        QCOMPARE(ReadBytes(outside + "/precious.txt"), QByteArray("keep"));
    }

    // A folder of the tree swapped for a link to outside after it was listed and before
    // the delete enters it (the link is removed as a link), or a folder above the one
    // being entered swapped (the link stays and the delete fails): nothing behind the
    // link is touched either way.
    void linkSwappedInDuringTheDelete_data() {
        QTest::addColumn<QString>("enter"); // when the delete enters this folder...
        QTest::addColumn<QString>("swap");  // ...this one becomes a link to outside
        QTest::addColumn<bool>("removed");  // whether the tree delete succeeds
        // The folder is swapped on entering it. The link in its place is removed as a link, so the
        // whole delete succeeds.
        QTest::newRow("the folder being entered") << "a"
                                                  << "a" << true;
        // The folder two levels above is swapped. Removal of the link fails and the delete returns
        // false.
        QTest::newRow("a folder in the middle of the path") << "a/m/n"
                                                            << "a/m" << false;
    }
    void linkSwappedInDuringTheDelete() {
        QFETCH(QString, enter);
        QFETCH(QString, swap);
        QFETCH(bool, removed);
        const QString outside = FreshFolder("outside-swap");
        WriteBytes(outside + "/precious.txt", "keep");
        // outside holds n/deeper.txt, the same tail as the tree's a/m/n. A delete that reached
        // a/m/n through the swapped a/m would land on this file.
        WriteBytes(outside + "/n/deeper.txt", "keep");
        const QString top = m_dir + "/tree";
        WriteBytes(top + "/a/m/n/file.txt", "x");
        WriteBytes(top + "/a/file.txt", "x");
        WriteBytes(top + "/b/file.txt", "x");
        RemovalRecorder rec(m_dir);
        bool swapped = false;
        // The recorder calls this with each folder path the delete enters. swapped limits the swap
        // to the first entry of the chosen folder.
        rec.onEnter = [&](const QString &path) {
            if (swapped || path != top + "/" + enter)
                return;
            swapped = true;
            // The real folder moves out of the tree into m_dir, and a link to outside takes its
            // name.
            QVERIFY(QFile::rename(top + "/" + swap, m_dir + "/stash-" + QTest::currentDataTag()));
            QVERIFY(QFile::link(outside, top + "/" + swap));
        };
        QCOMPARE(DeleteDirectoryTree(top), removed);
        QVERIFY(swapped);
        QCOMPARE(names(outside), (QStringList{"n", "precious.txt"}));
        QCOMPARE(ReadBytes(outside + "/n/deeper.txt"), QByteArray("keep"));
        // No logged removal lies under the outside folder.
        for (const QString &p : rec.files + rec.folders)
            QVERIFY2(!p.startsWith(outside), qPrintable(p));
    }

    // One entry that cannot go (kept open elsewhere): the rest goes, it and its folders stay.
    void treeWithEntryKept() {
        const QString top = m_dir + "/tree";
        WriteBytes(top + "/a/b/kept.txt", "x");
        WriteBytes(top + "/a/b/other.txt", "x");
        WriteBytes(top + "/a/c/x.txt", "x");
        WriteBytes(top + "/z.txt", "x");
        RemovalRecorder rec(m_dir);
        // Only this path is refused; every other removal is allowed.
        rec.refuse << top + "/a/b/kept.txt";
        QVERIFY(!DeleteDirectoryTree(top));
        // z.txt, a/c and other.txt go. kept.txt stays, and so do b, a and top, because each still
        // holds an entry.
        QCOMPARE(names(top), QStringList{"a"});
        QCOMPARE(names(top + "/a"), QStringList{"b"});
        QCOMPARE(names(top + "/a/b"), QStringList{"kept.txt"});
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestDelete)
#include "tst_delete.moc"

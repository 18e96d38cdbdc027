// Saves onto a small tmpfs filled to a chosen number of free bytes: after every save
// either the complete new file is in place and success was reported, or the old file
// is intact byte for byte and the failure was reported.
#include "common/TestSupport.h"
#include "formats/TextFile.h"
#include "model/Batch.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "settings/FileAssociation.h"
#include "settings/RegistryUnit.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path) {
    QFile f(path);
    // The "<missing>" marker keeps a vanished file from matching any expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Temporary files left in a folder by our saves.
QStringList leftovers(const QString &folder) {
    // Temporaries carry ".tw-" in their names and may start with a dot, as in
    // .Tarnwick.ini.tw-abc123, so hidden files must be listed too.
    return QDir(folder).entryList({"*.tw-*"}, QDir::Files | QDir::Hidden);
}

TBatchJob copyJob(int i) {
    TBatchJob j;
    j.Command = TJobCommand::Copy;
    // Each index gets its own source and target, so a batch of many jobs yields distinct lines.
    j.FileName = QString("/data/source-%1/*.csv").arg(i);
    j.Parameter = QString("/data/target-%1/").arg(i);
    j.Priority = NormalPriority;
    return j;
}

} // namespace

class TestFullSave : public QObject {
    Q_OBJECT
    QString m_mount;
    // cleanupTestCase unmounts only what initTestCase actually mounted.
    bool m_mounted = false;
    // Numbers the row folders, so each data row starts in an empty folder.
    int m_row = 0;

    // Leaves about `free` bytes on the tmpfs (in whole pages, as tmpfs counts them).
    void fill(qint64 free) {
        const QByteArray filler = QFile::encodeName(m_mount + "/filler");
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        const QByteArray chunk(4096, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
            // A write that returns 0 or -1 means the tmpfs is full. size then holds every byte the
            // filler could take.
            if (n <= 0)
                break;
            size += n;
        }
        // Frees whole pages: free rounds up to pages, and that many are cut from the filler.
        // Example: a 120-page filler with free 2048 keeps 119 pages. free 0 keeps everything. qMax
        // stops the size going negative when the filler is smaller than the request.
        const qint64 keep = qMax<qint64>(0, (size / 4096 - (free + 4095) / 4096) * 4096);
        QCOMPARE(::ftruncate(fd, keep), 0);
        ::close(fd);
    }

    QString freshFolder() {
        const QString dir = QString("%1/row%2").arg(m_mount).arg(++m_row);
        // The previous row's filler is removed first, since it may leave no room even for a new
        // folder.
        QFile::remove(m_mount + "/filler");
        if (!QDir().mkpath(dir))
            qFatal("cannot make %s", qPrintable(dir));
        return dir;
    }

private slots:
    void initTestCase() {
        m_mount = TestTempDir() + "/fullfs";
        QVERIFY(QDir().mkpath(m_mount));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // A 512 KiB tmpfs is small enough to fill in a moment. Mounting needs root, and QSKIP here
        // skips the whole test case.
        p.start("mount", {"-t", "tmpfs", "-o", "size=512k,mode=0755", "tw-fullsave", m_mount});
        m_mounted =
            p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!m_mounted)
            QSKIP(qPrintable("a tmpfs cannot be mounted here (needs root): " +
                             QString::fromLocal8Bit(p.readAll()).trimmed()));
    }
    void cleanupTestCase() {
        if (m_mounted)
            QProcess::execute("umount", {m_mount});
    }

    void saves_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("free");
        // 18 rows: three kinds of save, each with free space of 0, half a page, one, two and three
        // pages, and 256 KiB.
        for (const char *kind : {"batch", "settings", "association"})
            for (const qint64 free : {0, 2048, 4096, 8192, 12288, 262144})
                QTest::addRow("%s, %lld bytes free", kind, qlonglong(free))
                    << QString(kind) << free;
    }
    void saves() {
        QFETCH(QString, kind);
        QFETCH(qint64, free);
        MessageRecorder boxes;
        const QString dir = freshFolder();

        if (kind == "batch") {
            const QString path = dir + "/jobs.twk";
            TBatch batch;
            batch.setJobs({copyJob(0), copyJob(1)});
            batch.setFileName(path);
            // The first save of two jobs runs with room to spare and gives the baseline file that
            // a failed save must leave intact.
            QVERIFY(SaveBatchFile(batch));
            const QByteArray old = readAll(path);
            QVector<TBatchJob> jobs;
            for (int i = 0; i < 100; ++i) // about 800 lines
                jobs.append(copyJob(i));
            batch.setJobs(jobs);
            // The exact bytes that SaveBatchFile should write for the 100 jobs.
            const QByteArray expected = EncodeCrLfLines(BatchToLines(batch));
            fill(free);
            const bool ok = SaveBatchFile(batch);
            const QByteArray now = readAll(path);
            // Success means the full new bytes and no box. Failure means the old bytes and a
            // single box with ErrorText(3).
            if (ok) {
                QCOMPARE(now, expected);
                QVERIFY(boxes.boxes.isEmpty());
            } else {
                QCOMPARE(now, old);
                QCOMPARE(boxes.texts(), QStringList{ErrorText(3)});
            }
            // Less room than the file itself must fail, and 8 KiB beyond it must succeed. In
            // between, a temporary copy and page rounding allow either outcome.
            if (free < expected.size())
                QVERIFY(!ok);
            if (free >= expected.size() + 8192)
                QVERIFY(ok);
        } else if (kind == "settings") {
            ResetGlobals();
            // Settings are written into the row folder. The first Reg_SaveConfig runs before fill
            // and gives the baseline file.
            SettingsDir = dir + "/";
            Config = TConfig();
            QStringList &paths = InstancePaths, &colors = InstanceColors;
            paths.clear();
            colors.clear();
            Reg_init();
            Reg_LoadConfig();
            Reg_SaveConfig();
            const QString ini = SettingsFilePath();
            const QByteArray old = readAll(ini);
            // 150 path lines and 150 colour lines make the new file about 8 KiB.
            for (int i = 0; i < 150; ++i) {
                paths.append(QString("Instance %1=/instances/%1.ini").arg(i));
                colors.append(QString("Instance %1=clWhite").arg(i));
            }
            fill(free);
            Reg_SaveConfig();
            const QByteArray now = readAll(ini);
            // The settings state is closed and cleared before the checks below, since a failing
            // check returns from the test function.
            Reg_Close();
            InstancePaths.clear();
            InstanceColors.clear();
            // This branch judges success by whether a message box appeared, not by a return value.
            if (boxes.boxes.isEmpty()) {
                QVERIFY(now.endsWith("Instance 149=clWhite\r\n"));
                QVERIFY(now.contains("Instance 149=/instances/149.ini\r\n"));
                QVERIFY(now.startsWith("[Information]\r\n"));
            } else {
                QCOMPARE(now, old);
                QCOMPARE(boxes.boxes.size(), 1);
                // The failure box must name the settings file.
                QVERIFY2(boxes.boxes[0].text.contains(ini), qPrintable(boxes.boxes[0].text));
            }
            // The new file is about 8 KiB.
            if (free < 4096)
                QVERIFY(!boxes.boxes.isEmpty());
            // Between one page and 64 KiB of free space, either outcome is accepted.
            if (free >= 65536)
                QVERIFY(boxes.boxes.isEmpty());
        } else {
            // Where the association's files go, with what was there before.
            qputenv("XDG_DATA_HOME", QFile::encodeName(dir + "/data"));
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
            // The files RegisterFileAssociation replaces in this branch, in the order of the list
            // the loops below use.
            const QStringList files = {dir + "/data/mime/packages/tarnwick.xml",
                                       dir + "/data/applications/tarnwick.desktop",
                                       dir + "/config/mimeapps.list"};
            QList<QByteArray> old, expected;
            QString error;
            // A first registration on the unfilled tmpfs gives the expected bytes for the MIME
            // package and the desktop entry.
            QVERIFY2(RegisterFileAssociation("/opt/tarnwick/tarnwick", &error), qPrintable(error));
            for (const QString &f : files)
                expected.append(readAll(f));
            QByteArray others;
            // 60 foreign default lines make mimeapps.list several KiB, so it can fail on its own
            // once the earlier files fit.
            for (int i = 0; i < 60; ++i)
                others += QString("application/x-other-%1=other-%1.desktop\n").arg(i).toUtf8();
            for (const QString &f : files) {
                const QByteArray bytes = (f.endsWith(".list") ? "[Default Applications]\n" + others
                                                              : QByteArray("older content\n"));
                writeBytes(f, bytes);
                old.append(bytes);
            }
            // Expected result: the foreign defaults are kept, our default is appended to their
            // group, and an Added Associations group is created with both of our entries.
            expected[2] =
                "[Default Applications]\n" + others +
                "application/x-tarnwick-script=tarnwick.desktop\n\n[Added Associations]\n"
                "application/x-tarnwick-script=tarnwick.desktop;tarnwick-editor.desktop;\n";
            fill(free);
            error.clear();
            const bool ok = RegisterFileAssociation("/opt/tarnwick/tarnwick", &error);
            // Files are replaced one after another, so after a failure each file must be wholly
            // old or wholly new, never partial.
            for (int i = 0; i < files.size(); ++i) {
                const QByteArray now = readAll(files[i]);
                if (ok)
                    QCOMPARE(now, expected[i]);
                else
                    QVERIFY2(now == old[i] || now == expected[i], qPrintable(files[i]));
            }
            QVERIFY(ok || !error.isEmpty());
            if (free == 0)
                QVERIFY(!ok);
            if (free >= 65536)
                QVERIFY(ok);
            // Unset here so later rows and tests do not inherit this row's folders.
            qunsetenv("XDG_DATA_HOME");
            qunsetenv("XDG_CONFIG_HOME");
        }
        QFile::remove(m_mount + "/filler");
        // Whether the save succeeded or failed, no temporary may remain in the row folder or in
        // any subfolder a save wrote to.
        for (const QString &sub : {QString(), QString("/data/applications"), QString("/config"),
                                   QString("/data/mime/packages")})
            QCOMPARE(leftovers(dir + sub), QStringList());
    }

    // What a save killed before its rename left behind goes at the next save of that
    // file, once it is old enough not to belong to a save still running.
    void staleTemporariesAreRemoved() {
        const QString dir = TestTempDir() + "/stale";
        QVERIFY(QDir().mkpath(dir));
        const QString target = dir + "/Tarnwick.ini";
        const QString stale = dir + "/.Tarnwick.ini.tw-abc123";
        const QString young = dir + "/.Tarnwick.ini.tw-def456";
        const QString other = dir + "/.other.ini.tw-abc123";
        // stale and young belong to Tarnwick.ini; other belongs to a different file.
        for (const QString &f : {stale, young, other})
            writeBytes(f, "half");
        const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
        for (const QString &f : {stale, other}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Back-dating by 120 s makes a file old enough to count as stale, while the freshly
            // written young file must survive.
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QString error;
        // Saving Tarnwick.ini removes only its own old temporary and leaves other, which belongs
        // to a different target.
        QVERIFY2(WriteFileAtomic(target, "[A]\r\n", &error), qPrintable(error));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(young));
        QVERIFY(QFile::exists(other));
        QCOMPARE(readAll(target), QByteArray("[A]\r\n"));
    }

    void keepsPermissionsAndFollowsLinks() {
        const QString dir = TestTempDir() + "/perm";
        QVERIFY(QDir().mkpath(dir));
        const QString real = dir + "/real.twk";
        writeBytes(real, "old");
        // Mode 0600, so the test can check that the replacement keeps it instead of taking a
        // default mode.
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(real, dir + "/link.twk"));
        // Saved through the symlink. The link must survive, and the real file must get the
        // content.
        QVERIFY(WriteFileAtomic(dir + "/link.twk", "new"));
        QVERIFY(QFileInfo(dir + "/link.twk").isSymLink());
        QCOMPARE(readAll(real), QByteArray("new"));
        // Qt adds the User flags because the test process owns the file, so 0600 reads as owner
        // plus user read and write.
        QCOMPARE(QFile::permissions(real) & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // A folder where the file should be is reported, not replaced.
        QVERIFY(QDir().mkpath(dir + "/folder.twk"));
        QString error;
        // A folder at the target path makes the save fail with a message, and the folder itself
        // stays.
        QVERIFY(!WriteFileAtomic(dir + "/folder.twk", "x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(dir + "/folder.twk").isDir());
    }
};

QTEST_GUILESS_MAIN(TestFullSave)
#include "tst_fullsave.moc"

// Copy of one 1 GiB file against cp, the engine's own copy of a 10,000-file tree
// (in-process, against a figure given on the command line), and deletes of trees of
// 10,000 and 100,000 files against rm -rf, in the same run and the same temporary
// folder. Usage: bench_fileops [folder] [--trees-only] [--tree-copy-ms=N]
// (default folder: the system's temporary folder). Needs about 2.2 GiB free there for
// the 1 GiB copy; at most one source and one copy exist at any time, and everything is
// removed at the end.
#include "common/Median.h"
#include "execution/CopyUnit.h"
#include "execution/FileOps.h"
#include "execution/WorkObjects.h"
#include "model/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// 1 GiB, written as 128 chunks of 8 MiB, so the write loop in writeSource ends at exactly this
// size and the size check after each copy can compare against it.
constexpr qint64 FileSize = qint64(1) << 30;
// makeTree(top, 100) gives 10,000 files and makeTree(top, 1000) gives 100,000; the delete labels
// and the d99 spot check both rely on this count.
constexpr int FilesPerFolder = 100;
constexpr int CopyRounds = 3;
constexpr int TreeCopyRounds = 5;
// Goals are limits on ours/theirs; report prints "met" when the ratio is at or below them, but a
// missed goal never changes the exit status.
constexpr double CopyGoal = 1.1;
constexpr double TreeCopyGoal = 1.1;
constexpr double DeleteGoal = 1.1;

// work() runs before *ok is read, so it still runs after an earlier failure; one false result
// keeps *ok false for every later round. The time is returned even when the work fails.
double timeMs(const std::function<bool()> &work, bool *ok) {
    QElapsedTimer t;
    t.start();
    *ok = work() && *ok;
    return double(t.nsecsElapsed()) / 1e6;
}

// QProcess::execute returns the exit code, or a negative value if the program can't start or
// crashes; only 0 counts as success.
bool run(const QString &program, const QStringList &args) {
    return QProcess::execute(program, args) == 0;
}

// Lets the kernel write back what the last round left dirty, so no round pays for another.
void settle(const QString &folder) {
    // The result of sync is ignored: settling only steadies the timings and is not something a
    // round can fail on.
    run(QStringLiteral("sync"), {QStringLiteral("-f"), folder});
}

bool writeSource(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // 8 << 20 bytes is an 8 MiB chunk, refilled before each write so no two chunks repeat.
    QByteArray chunk(8 << 20, '\0');
    // An xorshift generator: its state carries across chunks, and a nonzero seed matters because a
    // zero state stays zero.
    quint32 x = 2463534242u;
    for (qint64 written = 0; written < FileSize; written += chunk.size()) {
        // Bytes that neither compress nor look like holes.
        for (int i = 0; i < chunk.size(); i += 4) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // Each step fills 4 bytes; the chunk size is a multiple of 4, so the last memcpy stays
            // inside the buffer.
            memcpy(chunk.data() + i, &x, 4);
        }
        if (f.write(chunk) != chunk.size())
            return false;
    }
    // flush only hands Qt's buffer to the kernel; the settle() call after writeSource waits for it
    // to reach the disk.
    return f.flush();
}

// Builds d0 to d(folders-1) under top, each holding f0.dat to f99.dat of 64 bytes. It stops at the
// first failure and leaves a partial tree behind.
bool makeTree(const QString &top, int folders) {
    const QByteArray content(64, 'd');
    for (int d = 0; d < folders; ++d) {
        const QString folder = QStringLiteral("%1/d%2").arg(top).arg(d);
        if (!QDir().mkpath(folder))
            return false;
        for (int i = 0; i < FilesPerFolder; ++i) {
            QFile f(QStringLiteral("%1/f%2.dat").arg(folder).arg(i));
            if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
                return false;
        }
    }
    return true;
}

void report(const char *what, double ours, double theirs, const char *against, double goal) {
    const double ratio = ours / theirs;
    std::printf("%-12s tarnwick %9.1f ms   %-7s %9.1f ms   ratio %.3f   goal <= %.1f  %s\n", what,
                ours, against, theirs, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QString base = QDir::tempPath();
    bool treesOnly = false;
    double treeCopyBefore = 0;
    // Any argument that isn't a known option becomes the folder, and the last one wins.
    // "--tree-copy-ms=" is 15 characters long; a value that isn't a number reads as 0, which means
    // no earlier figure.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--trees-only"))
            treesOnly = true;
        else if (arg.startsWith(QLatin1String("--tree-copy-ms=")))
            treeCopyBefore = arg.mid(15).toDouble();
        else
            base = arg;
    }
    // The XXXXXX part becomes a unique name, and the folder is removed with everything in it when
    // `work` goes out of scope.
    QTemporaryDir work(base + QStringLiteral("/tw-bench-fileops-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a work folder in %s\n", qPrintable(base));
        return 1;
    }
    // Paired with data_FreeMem at the end; the early returns skip that call.
    if (!data_GetMem())
        return 1;
    const QString dir = work.path();
    std::printf("work folder %s (%s)\n", qPrintable(dir),
                QStorageInfo(dir).fileSystemType().constData());
    // Becomes 1 when any copy or delete failed, yet the timings are still reported.
    int status = 0;

    // Copy.
    const qint64 needed = 2 * FileSize + (qint64(200) << 20);
    // Needs 2 GiB for the source and the copy side by side, plus 200 MiB of room: 2248 MiB in all.
    if (treesOnly) {
        std::printf("copy 1 GiB   skipped (--trees-only)\n");
    } else if (QStorageInfo(dir).bytesAvailable() < needed) {
        std::printf("copy         skipped: needs %lld MiB free\n", needed >> 20);
    } else {
        const QString source = dir + QStringLiteral("/source.bin");
        const QString target = dir + QStringLiteral("/target.bin");
        if (!writeSource(source)) {
            std::fprintf(stderr, "cannot write the source file\n");
            return 1;
        }
        settle(dir);
        std::vector<double> ours, cp;
        bool ok = true;
        for (int round = 0; round < CopyRounds; ++round) {
            // Alternating who goes first evens out what the page cache gives each.
            for (int turn = 0; turn < 2; ++turn) {
                // Round 0 starts with ours, round 1 with cp and round 2 with ours again, so over
                // three rounds ours goes first twice.
                const bool oursNow = (round + turn) % 2 == 0;
                if (oursNow)
                    ours.push_back(timeMs(
                        [&] {
                            // The return value of io_CopyFile is not used; success is judged by
                            // the copier's log ending in " ... copied.".
                            io_CopyFile(source, target, true);
                            return FileCopier->LogList.join("\r\n").endsWith(" ... copied.");
                        },
                        &ok));
                else
                    cp.push_back(timeMs(
                        [&] {
                            return run(QStringLiteral("cp"), {source, target});
                        },
                        &ok));
                // Catches a copy that came out short even though its own success check passed.
                if (QFile(target).size() != FileSize)
                    ok = false;
                // Removing the target after each turn means the next copier never writes over an
                // existing file.
                QFile::remove(target);
                settle(dir);
            }
        }
        // Removed before reporting, so the tree copy and the deletes run without the 1 GiB file on
        // disk.
        QFile::remove(source);
        if (!ok) {
            std::fprintf(stderr, "a copy failed\n");
            status = 1;
        }
        report("copy 1 GiB", median(ours), median(cp), "cp", CopyGoal);
    }

    // Tree copy, in-process: the engine's own recursion, listing and per-file work.
    {
        const QString source = dir + QStringLiteral("/copy-source");
        const QString target = dir + QStringLiteral("/copy-target/");
        if (!makeTree(source, 100)) {
            std::fprintf(stderr, "cannot build the tree\n");
            return 1;
        }
        std::vector<double> ours;
        bool ok = true;
        for (int round = 0; round < TreeCopyRounds; ++round) {
            settle(dir);
            ours.push_back(timeMs(
                [&] {
                    io_CopyFile(source + QStringLiteral("/*"), target, true);
                    return !FileCopier->LogList.join("\r\n").contains("failed to copy");
                },
                &ok));
            // A spot check only: the last folder, d99, must hold all 100 files.
            if (QDir(target + QStringLiteral("d99")).entryList(QDir::Files).size() !=
                FilesPerFolder)
                ok = false;
            // Deleted after each round so every round copies into a target that doesn't exist yet.
            DeleteDirectoryTree(dir + QStringLiteral("/copy-target"));
        }
        DeleteDirectoryTree(source);
        if (!ok) {
            std::fprintf(stderr, "a tree copy failed\n");
            status = 1;
        }
        if (treeCopyBefore > 0)
            report("copy tree", median(ours), treeCopyBefore, "before", TreeCopyGoal);
        else
            std::printf("%-12s tarnwick %9.1f ms   (no earlier figure given)\n", "copy tree",
                        median(ours));
        std::printf("             (100 folders of %d files each, median of %d rounds)\n",
                    FilesPerFolder, TreeCopyRounds);
    }

    // Tree deletes.
    for (const int folders : {100, 1000}) {
        // 10,000 files get 5 rounds and 100,000 files get 3.
        const int rounds = folders > 100 ? 3 : 5;
        std::vector<double> ours, rm;
        bool ok = true;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool oursNow = (round + turn) % 2 == 0;
                const QString top = dir + QStringLiteral("/tree");
                // Rebuilt before every turn because the previous turn deleted it; both deleters
                // remove the same path.
                if (!makeTree(top, folders)) {
                    std::fprintf(stderr, "cannot build the tree\n");
                    return 1;
                }
                // Settling after the build keeps the write-back of the new files out of the
                // deleter's time.
                settle(dir);
                if (oursNow)
                    ours.push_back(timeMs([&] { return DeleteDirectoryTree(top); }, &ok));
                else
                    rm.push_back(timeMs(
                        [&] {
                            return run(QStringLiteral("rm"), {QStringLiteral("-rf"), top});
                        },
                        &ok));
                // A top folder that is still there counts as a failed delete, even if the deleter
                // reported success.
                if (QFileInfo::exists(top))
                    ok = false;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "a tree delete failed\n");
            status = 1;
        }
        // folders * 100 / 1000 gives the label: 100 folders make "delete 10k" and 1000 make
        // "delete 100k".
        const QByteArray what =
            QStringLiteral("delete %1k").arg(folders * FilesPerFolder / 1000).toLatin1();
        report(what.constData(), median(ours), median(rm), "rm -rf", DeleteGoal);
        std::printf("             (%d folders of %d files each, medians of %d rounds)\n", folders,
                    FilesPerFolder, rounds);
    }
    data_FreeMem();
    return status;
}

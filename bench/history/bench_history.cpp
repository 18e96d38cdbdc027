// The run history at the size of a week of every-minute runs, medians of several rounds:
//  - `tarnwick -history` over 10,000 logs, whole process (goal: <= 1 s), against `cat`
//    reading the same files in the same run; once with the records beside the logs,
//    once with logs only (as older versions left them);
//  - its peak memory with 10,000 short logs against 10,000 logs ten times as long
//    (goal: the same, within a few MiB: memory follows the runs, not the logs' size);
//  - the Run History window for a batch with 10,000 runs, read, shown and painted
//    (goal: <= 1 s, offscreen);
//  - the timeline of a run of 10,000 jobs, painted (goal: <= 200 ms).
// The machines are shared: the processes' CPU time (user + system) is printed beside
// their wall time.
// Usage: bench_history [rounds (default 5)] [folder to keep the logs in between runs]
#include "common/Median.h"
#include "execution/RunHistory.h"
#include "ui/dialogs/RunHistoryFormUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

struct Result {
    double ms = 0;
    double cpuMs = 0; // user + system
    double peakMiB = 0;
    int status = -1;
};

// A whole process with HOME set; its wall time and peak memory, output to /dev/null.
Result runOnce(const QStringList &command, const QString &home) {
    std::vector<QByteArray> store;
    for (const QString &a : command)
        store.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore;
    for (char **e = environ; *e; ++e)
        if (qstrncmp(*e, "HOME=", 5) != 0)
            envStore.emplace_back(*e);
    envStore.push_back("HOME=" + home.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &s : envStore)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Result r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        return r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.peakMiB = usage.ru_maxrss / 1024.0;
    r.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

// A week of every-minute runs of one batch as the runner leaves them: three jobs, one
// failing now and then, the summary; `padding` more lines per log make it longer.
void makeLogs(const QString &folder, int runs, bool records, int padding) {
    QDir().mkpath(folder);
    const QString batch = QStringLiteral("/home/ann/batches/minutely.twk");
    const QDateTime first(QDate(2026, 3, 1), QTime(0, 0, 5));
    const QString months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < runs; ++i) {
        const QDateTime start = first.addSecs(60 * i);
        const QString path = folder + QStringLiteral("minutelyLog_%1%2%3_%4.txt")
                                          .arg(months[start.date().month() - 1])
                                          .arg(start.date().day(), 2, 10, QChar('0'))
                                          .arg(start.date().year())
                                          .arg(start.time().toString("HHmmss"));
        const QString stamp = start.toString("M/d/yy h:mm:ss AP") + QStringLiteral(" UTC: ");
        const bool fails = i % 50 == 0;
        QByteArray log = "Tarnwick log for file " + batch.toUtf8() + "\r\n";
        log += (stamp + "Batch Job Commenced\r\n").toUtf8();
        log += (stamp + "Passing Remark every minute...\r\n").toUtf8();
        log += (stamp + "Copying /srv/in/*.csv to /srv/out/...\r\n").toUtf8();
        for (int p = 0; p < padding; ++p)
            log += (stamp + QStringLiteral("/srv/in/file%1.csv ... copied.\r\n").arg(p)).toUtf8();
        log += (stamp + "Running /usr/local/bin/import-csv...\r\n").toUtf8();
        if (fails)
            log += (stamp + "Run Error!\r\n" + stamp +
                    "No program import-csv was found in the PATH folders\r\n")
                       .toUtf8();
        log += (stamp + "\r\n" + stamp + "Batch completed in 0 hours 0 minutes 2 seconds.\r\n")
                   .toUtf8();
        log += (stamp + "Tarnwick results have been logged to " + path + "\r\n").toUtf8();
        log += (stamp + "Please check the Velloran log files for the results of Velloran jobs.\r\n")
                   .toUtf8();
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(log);
        f.close();
        if (records) {
            TRunInfo info;
            info.batchPath = batch;
            info.start = start;
            info.durationSecs = 2;
            info.failedJobs = fails ? 1 : 0;
            info.result = fails ? RunResult::Failed : RunResult::Succeeded;
            WriteRunRecord(path, info,
                           {{0, 5, "Remark", "every minute", false},
                            {5, 300, "Copy", "/srv/in/*.csv", false},
                            {300, 1900, "Run", "/usr/local/bin/import-csv", fails}});
        }
    }
}

template <typename F> double medianMs(int rounds, F &&f) {
    std::vector<double> v;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        v.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(v);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir tmpDir;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool reuse = !keep.isEmpty() && QFileInfo::exists(keep + "/long");
    auto path = [&](const QString &name) {
        return keep.isEmpty() ? tmpDir.filePath(name) : keep + "/" + name;
    };
    const QString withRecords = path("records");
    const QString logsOnly = path("logs");
    const QString longLogs = path("long");
    auto logFolder = [](const QString &home) { return home + "/Documents/TarnwickData/LogFiles/"; };
    for (const QString &home : {withRecords, logsOnly, longLogs}) {
        QDir().mkpath(home + "/.config");
        QFile dirs(home + "/.config/user-dirs.dirs");
        dirs.open(QIODevice::WriteOnly);
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    }
    qunsetenv("XDG_CONFIG_HOME");
    if (!reuse) {
        std::printf("making 3 x 10,000 logs...\n");
        std::fflush(stdout);
        makeLogs(logFolder(withRecords), 10000, true, 0);
        makeLogs(logFolder(logsOnly), 10000, false, 0);
        makeLogs(logFolder(longLogs), 10000, false, 100);
    }

    const QString catScript = QStringLiteral("find \"$0\" -type f -exec cat {} + > /dev/null");
    std::printf("\n-history over 10,000 logs, whole process (goal <= 1000 ms):\n");
    for (const auto &[name, home] :
         {std::pair{"with records", withRecords}, std::pair{"logs only", logsOnly},
          std::pair{"logs only, 10x longer", longLogs}}) {
        std::vector<double> ours, oursCpu, peer, peerCpu, mem;
        int status = 0;
        for (int i = 0; i < rounds; ++i) {
            const Result r = runOnce({TARNWICK_BINARY, "-history"}, home);
            ours.push_back(r.ms);
            oursCpu.push_back(r.cpuMs);
            mem.push_back(r.peakMiB);
            status |= r.status;
            const Result c = runOnce({"/bin/sh", "-c", catScript, logFolder(home)}, home);
            peer.push_back(c.ms);
            peerCpu.push_back(c.cpuMs);
        }
        std::printf(
            "  %-22s median %7.1f ms (cpu %6.1f ms), peak %5.1f MiB, status %d; cat of every file "
            "%7.1f ms (cpu %6.1f ms); ratio %.2f\n",
            name, median(ours), median(oursCpu), median(mem), status, median(peer), median(peerCpu),
            median(ours) / median(peer));
    }

    std::printf("\nRun History window, 10,000 runs of one batch, read + shown + painted (goal <= "
                "1000 ms):\n");
    for (const auto &[name, home] :
         {std::pair{"with records", withRecords}, std::pair{"logs only", logsOnly}}) {
        const double ms = medianMs(rounds, [&] {
            TRunHistoryForm form;
            form.resize(800, 600);
            form.showRuns(logFolder(home), "/home/ann/batches/minutely.twk");
            form.show();
            QApplication::processEvents();
            form.grab();
        });
        std::printf("  %-22s median %7.1f ms\n", name, ms);
    }

    TRunDetail big;
    big.info.start = QDateTime(QDate(2026, 3, 1), QTime(1, 0));
    for (int i = 0; i < 10000; ++i)
        big.jobs.append({qint64(i) * 700, qint64(i) * 700 + 650, "Run",
                         QString("/bin/job%1").arg(i), i % 97 == 0});
    big.spanMs = 10000 * 700;
    TRunTimeline timeline;
    timeline.resize(1200, 120);
    timeline.setRun(big);
    const double paint = medianMs(rounds, [&] { timeline.grab(); });
    std::printf(
        "\nTimeline of a run of 10,000 jobs, painted at 1200 px (goal <= 200 ms): median %.1f ms\n",
        paint);
    // Reading such a run's record as the window does when the run is selected.
    const QString bigLog = path("big/bigLog_Mar012026_010000.txt");
    QDir().mkpath(path("big"));
    QFile(bigLog).open(QIODevice::WriteOnly);
    TRunInfo info = big.info;
    info.batchPath = "/b.twk";
    info.durationSecs = 7000;
    info.result = RunResult::Succeeded;
    WriteRunRecord(bigLog, info, big.jobs);
    const double read = medianMs(rounds, [&] {
        TRunDetail d;
        ReadRunDetail(bigLog, &d);
        timeline.setRun(d);
        timeline.grab();
    });
    std::printf("Same, read from its record and painted: median %.1f ms\n", read);
    return 0;
}

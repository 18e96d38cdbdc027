// What the scheduler costs.
// The service holds 1,000 tasks (none due in the window) and is left alone for 60 s:
//  1. CPU time it uses in that window (goal: <= 10 ms);
//  2. its resident memory (goal: < 20 MiB).
// The same figures of an idle "sleep" in the same window show the floor any process has.
//  3. "tarnwick -list-tasks" of the same tasks, whole process, wall time (goal: <= 100 ms),
//     against "cat" of every task file as the peer that reads the same bytes.
// Usage: bench_scheduler [seconds (default 60)] [tasks (default 1000)] [rounds (default 1)]

#include "common/Median.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// CPU time of a process in milliseconds: /proc/<pid>/schedstat counts nanoseconds
// (its threads summed under task/); /proc/<pid>/stat only clock ticks of 10 ms.
double cpuMsOf(qint64 pid) {
    double total = 0;
    bool any = false;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly)) {
            total += f.readAll().split(' ').value(0).toDouble() / 1e6;
            any = true;
        }
    }
    if (any)
        return total;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double rssMiBOf(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void writeTasks(const QString &folder, int count) {
    QDir().mkpath(folder);
    // Start times two hours away: nothing falls due while we measure.
    const QDateTime start = QDateTime::currentDateTime().addSecs(2 * 3600).addDays(-1);
    const char *kinds[] = {"daily", "weekly", "monthly"};
    for (int i = 0; i < count; ++i) {
        QFile f(QStringLiteral("%1/bench-%2.task").arg(folder).arg(i));
        f.open(QIODevice::WriteOnly);
        const QString kind = QString::fromLatin1(kinds[i % 3]);
        f.write(
            QStringLiteral(
                "[Task]\r\nName=\"Tarnwick#bench %1#x\"\r\nProgram=\"/nonexistent/bench "
                "%1.twk\"\r\n"
                "[Trigger0]\r\nType=%2\r\nStart=%3\r\nDaysOfWeek=$7F\r\nDaysOfMonth=$7FFFFFFF\r\n"
                "Months=$0FFF\r\nRepetitionMinutes=%4\r\n")
                .arg(i)
                .arg(kind)
                .arg(start.toString(QStringLiteral("yyyy-MM-ddTHH:mm")))
                .arg(i % 4 == 0 ? 240 : 0)
                .toUtf8());
    }
}

// Wall time of one whole run of a program, its output thrown away.
double wallMs(const QString &program, const QStringList &args, const QProcessEnvironment &env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures {
    double cpuMs = -1;
    double rssMiB = -1;
};

Figures measure(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                int seconds) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    Figures f;
    if (!p.waitForStarted(10000))
        return f;
    const qint64 pid = p.processId();
    QThread::sleep(3); // start-up and the first reading of the folder are not idling
    const double before = cpuMsOf(pid);
    QThread::sleep(unsigned(seconds));
    const double after = cpuMsOf(pid);
    f.rssMiB = rssMiBOf(pid);
    if (before >= 0 && after >= 0 && p.state() == QProcess::Running)
        f.cpuMs = after - before;
    p.kill(); // by its own pid
    p.waitForFinished(5000);
    return f;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int tasks = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;

    QTemporaryDir top;
    const QString home = top.filePath(QStringLiteral("home"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), top.filePath(QStringLiteral("run")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QDir().mkpath(top.filePath(QStringLiteral("run")));
    writeTasks(home + QStringLiteral("/.local/share/tarnwick/tasks"), tasks);

    // The listing first: it must also not disturb the idle figures.
    std::vector<double> list, peerList;
    QStringList taskFiles;
    const QString folder = home + QStringLiteral("/.local/share/tarnwick/tasks");
    for (const QString &n : QDir(folder).entryList({QStringLiteral("*.task")}, QDir::Files))
        taskFiles << folder + QLatin1Char('/') + n;
    for (int i = 0; i < 11; ++i) {
        list.push_back(wallMs(QStringLiteral(TARNWICK_BIN), {QStringLiteral("-list-tasks")}, env));
        peerList.push_back(wallMs(QStringLiteral("/bin/cat"), taskFiles, env));
    }
    std::printf("-list-tasks of %d tasks, 11 runs:\n", tasks);
    std::printf("  wall  median %.1f ms   goal <= 100 ms   (%.2f of goal)   cat of the files: %.1f "
                "ms (ratio %.1fx)\n",
                median(list), median(list) / 100.0, median(peerList),
                median(list) / median(peerList));

    std::vector<double> cpu, rss, peerCpu, peerRss;
    for (int r = 0; r < rounds; ++r) {
        const Figures service = measure(QStringLiteral(TARNWICK_BIN),
                                        {QStringLiteral("-scheduler-service")}, env, seconds);
        const Figures peer =
            measure(QStringLiteral("/bin/sleep"), {QString::number(seconds + 10)}, env, seconds);
        if (service.cpuMs < 0) {
            std::fprintf(stderr, "the service did not keep running\n");
            return 1;
        }
        cpu.push_back(service.cpuMs);
        rss.push_back(service.rssMiB);
        peerCpu.push_back(peer.cpuMs);
        peerRss.push_back(peer.rssMiB);
    }
    std::printf("scheduler service idle for %d s with %d tasks, %d round(s):\n", seconds, tasks,
                rounds);
    std::printf("  CPU   median %.3f ms   goal <= 10 ms   (%.3f of goal)   idle sleep: %.3f ms\n",
                median(cpu), median(cpu) / 10.0, median(peerCpu));
    std::printf("  RSS   median %.1f MiB   goal < 20 MiB   (%.2f of goal)   idle sleep: %.1f MiB "
                "(ratio %.1fx)\n",
                median(rss), median(rss) / 20.0, median(peerRss), median(rss) / median(peerRss));
    return 0;
}

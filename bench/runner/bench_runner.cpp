// Whole `tarnwick -execute` processes against the program a user would otherwise use,
// measured in the same run, medians of several rounds:
//  - a copy of a 10,000-file tree (Copy src/* to a new folder) against `cp -r`
//    (goal: <= 1.2x without a display);
//  - 100 waited /bin/true jobs against a shell script that runs /bin/true 100 times and
//    appends a line to a log with printf after each (goal: <= 1.2x without a display);
//  - those two with the progress window shown against the same batch without a display
//    (goal: <= 1.15x once the fixed 300 ms closing pause is taken off);
//  - Cancel (the progress window closed) during a copy of three 300 MiB files: time
//    from the close request to the end of the process (goal: <= 500 ms);
//  - a batch of one remark against a bare QGuiApplication that starts and quits
//    (goal: <= 1.5x, without a display);
//  - 100,000 remarks against the same batch at 10,000, each less the one-remark run's
//    start-up (goal: ratio 10 +- 2, peak memory under 48 MiB, without a display).
// "Without a display" is the offscreen platform; "with the window" needs DISPLAY (an X
// server such as Xvfb) and is skipped without one.
// Usage: bench_runner [rounds (default 5)]
#include "common/Median.h"

#include "platform/X11Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

void write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

struct Result {
    double ms = 0;
    double cpuMs = 0; // user + system time of the process and the children it waited for
    double peakMiB = 0;
    int status = -1;
};

// Runs a program to its end with the given environment; wall time and peak memory.
Result runOnce(const QString &program, const QStringList &args, const QStringList &env) {
    std::vector<QByteArray> store;
    std::vector<char *> argv, envp;
    store.push_back(QFile::encodeName(program));
    for (const QString &a : args)
        store.push_back(a.toLocal8Bit());
    const size_t nargs = store.size();
    for (const QString &e : env)
        store.push_back(e.toLocal8Bit());
    for (size_t i = 0; i < store.size(); ++i)
        (i < nargs ? argv : envp).push_back(store[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    Result r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return r;
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    r.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.peakMiB = u.ru_maxrss / 1024.0;
    r.cpuMs = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
              (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

QByteArray job(const QByteArray &line1, const QByteArray &param, const QByteArray &wait) {
    return line1 + "\r\n\r\n" + param + "\r\n0\r\n\r\n\r\n" + wait + "\r\nNormal\r\n";
}

QByteArray remarks(int n) {
    QByteArray b = "Tarnwick 3.0\r\n";
    for (int i = 0; i < n; ++i)
        b += job("Remark", "remark " + QByteArray::number(i), "");
    return b;
}

struct Figures {
    double tw = 0, peer = 0, twPeak = 0, twCpu = 0, peerCpu = 0;
};

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--bare-gui") == 0) {
        QGuiApplication app(argc, argv);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    QDir().mkpath(home + "/Documents");
    write(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    const QString companion = dir.filePath("companion/");
    write(companion + "Velloran.exe", "#!/bin/sh\n");
    QFile::setPermissions(companion + "Velloran.exe", QFile::ReadOwner | QFile::ExeOwner);
    write(dir.filePath("registry/v.reg"),
          ("Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Velloran\\Globals]\r\n"
           "\"previousToolVersion\"=\"2.60.71\"\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
           "{7A1D3E52-0C9B-4F6E-B2A8-5D4E61C3F907}]\r\n\"InstallLocation\"=\"" +
           companion.toUtf8() + "\"\r\n"));
    const QString logDir = home + "/Documents/TarnwickData/LogFiles/";

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    const QString display = base.value("DISPLAY");
    base.remove("DISPLAY");
    base.remove("WAYLAND_DISPLAY");
    base.remove("QT_QPA_PLATFORM");
    base.insert("HOME", home);
    base.insert("XDG_CONFIG_HOME", home + "/.config");
    base.insert("XDG_RUNTIME_DIR", dir.path());
    base.insert("TARNWICK_REGISTRY_DIR", dir.filePath("registry"));
    QProcessEnvironment headless = base;
    headless.insert("QT_QPA_PLATFORM", "offscreen");
    QProcessEnvironment windowed = base;
    windowed.insert("DISPLAY", display);
    windowed.insert("QT_QPA_PLATFORM", "xcb");

    // The tree: 100 folders of 100 small files.
    const QString src = dir.filePath("src");
    for (int d = 0; d < 100; ++d)
        for (int f = 0; f < 100; ++f)
            write(QString("%1/d%2/f%3.txt").arg(src).arg(d).arg(f), QByteArray(200, 'x'));
    const QString dst = dir.filePath("dst");
    const QString copyBatch = dir.filePath("copy.twk");
    write(copyBatch,
          "Tarnwick 3.0\r\n" + job("Copy " + src.toUtf8() + "/*", dst.toUtf8() + "/", ""));

    const QString trueBatch = dir.filePath("hundred.twk");
    QByteArray t = "Tarnwick 3.0\r\n";
    for (int i = 0; i < 100; ++i)
        t += job("/bin/true", "", "X");
    write(trueBatch, t);
    const QString script = dir.filePath("hundred.sh");
    write(script, "#!/bin/sh\nlog=\"$1\"\n: > \"$log\"\ni=0\nwhile [ $i -lt 100 ]; do\n"
                  "  /bin/true\n  printf '%s: Running /bin/true...\\n' \"$i\" >> \"$log\"\n"
                  "  i=$((i+1))\ndone\n");
    const QString one = dir.filePath("one.twk");
    write(one, remarks(1));
    const QString small = dir.filePath("r10k.twk");
    write(small, remarks(10000));
    const QString large = dir.filePath("r100k.twk");
    write(large, remarks(100000));

    const QString tw = TARNWICK_BINARY;
    auto clean = [&] {
        QDir(dst).removeRecursively();
        QDir(logDir).removeRecursively();
    };
    bool failed = false;
    auto measure = [&](const QProcessEnvironment &env, const QStringList &twArgs,
                       const QString &peer, const QStringList &peerArgs, int n,
                       const QProcessEnvironment *peerEnv = nullptr) {
        std::vector<double> a, b, peak, ac, bc;
        for (int i = 0; i < n; ++i) {
            clean();
            const Result r = runOnce(tw, twArgs, env.toStringList());
            if (r.status != 0) {
                std::fprintf(stderr, "tarnwick %s ended with status %d\n",
                             qPrintable(twArgs.join(' ')), r.status);
                failed = true;
            }
            a.push_back(r.ms);
            ac.push_back(r.cpuMs);
            peak.push_back(r.peakMiB);
            clean();
            const Result p = runOnce(peer, peerArgs, (peerEnv ? *peerEnv : env).toStringList());
            b.push_back(p.ms);
            bc.push_back(p.cpuMs);
        }
        return Figures{median(a), median(b), median(peak), median(ac), median(bc)};
    };

    auto report = [](const char *what, const Figures &f, const char *peer, double goal) {
        const double ratio = f.tw / f.peer;
        std::printf("  %-34s %9.1f ms; %-22s %9.1f ms; ratio %5.2f (goal <= %.1f)%s\n", what, f.tw,
                    peer, f.peer, ratio, goal, ratio <= goal ? "" : "  MISSED");
        // On a busy machine the wall time is mostly waiting for a processor; the CPU
        // time shows what each side really spent.
        std::printf("  %-34s %9.1f ms CPU; %-18s %9.1f ms CPU; ratio %5.2f\n", "", f.twCpu, peer,
                    f.peerCpu, f.peerCpu > 0 ? f.twCpu / f.peerCpu : 0.0);
        return ratio <= goal;
    };

    bool ok = true;
    std::printf("whole tarnwick -execute runs against their peers, medians of %d rounds\n", rounds);
    std::printf("without a display (offscreen platform):\n");
    ok &= report("copy of a 10,000-file tree:",
                 measure(headless, {"-execute", copyBatch}, "/bin/cp", {"-r", src, dst}, rounds),
                 "cp -r:", 1.2);
    ok &= report("100 waited /bin/true jobs:",
                 measure(headless, {"-execute", trueBatch}, "/bin/sh",
                         {script, dir.filePath("s.log")}, rounds),
                 "shell script:", 1.2);
    const Figures fOne = measure(headless, {"-execute", one},
                                 QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath(),
                                 {"--bare-gui"}, rounds);
    ok &= report("a batch of one remark:", fOne, "bare QGuiApplication:", 1.5);
    const Figures f10 = measure(headless, {"-execute", small}, "/bin/true", {}, rounds);
    const Figures f100 =
        measure(headless, {"-execute", large}, "/bin/true", {}, std::max(1, rounds / 2));
    // Linear: ten times the remarks take ten times as long once the start-up, the same
    // for both, is taken off.
    const double scale = (f100.tw - fOne.tw) / (f10.tw - fOne.tw);
    std::printf(
        "  100,000 remarks: %.1f ms, peak %.1f MiB; 10,000 remarks: %.1f ms, peak %.1f MiB; "
        "ratio %.2f less the start-up (goal 10 +- 2), peak goal < 48 MiB%s\n",
        f100.tw, f100.twPeak, f10.tw, f10.twPeak, scale,
        (scale >= 8 && scale <= 12 && f100.twPeak < 48) ? "" : "  MISSED");
    ok &= scale >= 8 && scale <= 12 && f100.twPeak < 48;

    if (display.isEmpty()) {
        std::printf("with the window: skipped, DISPLAY is not set\n");
    } else {
        std::printf(
            "with the window shown (DISPLAY %s), against the same batch without a display:\n",
            qPrintable(display));
        // A run that ends well closes its window after a fixed pause of 300 ms.
        auto reportWindowed = [](const char *what, const Figures &f) {
            const double ratio = (f.tw - 300.0) / f.peer;
            std::printf("  %-34s %9.1f ms; %-22s %9.1f ms; ratio %5.2f less the 300 ms pause "
                        "(goal <= 1.15), %5.2f in all%s\n",
                        what, f.tw, "no display:", f.peer, ratio, f.tw / f.peer,
                        ratio <= 1.15 ? "" : "  MISSED");
            std::printf("  %-34s %9.1f ms CPU; %-18s %9.1f ms CPU\n", "", f.twCpu,
                        "no display:", f.peerCpu);
            return ratio <= 1.15;
        };
        ok &= reportWindowed("copy of a 10,000-file tree:",
                             measure(windowed, {"-execute", copyBatch}, tw, {"-execute", copyBatch},
                                     rounds, &headless));
        ok &= reportWindowed("100 waited /bin/true jobs:",
                             measure(windowed, {"-execute", trueBatch}, tw, {"-execute", trueBatch},
                                     rounds, &headless));

        // Cancel: three 300 MiB files (holes in the source, all of it written to the
        // target); the window is closed as soon as the first target appears.
        const QString big = dir.filePath("big");
        QDir().mkpath(big);
        for (int i = 0; i < 3; ++i) {
            QFile f(QString("%1/f%2.bin").arg(big).arg(i));
            f.open(QIODevice::WriteOnly);
            f.resize(qint64(300) << 20);
        }
        const QString bigBatch = dir.filePath("big.twk");
        write(bigBatch,
              "Tarnwick 3.0\r\n" + job("Copy " + big.toUtf8() + "/*", dst.toUtf8() + "/", ""));
        std::vector<double> stops;
        for (int i = 0; i < rounds; ++i) {
            clean();
            QProcess p;
            p.setProcessEnvironment(windowed);
            p.start(tw, {"-execute", bigBatch});
            p.waitForStarted();
            const quint32 pid = quint32(p.processId());
            const auto began = std::chrono::steady_clock::now();
            while (QDir(dst).entryList(QDir::Files | QDir::Hidden).isEmpty() &&
                   p.state() == QProcess::Running &&
                   std::chrono::steady_clock::now() - began < std::chrono::seconds(20))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            quint32 window = 0;
            QVector<X11WindowInfo> windows;
            QString error;
            X11TopLevelWindows(&windows, &error);
            for (const X11WindowInfo &w : windows)
                if (w.pid == pid && w.visible)
                    window = w.window;
            if (!window || p.state() != QProcess::Running) {
                std::fprintf(stderr, "cancel: no progress window, or the copy ended first\n");
                failed = true;
                p.kill();
                p.waitForFinished();
                continue;
            }
            const auto asked = std::chrono::steady_clock::now();
            X11CloseWindow(window);
            p.waitForFinished(30000);
            stops.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                    .count());
            if (p.exitCode() != 1) {
                std::fprintf(stderr, "cancel: status %d, not 1\n", p.exitCode());
                failed = true;
            }
        }
        const double stop = median(stops);
        std::printf(
            "  Cancel during a copy of 3 x 300 MiB: process ended %.1f ms after the close request "
            "(goal <= 500 ms)%s\n",
            stop, stop <= 500 ? "" : "  MISSED");
        ok &= stop <= 500;
        QDir(big).removeRecursively();
    }
    if (failed)
        std::printf("some runs did not succeed (see standard error)\n");
    return ok && !failed ? 0 : 1;
}

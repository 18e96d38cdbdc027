// How long the event loop waits while a long copy runs: the real runner with the
// progress window shown and its messages on copies three 300 MiB files while a
// repeating 10 ms timer notes the gap between its firings (the time between two
// passes of the event loop, as a user clicking Cancel or a screen reader would meet
// it). Goal: no gap over 100 ms. Run under Xvfb to see the window painted; without a
// display it runs on the offscreen platform.
// Usage: bench_latency [folder (default: the system's temporary folder)]
#include "common/Median.h"
#include "execution/Runner.h"
#include "execution/WorkObjects.h"
#include "model/Batch.h"
#include "model/Globals.h"
#include "ui/dialogs/ProgressFormUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(base + QStringLiteral("/tw-bench-latency-XXXXXX"));
    if (!work.isValid() || !data_GetMem())
        return 1;
    LogDir = work.filePath(QStringLiteral("logs/"));
    QDir().mkpath(LogDir);
    const QString src = work.filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    for (int i = 0; i < 3; ++i) {
        QFile f(QStringLiteral("%1/f%2.bin").arg(src).arg(i));
        // Holes: nothing to read from disk, all 300 MiB to write on the other side.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(300) << 20))
            return 1;
    }
    InstallProgressForm();

    TBatch batch;
    TBatchJob job;
    job.Command = TJobCommand::Copy;
    job.FileName = src + QStringLiteral("/*");
    job.Parameter = work.filePath(QStringLiteral("dst")) + QLatin1Char('/');
    batch.appendJob(job);
    RunOptions options;
    options.showProgress = true;
    options.showMess = true;

    std::vector<double> gaps;
    QElapsedTimer clock;
    qint64 last = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            gaps.push_back(double(now - last) / 1e6);
        last = now;
    });
    RunOutcome outcome;
    double runMs = 0;
    QTimer::singleShot(0, [&] {
        clock.start();
        tick.start(10);
        outcome = Execute(batch, QString(), options);
        runMs = double(clock.nsecsElapsed()) / 1e6;
        tick.stop();
        app.quit();
    });
    app.exec();
    data_FreeMem();
    if (!outcome.allSucceeded || gaps.empty()) {
        std::fprintf(stderr, "the copy did not succeed\n");
        return 1;
    }
    const double worst = *std::max_element(gaps.begin(), gaps.end());
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[size_t(double(sorted.size() - 1) * 0.99)];
    std::printf("event loop during a copy of 3 x 300 MiB (%s, %.0f ms, %zu timer firings):\n",
                qPrintable(QGuiApplication::platformName()), runMs, gaps.size());
    std::printf("  gap between passes: median %.1f ms, 99th percentile %.1f ms, largest %.1f ms "
                "(goal: none over 100 ms)%s\n",
                median(gaps), p99, worst, worst <= 100 ? "" : "  MISSED");
    return worst <= 100 ? 0 : 1;
}

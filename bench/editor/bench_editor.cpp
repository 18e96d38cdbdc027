// The editor with a 10,000-job batch, on the offscreen platform:
//  1. from the start of a process to the main window's first paint: the settings read
//     (ShowSplash=0), the window made, the batch loaded as "-edit" loads it, shown and
//     painted. Goal: under 300 ms.
//  2. select all rows, then set the delay of every row through the delay field, until
//     the list has painted again. Goal: under 200 ms.
// Each round is a fresh process (this program started again with --child), because
// start-up cost is what the first figure is about. The tarnwick binary itself refuses
// the editor without a display, so the child runs the editor's start-up steps directly.
#include "common/Median.h"
#include "execution/WorkObjects.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "settings/Config.h"
#include "settings/RegistryUnit.h"
#include "ui/MainFormUnit.h"
#include "ui/PanelWidgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int JobCount = 10000;

// Tells the parent when the job list has painted.
class PaintWatch : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

int child(int argc, char **argv, const QString &settingsDir, const QString &batchPath) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SettingsDir = settingsDir;
    Reg_init();
    if (!data_GetMem())
        return 1;
    Reg_LoadConfig();
    TTarnwickF w;
    w.ShowOptionChecks();
    w.batch()->setFileName(batchPath);
    LoadBatchFile(*w.batch());
    w.mu_AddFile(batchPath);
    w.UpdateFormCaption();
    w.UpdateCommandStates();
    w.SelectJobs({});
    PaintWatch watch;
    w.l1->viewport()->installEventFilter(&watch);
    w.show();
    StartingUp = false;
    while (watch.paints == 0)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
    if (w.batch()->count() != JobCount)
        return 1;

    QElapsedTimer t;
    t.start();
    const int before = watch.paints;
    w.l1->selectAll();
    w.spin_delay->stepBy(3); // the user steps the delay up to 1500
    while (watch.paints == before)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = t.nsecsElapsed() / 1e6;
    for (int row = 0; row < w.batch()->count(); ++row)
        if (w.batch()->job(row).Delay != QLatin1String("1500"))
            return 1;
    std::printf("select %.3f\n", ms);
    std::fflush(stdout);
    std::_Exit(0); // the modified batch would ask to be saved; nothing else to close
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString settings = dir.path() + "/settings/";
    QDir().mkpath(settings);
    {
        QFile ini(settings + "Tarnwick.ini");
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[Options]\r\nShowSplash=0\r\nFirstRun=0\r\n");
    }
    // A batch of every kind of job, as a real long batch mixes them.
    TBatch batch;
    QVector<TBatchJob> jobs;
    for (int i = 0; i < JobCount; ++i) {
        TBatchJob j;
        j.Command = TJobCommand(i % JobCommandCount);
        j.FileName = j.Command == TJobCommand::RunVelloran ? QStringLiteral("Velloran")
                                                           : QString("/data/in/file%1.csv").arg(i);
        j.WorkingDir = QStringLiteral("/data/work");
        j.Parameter = QString("--step %1 --target /data/out/%1").arg(i);
        j.Priority = QStringLiteral("Normal");
        j.Delay = QString::number(i % 7 * 250);
        j.Wait = i % 2 ? QStringLiteral("X") : QString();
        jobs << j;
    }
    batch.setJobs(jobs);
    const QString batchPath = dir.path() + "/long.twk";
    batch.setFileName(batchPath);
    if (!SaveBatchFile(batch))
        return 1;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARNWICK_REGISTRY_DIR", dir.filePath("no-registry"));
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath(".config"));
    env.insert("XDG_DATA_HOME", dir.filePath(".local/share"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString runtime = dir.filePath("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);

    const int rounds = 9;
    std::vector<double> starts, selects;
    for (int i = 0; i < rounds; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), {"--child", settings, batchPath});
        double painted = -1;
        QByteArray pending;
        while (painted < 0 && p.waitForReadyRead(30000)) {
            pending += p.readAll();
            if (pending.contains("painted\n"))
                painted = t.nsecsElapsed() / 1e6;
        }
        if (!p.waitForFinished(60000) || p.exitCode() != 0 || painted < 0) {
            std::fprintf(stderr, "bench_editor: round %d failed\n", i + 1);
            p.kill();
            return 1;
        }
        pending += p.readAll();
        const int at = pending.indexOf("select ");
        selects.push_back(pending.mid(at + 7).trimmed().toDouble());
        starts.push_back(painted);
    }
    const double start = median(starts), select = median(selects);
    std::printf("editor, %d jobs, %d rounds (offscreen)\n", JobCount, rounds);
    std::printf("  -edit to first paint:      median %8.1f ms   goal 300 ms   ratio %.2f\n", start,
                start / 300);
    std::printf("  select all + set delay:    median %8.1f ms   goal 200 ms   ratio %.2f\n", select,
                select / 200);
    return start < 300 && select < 200 ? 0 : 2;
}

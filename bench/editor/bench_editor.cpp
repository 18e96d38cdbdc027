// The editor with a 10,000-job batch:
//  1. start-up, whole process: from starting "tarnwick -edit long.twk" (splash off) to its
//     titled main window mapped on the X server and drawn, against a lean Qt program that reads the
//     same file into a QTableView and shows it (bench_editor_peer), measured the same way
//     in the same run, rounds alternating. Goal: at most 1.5 times the peer.
//  2. select all rows, then set the delay of every row through the delay field, until
//     the list has painted again (offscreen, in a child process). Goal: under 200 ms.
// Needs an X server without a window manager: run it as `xvfb-run -a bench_editor`.
#include "common/Median.h"
#include "execution/WorkObjects.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "settings/Config.h"
#include "settings/RegistryUnit.h"
#include "ui/mainwindow/MainFormUnit.h"
#include "ui/widgets/PanelWidgets.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>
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

// Waits until the window shows something: a new window shows the server's black until
// its program draws into it, and both programs draw a light table. The time since
// `clock` started, in ms, or -1 after the timeout.
double waitForPaint(xcb_connection_t *c, xcb_window_t w, const QElapsedTimer &clock,
                    int timeoutMs) {
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g)
        return -1;
    const uint16_t width = g->width, y = uint16_t(g->height * 2 / 3);
    std::free(g);
    while (clock.elapsed() < timeoutMs) {
        xcb_get_image_reply_t *img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, int16_t(y), width, 1, ~0u),
            nullptr);
        bool drawn = false;
        if (img) {
            const uint8_t *bytes = xcb_get_image_data(img);
            const int n = xcb_get_image_data_length(img);
            for (int i = 0; i < n && !drawn; i += 4)
                drawn = (bytes[i] | bytes[i + 1] | bytes[i + 2]) != 0;
            std::free(img);
        }
        if (drawn)
            return clock.nsecsElapsed() / 1e6;
        usleep(1000);
    }
    return -1;
}

// Waits for a top-level window titled `title` to be mapped and drawn; the time since
// `clock` started, in ms, or -1 after the timeout.
double waitForMappedWindow(xcb_connection_t *c, xcb_atom_t netName, xcb_atom_t utf8,
                           const QByteArray &title, const QElapsedTimer &clock, int timeoutMs) {
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (clock.elapsed() < timeoutMs) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t w =
                mapped ? reinterpret_cast<xcb_map_notify_event_t *>(e)->window : 0;
            std::free(e);
            if (!mapped)
                continue;
            for (xcb_atom_t name : {netName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
                xcb_get_property_reply_t *r = xcb_get_property_reply(
                    c,
                    xcb_get_property(c, 0, w, name,
                                     name == netName ? utf8 : xcb_atom_t(XCB_ATOM_STRING), 0, 1024),
                    nullptr);
                const QByteArray got =
                    r ? QByteArray(static_cast<const char *>(xcb_get_property_value(r)),
                                   xcb_get_property_value_length(r))
                      : QByteArray();
                std::free(r);
                if (got == title)
                    return waitForPaint(c, w, clock, timeoutMs);
            }
        }
        if (xcb_connection_has_error(c))
            return -1;
        poll(&pfd, 1, 5);
    }
    return -1;
}

// Processor time (user and system) the process has used so far, in ms: on a busy
// machine a steadier figure than the time on the clock.
double cpuMs(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return -1;
    return (f.at(11).toLongLong() + f.at(12).toLongLong()) * 1000.0 / sysconf(_SC_CLK_TCK);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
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

    // The editor started for real finds its companion through a registry folder and reads
    // its settings from the documents folder of the home given here.
    const QString registry = dir.filePath("registry");
    QDir().mkpath(registry);
    {
        QFile reg(registry + "/velloran.reg");
        if (!reg.open(QIODevice::WriteOnly))
            return 1;
        reg.write(
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Velloran\\Globals]\r\n"
            "\"previousToolVersion\"=\"2.60.71\"\r\n");
        const QString data = dir.filePath("Documents/TarnwickData/");
        QDir().mkpath(data);
        if (!QFile::copy(settings + "Tarnwick.ini", data + "Tarnwick.ini"))
            return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARNWICK_REGISTRY_DIR", registry);
    env.remove("ALLUSERSPROFILE");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath(".config"));
    env.insert("XDG_DATA_HOME", dir.filePath(".local/share"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString runtime = dir.filePath("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);

    const int rounds = 9;

    // Start-up on the X server: the editor and its peer, turn about.
    const QByteArray display = qgetenv("DISPLAY");
    xcb_connection_t *x = display.isEmpty() ? nullptr : xcb_connect(nullptr, nullptr);
    if (!x || xcb_connection_has_error(x)) {
        std::fputs("bench_editor: needs an X server without a window manager; run it as "
                   "`xvfb-run -a bench_editor`\n",
                   stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netName = atom(x, "_NET_WM_NAME"), utf8 = atom(x, "UTF8_STRING");
    xcb_flush(x);
    QProcessEnvironment xenv = env;
    xenv.remove("QT_QPA_PLATFORM");
    xenv.insert("QT_QPA_PLATFORM", "xcb");
    xenv.insert("DISPLAY", QString::fromLocal8Bit(display));
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString tarnwick = QDir(binDir).absoluteFilePath("../../app/tarnwick");
    const QString peer = QDir(binDir).absoluteFilePath("bench_editor_peer");
    const QString editorTitle = "Velloran Tarnwick - " + QFileInfo(batchPath).absoluteFilePath();
    const QString peerTitle = "Peer - " + QFileInfo(batchPath).fileName();
    std::vector<double> editorStarts, peerStarts, editorCpu, peerCpu;
    for (int i = 0; i < rounds; ++i) {
        for (int which = 0; which < 2; ++which) {
            const bool editor = (i + which) % 2 == 0;
            QProcess p;
            p.setProcessEnvironment(xenv);
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            // Events of the previous round's windows are not this round's.
            while (xcb_generic_event_t *e = xcb_poll_for_event(x))
                std::free(e);
            QElapsedTimer t;
            t.start();
            if (editor)
                p.start(tarnwick, {"-edit", batchPath});
            else
                p.start(peer, {batchPath});
            const double shown = waitForMappedWindow(
                x, netName, utf8, (editor ? editorTitle : peerTitle).toUtf8(), t, 30000);
            (editor ? editorCpu : peerCpu).push_back(cpuMs(p.processId()));
            p.kill();
            p.waitForFinished(10000);
            if (shown < 0) {
                std::fprintf(stderr, "bench_editor: round %d: no window of %s\n", i + 1,
                             editor ? "the editor" : "the peer");
                return 1;
            }
            (editor ? editorStarts : peerStarts).push_back(shown);
        }
    }
    xcb_disconnect(x);

    // Select all and set the delay, in the offscreen child.
    std::vector<double> selects;
    for (int i = 0; i < rounds; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {"--child", settings, batchPath});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "bench_editor: round %d failed\n", i + 1);
            p.kill();
            return 1;
        }
        const QByteArray out = p.readAll();
        const int at = out.indexOf("select ");
        if (at < 0)
            return 1;
        selects.push_back(out.mid(at + 7).trimmed().toDouble());
    }
    const double start = median(editorStarts), peerStart = median(peerStarts),
                 select = median(selects);
    const double ratio = peerStart > 0 ? start / peerStart : 0;
    std::printf("editor, %d jobs, %d rounds\n", JobCount, rounds);
    std::printf(
        "  start to titled window (X):  median %8.1f ms   peer %8.1f ms   ratio %.2f   goal 1.50\n",
        start, peerStart, ratio);
    std::printf("  processor time to the same:  median %8.1f ms   peer %8.1f ms   ratio %.2f\n",
                median(editorCpu), median(peerCpu),
                median(peerCpu) > 0 ? median(editorCpu) / median(peerCpu) : 0);
    std::printf("  select all + set delay:      median %8.1f ms   goal 200 ms   ratio %.2f\n",
                select, select / 200);
    return ratio <= 1.5 && select < 200 ? 0 : 2;
}

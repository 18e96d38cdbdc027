#include "app/Startup.h"
#include "platform/Process.h"
#include "scheduling/SchedulerService.h"

#include <QApplication>
#include <QTextStream>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform reports every window request it cannot honour; for a
// run without a display those lines are noise around the program's own messages.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_previousHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv) {
    // The scheduler's modes run no companion and show no window: they continue in the
    // QtCore-only program beside this one (same pid), so an idle service stays small;
    // in this process, without any GUI platform, when that program is missing.
    if (argc > 1 && IsSchedulerMode({QString::fromLocal8Bit(argv[1])})) {
        ExecSiblingProgram("tarnwick-scheduler", argv);
        QCoreApplication app(argc, argv);
        if (app.arguments().value(1) == QLatin1String("-list-tasks")) {
            QTextStream out(stdout);
            return ListTasks(out);
        }
        return RunSchedulerService(app);
    }
    ChooseQtPlatform();
    g_previousHandler = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    return RunTarnwick(app, app.arguments().mid(1));
}

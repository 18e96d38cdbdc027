#include "app/Startup.h"

#include <QApplication>
#include <QStringList>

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
    // Help, version and wrong options are answered before anything needs a
    // display, the settings or the companion.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const int optionStatus = HandleProgramOption(args);
    if (optionStatus >= 0)
        return optionStatus;

    ChooseQtPlatform();
    g_previousHandler = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    return RunTarnwick(app, app.arguments().mid(1));
}

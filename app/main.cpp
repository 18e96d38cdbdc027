#include "app/HistoryCommand.h"
#include "app/Startup.h"
#include "platform/Process.h"
#include "scheduling/SchedulerService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Standard error carries the program's own messages only: a run from cron, ssh or
// env -i would otherwise always print the toolkit's remarks about its surroundings
// (a missing XDG_RUNTIME_DIR, window requests the offscreen platform cannot honour),
// and real failures would drown in them. TARNWICK_TOOLKIT_MESSAGES=1 lets them through
// for diagnosis.
void quietToolkit(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    static const bool passAll = qEnvironmentVariableIntValue("TARNWICK_TOOLKIT_MESSAGES") != 0;
    if (!passAll && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    g_previousHandler(type, context, message);
}

using EditorMain = int (*)(int *, char **);

// The editor module: beside the program in the build tree, in the library folder
// when installed (its place relative to the program, so that a moved or staged
// install still finds its own).
EditorMain loadEditorModule(QString *why) {
    const QString self = OwnProgramFolder();
    const QStringList places = {
        self + QStringLiteral("/" TW_EDITOR_MODULE),
        self + QStringLiteral("/" TW_EDITOR_MODULE_FROM_BINDIR "/" TW_EDITOR_MODULE)};
    for (const QString &path : places) {
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: its objects live until the program ends.
        auto *module = new QLibrary(path);
        if (auto entry = reinterpret_cast<EditorMain>(module->resolve("TarnwickEditorMain")))
            return entry;
        *why = module->errorString();
        return nullptr;
    }
    *why = places.join(QStringLiteral(" and ")) + QStringLiteral(": no such file");
    return nullptr;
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

    // The scheduler's modes run no companion and show no window: they continue in the
    // QtCore-only program beside this one (same pid), so an idle service stays small;
    // in this process, without any GUI platform, when that program is missing.
    if (argc > 1 && IsSchedulerMode({QString::fromLocal8Bit(argv[1])})) {
        ExecSiblingProgram("tarnwick-scheduler", argv);
        QCoreApplication app(argc, argv);
        if (IsListTasksSwitch(app.arguments().value(1))) {
            QTextStream out(stdout);
            return ListTasks(out);
        }
        return RunSchedulerService(app);
    }
    // The run history reads the log folder only: no display, settings or companion.
    if (IsHistoryRequest(args)) {
        QCoreApplication app(argc, argv);
        return RunHistoryCommand(args);
    }
    ChooseQtPlatform();
    g_previousHandler = qInstallMessageHandler(quietToolkit);
    // A run nobody can see needs no widgets: it starts in a fraction of the time and
    // memory the GUI platform and its fonts would take.
    if (RunsWithoutWidgets(args)) {
        QCoreApplication app(argc, argv);
        return RunTarnwick(app, app.arguments().mid(1));
    }
    QString why;
    if (const EditorMain editor = loadEditorModule(&why))
        return editor(&argc, argv);
    // Without its windows the program can still run a batch, as it would without a
    // display; the editor itself cannot start.
    const bool executeMode = ParseCommandLine(args).executeMode;
    std::fprintf(stderr, "Tarnwick: the editor module cannot be loaded (%s)%s\n", qPrintable(why),
                 executeMode ? "; the batch runs without a window" : "");
    if (!executeMode)
        return ExitNotRun;
    QCoreApplication app(argc, argv);
    return RunTarnwick(app, app.arguments().mid(1));
}

// Saves tasks into a task folder again and again, as a second editor would:
// task_hammer <folder> <prefix> <count>. Half the names are shared with the other process.
#include "TaskFixtures.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 3;
    SetServiceStarter([](QString *) { return true; });
    TTaskScheduler scheduler(args[1]);
    scheduler.Activate();
    const int count = args[3].toInt();
    const QDateTime start(QDate(2026, 5, 1), QTime(6, 0));
    for (int i = 0; i < count; ++i) {
        for (const QString &name : {QStringLiteral("Tarnwick#%1 %2#x").arg(args[2]).arg(i),
                                    QStringLiteral("Tarnwick#shared %1#x").arg(i)}) {
            for (int attempt = 0;; ++attempt) {
                try {
                    SaveKindTask(scheduler, name, 1, start, 0, "/tmp/" + args[2] + ".twk", args[2]);
                    break;
                } catch (const TTaskSchedulerError &e) {
                    // The other process registered the same name in between: try again.
                    if (attempt > 20) {
                        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
                        return 1;
                    }
                }
            }
        }
    }
    return 0;
}

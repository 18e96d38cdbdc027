// The scheduler's own small program: QtCore only, so an idle service stays small.
// "tarnwick -scheduler-service" and "tarnwick -list-tasks" continue here.
#include "scheduling/SchedulerService.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (IsListTasksSwitch(app.arguments().value(1))) {
        QTextStream out(stdout);
        return ListTasks(out);
    }
    return RunSchedulerService(app);
}

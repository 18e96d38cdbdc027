#pragma once

#include <QStringList>

class QCoreApplication;
class QTextStream;

// The scheduler service: one per user and session. Runs until its display goes
// away or no task is left; returns the exit status. Needs only QtCore.
//
// For tests only, TW_TEST_SCHEDULER_CLOCK="<local ISO date-time>[,<rate>]" makes
// the service's clock start at that time and run rate times as fast as the real
// one, so that runs fall due within seconds without touching the system clock.
int RunSchedulerService(QCoreApplication &app);

// "-list-tasks": every task with its batch file, schedule in words, next run,
// last run and last result, one per line.
int ListTasks(QTextStream &out);

// The modes that need no companion and no GUI: true when args (after the program
// name) ask for one of them.
bool IsSchedulerMode(const QStringList &args);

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
//
// Exit status: 0 when it ended because no task was left or its display went away;
// 1 when it could not start (the task folder or its lock file unusable);
// ServiceAlreadyRunningStatus when another service holds this session's lock, so
// that a supervisor can tell a refused start from finished work.
int RunSchedulerService(QCoreApplication &app);
constexpr int ServiceAlreadyRunningStatus = 3;

// "-list-tasks": every task with its batch file, schedule in words, next run,
// last run and last result, one per line.
int ListTasks(QTextStream &out);

// The modes that need no companion and no GUI: true when args (after the program
// name) ask for one of them.
bool IsSchedulerMode(const QStringList &args);
// Whether the argument is "-list-tasks" (in any letter case).
bool IsListTasksSwitch(const QString &arg);

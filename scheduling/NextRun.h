#pragma once

#include "scheduling/TaskScheduler.h"

#include <QDateTime>

// The first run of the trigger strictly later than `after`, in local time, or an
// invalid value when the trigger never runs again (an empty mask, no start).
// Runs fall on whole minutes. A local run time that does not exist (the spring
// gap) runs at the first minute after the gap; one that exists twice runs once.
// A repeated trigger starts a chain each day it runs, at the start time, that
// repeats every repetitionMinutes until the next day's start time.
QDateTime NextRunAfter(const TTaskTrigger &trigger, const QDateTime &after);

// The instant a local date and minute stands for, with the gap rule above.
QDateTime LocalRunInstant(const QDate &date, const QTime &time);

// Whether the trigger's schedule includes that day (ignoring the start date).
bool TriggerRunsOn(const TTaskTrigger &trigger, const QDate &day);

// The schedule in words, for listings: "every 90 minutes from 08:00 each day",
// "weekly on Wednesday at 08:00", ...
QString TriggerInWords(const TTaskTrigger &trigger);

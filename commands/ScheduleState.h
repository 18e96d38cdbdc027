#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>

class TBatch;
struct TConfig;

// The open batch's schedule, as the editor holds it. The task name has one owner: the
// batch itself (TBatch::taskName), which the writer puts on the file's first line, so a
// saved file always names the task the editor knows and nothing else keeps a copy.

inline const QString TaskNamePrefix = QStringLiteral("Tarnwick#");
constexpr int MaxScheduleTagLength = 50;

// Schedule kinds, the items of the dialog's kind list in order.
enum ScheduleKindValue : int32_t {
    KindEveryMinutes = 0,
    KindDaily = 1,
    KindWeekly = 2,
    KindMonthly = 3
};

// Day numbers: days since 30 December 1899 with the time of day as fraction.
double DaysFromDateTime(const QDateTime &local);
QDateTime DateTimeFromDays(double days); // local time, to the second
double DaysFromDate(const QDate &date);
double DaysFromTime(const QTime &time); // the fraction alone
QDate DateFromDays(double days);
QTime TimeFromDays(double days); // the fraction's time of day, to the minute

// A new task token: a GUID in upper case with braces, 38 characters.
QString NewScheduleToken();

// Sets Config's ScheduleTag and ScheduleToken from a task name: whatever follows the
// prefix's length, split at its first "#"; both empty when there is none.
void SplitTaskName(TConfig &config, const QString &taskName);
// "Tarnwick#" + the first 50 characters of the tag field + "#" + token.
QString TaskNameFromTag(const QString &tagField, const QString &token);

// The start a new schedule gets: one moment five minutes before `now`, date and time
// both taken from it, so that just after midnight it falls on the day before.
QDateTime DefaultScheduleStart(const QDateTime &now);

// Text of a last-run result code.
QString ScheduleResultText(int32_t code);
// The three lines of the dialog's status box; dates in the user's short format.
QStringList ScheduleStatusLines(const TConfig &config);

// Forgets the open batch's schedule: its task name and the state read from the
// scheduler go, the kind and minutes fall back to the last-used ones.
void ResetScheduleFields(TConfig &config, TBatch &batch);
// The same on the program's settings record, for callers without an editor window.
void ClearScheduleState(TBatch &batch);

class TTaskScheduler;

// Whether the scheduler has a task of that name; any error counts as no.
bool TaskExists(TTaskScheduler &scheduler, const QString &taskName);
// Reads the named task into Config's schedule fields. A task that cannot be found
// only clears Scheduled; one that is found but cannot be read raises
// TTaskSchedulerError, with the fields read so far kept.
void ReadScheduleState(TConfig &config, TTaskScheduler &scheduler, const QString &taskName);
// Reads the open batch's task when it has a name and a file, else clears Scheduled.
void RefreshScheduleFields(TConfig &config, const TBatch &batch, TTaskScheduler &scheduler);
// Registers the batch file's task, replacing one of the same name. Kinds outside
// 0 to 3 register the daily trigger. Raises TTaskSchedulerError when it cannot.
void CreateScheduledTask(TConfig &config, TTaskScheduler &scheduler, const QString &batchFile,
                         const QString &taskName, int kind, double startDate, double startTime,
                         int minutes);
// The text to show for an error the scheduler raised.
QString SchedulerErrorText(const std::exception &error);
// Deletes the task, ignoring any error: a task that cannot be removed is no reason
// to stop the user.
void DeleteTaskQuietly(TTaskScheduler &scheduler, const QString &taskName);

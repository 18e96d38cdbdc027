/*
 * Keeps the schedule fields of TConfig in step with a task in the task scheduler, and converts
 * between Qt dates and day numbers counted from DayZero: whole days plus a fraction for the time
 * of day. ReadScheduleState and RefreshScheduleFields fill the fields from an existing task,
 * CreateScheduledTask replaces any task of the same name with one built from them, and
 * ResetScheduleFields returns them to defaults. Scheduler exceptions are caught on lookup and
 * deletion, read as "not found" or ignored; the other scheduler calls let them pass.
 */
#include "commands/ScheduleState.h"

#include "model/Batch.h"
#include "platform/UserAccount.h"
#include "scheduling/TaskScheduler.h"
#include "settings/Config.h"

#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <cmath>

namespace {

const QDate DayZero(1899, 12, 30);
constexpr double SecondsPerDay = 86400.0;

// Before this day number a last run counts as none (1 January 2000, 00:00).
constexpr double NoRunBefore = 36526.0;

} // namespace

// Example: the day after DayZero is 1.0; noon on it, through DaysFromDateTime, is 1.5.
double DaysFromDate(const QDate &date) {
    return double(DayZero.daysTo(date));
}

// Milliseconds are dropped by the integer division first: 06:00:00.900 gives 21600 / 86400 = 0.25.
double DaysFromTime(const QTime &time) {
    return time.msecsSinceStartOfDay() / 1000 / SecondsPerDay;
}

double DaysFromDateTime(const QDateTime &local) {
    return DaysFromDate(local.date()) + DaysFromTime(local.time());
}

QDate DateFromDays(double days) {
    return DayZero.addDays(qint64(std::floor(days)));
}

QTime TimeFromDays(double days) {
    const double fraction = days - std::floor(days);
    // Rounded to the second first, so that 06:30 stored as 0.27083... stays 06:30.
    const int seconds = int(std::lround(fraction * SecondsPerDay)) % 86400;
    return QTime(seconds / 3600, seconds / 60 % 60);
}

// Unlike TimeFromDays, seconds are kept, and a fraction that rounds to a whole day carries into
// the next date through addSecs.
QDateTime DateTimeFromDays(double days) {
    const double fraction = days - std::floor(days);
    const int seconds = int(std::lround(fraction * SecondsPerDay));
    return QDateTime(DateFromDays(days), QTime(0, 0)).addSecs(seconds);
}

QString NewScheduleToken() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Drops as many leading characters as TaskNamePrefix has, without checking them, then splits at
// the first "#": "Nightly#{AB}" after the prefix gives tag "Nightly" and token "{AB}"; with no "#"
// both stay empty.
void SplitTaskName(TConfig &config, const QString &taskName) {
    config.ScheduleTag.clear();
    config.ScheduleToken.clear();
    const QString rest = taskName.mid(TaskNamePrefix.size());
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return;
    config.ScheduleTag = rest.left(hash);
    config.ScheduleToken = rest.mid(hash + 1);
}

// The tag is cut to MaxScheduleTagLength characters before the "#" and token are added.
QString TaskNameFromTag(const QString &tagField, const QString &token) {
    return TaskNamePrefix + tagField.left(MaxScheduleTagLength) + QLatin1Char('#') + token;
}

// Five minutes back with seconds dropped: 10:07:42 gives 10:02:00, on the previous day when now is
// just after midnight.
QDateTime DefaultScheduleStart(const QDateTime &now) {
    const QDateTime back = now.addSecs(-5 * 60);
    return QDateTime(back.date(), QTime(back.time().hour(), back.time().minute()));
}

// Codes without a text are shown as unsigned hexadecimal, so a negative code prints its
// two's-complement bits.
QString ScheduleResultText(int32_t code) {
    switch (code) {
    case 0:
        return QStringLiteral("The operation completed successfully");
    case 2:
        return QStringLiteral("File not found");
    case 267009:
        return QStringLiteral("Task is currently running");
    default:
        return QStringLiteral("0x") + QString::number(uint32_t(code), 16).toUpper();
    }
}

QStringList ScheduleStatusLines(const TConfig &config) {
    const QLocale locale;
    const auto when = [&](double days) {
        return locale.toString(DateTimeFromDays(days), QLocale::ShortFormat);
    };
    // A last run at or before NoRunBefore and a next run of 1.0 or less count as none; the result
    // is shown only after a run.
    const bool hasRun = config.ScheduleLastRun > NoRunBefore;
    return {
        QStringLiteral("Next Scheduled Run Date: ") + (config.ScheduleNextRun > 1.0
                                                           ? when(config.ScheduleNextRun)
                                                           : QStringLiteral("none yet")),
        QStringLiteral("Previous Run Date: ") +
            (hasRun ? when(config.ScheduleLastRun) : QStringLiteral("Task has not yet run")),
        QStringLiteral("Previous Run Result: ") +
            (hasRun ? ScheduleResultText(config.ScheduleLastResult) : QStringLiteral("none")),
    };
}

// Kind and minutes come back from the last-used values; the batch's task name is cleared with the
// fields.
void ResetScheduleFields(TConfig &config, TBatch &batch) {
    batch.setTaskName(QString());
    config.Scheduled = false;
    config.ScheduleKind = config.ScheduleKindLastUsed;
    config.ScheduleMinutes = config.ScheduleMinutesLastUsed;
    config.ScheduleStartDate = 0;
    config.ScheduleStartTime = 0;
    config.ScheduleNextRun = 0;
    config.ScheduleLastRun = 0;
    config.ScheduleLastResult = -1;
    config.ScheduleDescription.clear();
    config.ScheduleOnlyLoggedOn = true;
    config.ScheduleUser = CurrentUserName();
}

void ClearScheduleState(TBatch &batch) {
    ResetScheduleFields(Config, batch);
}

bool TaskExists(TTaskScheduler &scheduler, const QString &taskName) {
    // Any exception from the lookup reads as no task.
    try {
        TScheduledTask task;
        return scheduler.FindTask(taskName, &task);
    } catch (const std::exception &) {
        return false;
    }
}

void ReadScheduleState(TConfig &config, TTaskScheduler &scheduler, const QString &taskName) {
    TScheduledTask task;
    bool found = false;
    try {
        found = scheduler.FindTask(taskName, &task);
    } catch (const std::exception &) {
        found = false;
    }
    // When no task is found only Scheduled changes; the other fields keep their values.
    if (!found) {
        config.Scheduled = false;
        return;
    }
    scheduler.LoadTask(task);
    // Only the first trigger is read.
    const TTaskTrigger trigger = task.Trigger(0);
    config.ScheduleDescription = task.Description();
    config.ScheduleLastResult = task.LastResult();
    config.ScheduleUser = task.AccountName().isEmpty() ? CurrentUserName() : task.AccountName();
    config.ScheduleNextRun =
        task.NextRunTime().isValid() ? DaysFromDateTime(task.NextRunTime()) : 0;
    config.ScheduleLastRun =
        task.MostRecentRunTime().isValid() ? DaysFromDateTime(task.MostRecentRunTime()) : 0;
    config.ScheduleOnlyLoggedOn = task.OnlyLoggedOn();
    config.Scheduled = true;
    config.ScheduleKind = trigger.type == TTriggerType::Weekly        ? KindWeekly
                          : trigger.type == TTriggerType::MonthlyDate ? KindMonthly
                                                                      : KindDaily;
    // A repeating trigger reads as every-minutes whatever its type; ScheduleMinutes changes only
    // then.
    if (trigger.repetitionMinutes > 0) {
        config.ScheduleKind = KindEveryMinutes;
        config.ScheduleMinutes = trigger.repetitionMinutes;
    }
    config.ScheduleStartDate = DaysFromDate(trigger.startDate);
    // Kept with its date, so that a task starting at midnight still reads as having a
    // start time (0 means none) and is not moved when it is modified.
    // The fields are added as they stand: a start in the spring gap is no instant.
    config.ScheduleStartTime = DaysFromDate(trigger.startDate) + DaysFromTime(trigger.startTime);
}

void RefreshScheduleFields(TConfig &config, const TBatch &batch, TTaskScheduler &scheduler) {
    if (!batch.taskName().isEmpty() && !batch.fileName().isEmpty())
        ReadScheduleState(config, scheduler, batch.taskName());
    else
        config.Scheduled = false;
}

QString SchedulerErrorText(const std::exception &error) {
    // Scheduler errors carry their own text; any other exception falls back to what(), read in the
    // local 8-bit encoding.
    const auto *own = dynamic_cast<const TTaskSchedulerError *>(&error);
    return own ? own->text() : QString::fromLocal8Bit(error.what());
}

void DeleteTaskQuietly(TTaskScheduler &scheduler, const QString &taskName) {
    try {
        // Failures are ignored, and CreateScheduledTask goes on to build the task regardless.
        scheduler.DeleteTask(taskName);
    } catch (const std::exception &) {
    }
}

void CreateScheduledTask(TConfig &config, TTaskScheduler &scheduler, const QString &batchFile,
                         const QString &taskName, int kind, double startDate, double startTime,
                         int minutes) {
    // A task of the same name is deleted and the list refreshed before the new one is made.
    if (TaskExists(scheduler, taskName)) {
        DeleteTaskQuietly(scheduler, taskName);
        scheduler.RefreshTaskList();
    }
    const QDate date = DateFromDays(startDate);
    const QTime time = TimeFromDays(startTime);
    // A kind outside KindEveryMinutes..KindMonthly falls back to daily; every-minutes uses a daily
    // trigger with a repetition.
    if (kind < KindEveryMinutes || kind > KindMonthly)
        kind = KindDaily;
    const TTriggerType type = kind == KindWeekly    ? TTriggerType::Weekly
                              : kind == KindMonthly ? TTriggerType::MonthlyDate
                                                    : TTriggerType::Daily;

    TScheduledTask task = scheduler.NewTask(taskName);
    task.SetCreator(TaskCreatorName);
    task.AddProgramAction();
    task.SetProgram(QFileInfo(batchFile).absoluteFilePath());

    task.AddTrigger(type);
    task.SetTriggerStart(date, time.hour(), time.minute());
    task.ClearEndDate();
    if (kind == KindEveryMinutes)
        task.SetRepetition(minutes);
    switch (type) {
    // Example: a Wednesday start, day 3 in Qt, sets mask 1 << 3 = 8.
    case TTriggerType::Weekly:
        // Sunday is bit 0; Qt counts Monday 1 to Sunday 7.
        task.SetWeeklyDetails(1, 1u << (date.dayOfWeek() % 7));
        break;
    case TTriggerType::MonthlyDate:
        // Example: a start on the 15th sets bit 14 of the day mask.
        task.SetMonthlyDetails(1u << (date.day() - 1), 0x0FFF);
        break;
    case TTriggerType::Daily:
        task.SetDailyDetails(1);
        break;
    }
    task.ApplyTriggers();

    task.SetDescription(config.ScheduleDescription);
    task.SetOnlyLoggedOn(config.ScheduleOnlyLoggedOn);
    // An empty user is filled with the current one and written back into the config before the
    // account is set.
    if (config.ScheduleUser.isEmpty())
        config.ScheduleUser = CurrentUserName();
    task.SetAccount(config.ScheduleUser, config.SchedulePassword);
    scheduler.SaveTask(task);
}

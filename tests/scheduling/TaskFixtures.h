/*
 * Builds and saves one task through TTaskScheduler, as the tests need it. Any task of the same
 * name is deleted first. Then a program action, one trigger derived from kind and start, a
 * description, the logged-on-only flag and an account are set before SaveTask, and the task is
 * returned.
 */
#pragma once

#include "scheduling/TaskScheduler.h"

#include <QDateTime>

// Registers a task the way the editor does: kind 0 every `minutes` minutes,
// 1 daily, 2 weekly on the start's weekday, 3 monthly on the start's day.
inline TScheduledTask SaveKindTask(TTaskScheduler &scheduler, const QString &name, int kind,
                                   const QDateTime &start, int minutes, const QString &program,
                                   const QString &description = QString()) {
    TScheduledTask existing;
    if (scheduler.FindTask(name, &existing)) {
        scheduler.DeleteTask(name);
        scheduler.RefreshTaskList();
    }
    TScheduledTask task = scheduler.NewTask(name);
    task.SetCreator(TaskCreatorName);
    task.AddProgramAction();
    task.SetProgram(program);
    // Kinds 0 and 1, and any number other than 2 or 3, give a daily trigger; kind 0 alone adds a
    // repetition of `minutes`.
    const TTriggerType type = kind == 2   ? TTriggerType::Weekly
                              : kind == 3 ? TTriggerType::MonthlyDate
                                          : TTriggerType::Daily;
    task.AddTrigger(type);
    task.SetTriggerStart(start.date(), start.time().hour(), start.time().minute());
    task.ClearEndDate();
    if (kind == 0)
        task.SetRepetition(minutes);
    // Qt numbers Monday 1 to Sunday 7, so % 7 puts Sunday on bit 0, and a Wednesday start (3)
    // gives 0x08. For monthly triggers, day 31 gives 1 << 30 = 0x40000000, and 0x0FFF sets all
    // twelve month bits.
    if (type == TTriggerType::Weekly)
        task.SetWeeklyDetails(1, 1u << (start.date().dayOfWeek() % 7));
    else if (type == TTriggerType::MonthlyDate)
        task.SetMonthlyDetails(1u << (start.date().day() - 1), 0x0FFF);
    else
        task.SetDailyDetails(1);
    task.ApplyTriggers();
    task.SetDescription(description);
    task.SetOnlyLoggedOn(true);
    task.SetAccount(QStringLiteral("someone"), QStringLiteral("secret"));
    scheduler.SaveTask(task);
    return task;
}

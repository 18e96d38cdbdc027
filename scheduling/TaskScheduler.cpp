#include "scheduling/TaskScheduler.h"

#include <QStandardPaths>

bool TTaskTrigger::operator==(const TTaskTrigger &o) const {
    return type == o.type && startDate == o.startDate && startTime == o.startTime &&
           daysInterval == o.daysInterval && weeksInterval == o.weeksInterval &&
           daysOfWeek == o.daysOfWeek && daysOfMonth == o.daysOfMonth && months == o.months &&
           repetitionMinutes == o.repetitionMinutes && hasEndDate == o.hasEndDate;
}

void TScheduledTask::SetProgram(const QString &path) { m_program = path; }
void TScheduledTask::AddTrigger(TTriggerType type) {
    TTaskTrigger t;
    t.type = type;
    m_pending.append(t);
}
void TScheduledTask::SetTriggerStart(const QDate &, int, int) {}
void TScheduledTask::ClearEndDate() {}
void TScheduledTask::SetRepetition(int) {}
void TScheduledTask::SetDailyDetails(int) {}
void TScheduledTask::SetWeeklyDetails(int, uint32_t) {}
void TScheduledTask::SetMonthlyDetails(uint32_t, uint32_t) {}
void TScheduledTask::ApplyTriggers() { m_triggers = m_pending; }
TTaskTrigger TScheduledTask::Trigger(int index) const {
    if (index < 0 || index >= m_triggers.size())
        throw TTaskSchedulerError(QStringLiteral("Trigger index out of bounds (%1)").arg(index));
    return m_triggers[index];
}
void TScheduledTask::SetAccount(const QString &user, const QString &) { m_account = user; }

TTaskScheduler::TTaskScheduler(const QString &folder) : m_folder(folder.isEmpty() ? TaskFolder() : folder) {}
void TTaskScheduler::Activate() { m_active = true; }
bool TTaskScheduler::FindTask(const QString &, TScheduledTask *) { return false; }
void TTaskScheduler::DeleteTask(const QString &) {}
void TTaskScheduler::RefreshTaskList() {}
TScheduledTask TTaskScheduler::NewTask(const QString &name) {
    TScheduledTask t;
    t.m_name = name;
    t.m_isNew = true;
    return t;
}
void TTaskScheduler::LoadTask(TScheduledTask &) {}
void TTaskScheduler::SaveTask(TScheduledTask &) {}
QList<TScheduledTask> TTaskScheduler::Tasks() { return {}; }

QString TaskFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tarnwick/tasks");
}
void SetServiceStarter(TServiceStarter) {}
QString TaskResultText(int32_t code) { return QString::number(code); }

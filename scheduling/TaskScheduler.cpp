/*
 * Implements the task object, the scheduler that keeps tasks as files in a folder, and the service
 * start that saving triggers. A TScheduledTask gathers triggers in a pending list, where each
 * setter acts on the last one added, and ApplyTriggers makes that list the task's triggers.
 * TTaskScheduler keeps no task list: every lookup reads the folder afresh. FindTask, NewTask,
 * SaveTask and DeleteTask require Activate first, and every failure is thrown as
 * TTaskSchedulerError. Saving and deleting run under the task store's lock, and a save then
 * installs the service's autostart and makes sure a service runs.
 */
#include "scheduling/TaskScheduler.h"

#include "formats/TextFile.h"
#include "platform/Clock.h"
#include "platform/FileLock.h"
#include "platform/Process.h"
#include "scheduling/TaskStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Empty unless SetServiceStarter set one, in which case SaveTask uses it in place of its default.
TServiceStarter g_starter;

// Every error in this file leaves through this throw, so callers always get TTaskSchedulerError
// carrying the text.
[[noreturn]] void fail(const QString &text) {
    throw TTaskSchedulerError(text);
}

// Setters act on the trigger added last; calling one before AddTrigger throws.
TTaskTrigger &pendingTrigger(QVector<TTaskTrigger> &pending) {
    if (pending.isEmpty())
        fail(QStringLiteral("No trigger has been added to the task"));
    return pending.last();
}

} // namespace

// The service compares first triggers with this to keep a task's next run across rescans while the
// trigger is unchanged.
bool TTaskTrigger::operator==(const TTaskTrigger &o) const {
    return type == o.type && startDate == o.startDate && startTime == o.startTime &&
           daysInterval == o.daysInterval && weeksInterval == o.weeksInterval &&
           daysOfWeek == o.daysOfWeek && daysOfMonth == o.daysOfMonth && months == o.months &&
           repetitionMinutes == o.repetitionMinutes && hasEndDate == o.hasEndDate;
}

// ---- one task ---------------------------------------------------------------

void TScheduledTask::SetProgram(const QString &path) {
    // A program can be set only on a task that has a program action. A path with a control
    // character is refused, since a stored task holding one would be refused when read.
    if (!m_hasAction)
        fail(QStringLiteral("The task has no program action"));
    if (TTaskStoreAccess::HasControl(path))
        fail(QStringLiteral("The program path holds a control character"));
    m_program = path;
}

void TScheduledTask::AddTrigger(TTriggerType type) {
    TTaskTrigger t;
    t.type = type;
    // A monthly-date trigger starts with all twelve month bits set (0x0FFF), so it runs every
    // month until SetMonthlyDetails narrows it.
    if (type == TTriggerType::MonthlyDate)
        t.months = 0x0FFF;
    m_pending.append(t);
}

void TScheduledTask::SetTriggerStart(const QDate &date, int hour, int minute) {
    TTaskTrigger &t = pendingTrigger(m_pending);
    // Hour and minute are range-checked here, and the date only has to be valid; the start is
    // always a whole minute.
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        fail(QStringLiteral("The trigger's start is not a valid date and time"));
    t.startDate = date;
    t.startTime = QTime(hour, minute);
}

void TScheduledTask::ClearEndDate() {
    pendingTrigger(m_pending).hasEndDate = false;
}

void TScheduledTask::SetRepetition(int minutes) {
    // The upper bound of 1439 keeps a repetition below one day of 1440 minutes.
    if (minutes < 0 || minutes > 1439)
        fail(QStringLiteral("The repetition must be 1 to 1439 minutes (%1)").arg(minutes));
    pendingTrigger(m_pending).repetitionMinutes = minutes;
}

void TScheduledTask::SetDailyDetails(int daysInterval) {
    // Any interval of 0 or below becomes 1.
    pendingTrigger(m_pending).daysInterval = qMax(1, daysInterval);
}

void TScheduledTask::SetWeeklyDetails(int weeksInterval, uint32_t daysOfWeek) {
    TTaskTrigger &t = pendingTrigger(m_pending);
    t.weeksInterval = qMax(1, weeksInterval);
    // Only the low seven bits are kept, one per weekday; for example, 0xFF is stored as 0x7F.
    t.daysOfWeek = daysOfWeek & 0x7F;
}

void TScheduledTask::SetMonthlyDetails(uint32_t daysOfMonth, uint32_t months) {
    TTaskTrigger &t = pendingTrigger(m_pending);
    // Days keep 31 bits and months keep 12, and higher bits are dropped; for example, months
    // 0xFFFF becomes 0x0FFF.
    t.daysOfMonth = daysOfMonth & 0x7FFFFFFF;
    t.months = months & 0x0FFF;
}

void TScheduledTask::ApplyTriggers() {
    // Replaces all triggers with the pending list at once; until this is called, Trigger sees the
    // previous set.
    m_triggers = m_pending;
}

// Returns a copy; an index outside the applied triggers throws.
TTaskTrigger TScheduledTask::Trigger(int index) const {
    if (index < 0 || index >= m_triggers.size())
        fail(QStringLiteral("Trigger index out of bounds (%1)").arg(index));
    return m_triggers[index];
}

void TScheduledTask::SetAccount(const QString &user, const QString &) {
    // The password is dropped here on purpose: nothing on this system needs it.
    m_account = user;
}

// ---- the scheduler -----------------------------------------------------------

TTaskScheduler::TTaskScheduler(const QString &folder)
    : m_folder(folder.isEmpty() ? TaskFolder() : folder) {}

void TTaskScheduler::Activate() {
    // A folder that cannot be created is reported with the same not-running text that every call
    // made before Activate gets.
    if (!QDir().mkpath(m_folder))
        fail(TaskServiceNotRunningText);
    m_active = true;
}

bool TTaskScheduler::FindTask(const QString &name, TScheduledTask *task) {
    if (!m_active)
        fail(TaskServiceNotRunningText);
    if (!QFileInfo(m_folder).isDir())
        fail(QStringLiteral("The task folder %1 cannot be read").arg(m_folder));
    // The file a task of that name would have been given comes first; any other
    // file may hold it too when it was written by hand.
    const QString expected =
        m_folder + QLatin1Char('/') + TTaskStoreAccess::FileBaseFor(name) + TaskFileSuffix;
    QStringList files = TTaskStoreAccess::TaskFiles(m_folder);
    // The expected file moves to the front only when it is among the task files; otherwise
    // removeOne returns false and the order stays as it was.
    if (files.removeOne(expected))
        files.prepend(expected);
    for (const QString &file : files) {
        TScheduledTask t;
        // Files that cannot be read are passed over silently, and the first file whose task has
        // exactly that name wins.
        if (TTaskStoreAccess::ReadTaskFile(file, &t, nullptr) && t.m_name == name) {
            TTaskStoreAccess::FillFacts(&t, CurrentDateTime());
            *task = t;
            return true;
        }
    }
    return false;
}

void TTaskScheduler::DeleteTask(const QString &name) {
    if (!m_active)
        fail(TaskServiceNotRunningText);
    // anyLeft is set by every file that is not removed, unreadable ones included, so autostart is
    // removed only when no task file remains.
    bool anyLeft = false;
    {
        TFileLock lock(TaskStoreLockPath(m_folder));
        for (const QString &file : TTaskStoreAccess::TaskFiles(m_folder)) {
            TScheduledTask t;
            // Every file holding that name is removed, duplicates included, along with its state
            // file. A failed removal throws, and the lock's destructor releases the lock.
            if (TTaskStoreAccess::ReadTaskFile(file, &t, nullptr) && t.m_name == name) {
                QFile f(file);
                if (!f.remove())
                    fail(QStringLiteral("The task file %1 cannot be removed: %2")
                             .arg(file, f.errorString()));
                QFile::remove(TTaskStoreAccess::StatePathOf(file));
            } else {
                anyLeft = true;
            }
        }
    }
    if (!anyLeft)
        RemoveServiceAutostart();
}

void TTaskScheduler::RefreshTaskList() {
    // Every find reads the folder afresh; nothing is held between calls.
}

TScheduledTask TTaskScheduler::NewTask(const QString &name) {
    if (!m_active)
        fail(TaskServiceNotRunningText);
    // Nothing is written here. The name is checked for refusal and for an existing task, and the
    // task comes back marked new until SaveTask stores it.
    const QString refusal = TTaskStoreAccess::NameRefusal(name);
    if (!refusal.isEmpty())
        fail(refusal);
    TScheduledTask existing;
    if (FindTask(name, &existing))
        fail(QStringLiteral("A task named \"%1\" already exists").arg(name));
    TScheduledTask t;
    t.m_name = name;
    t.m_isNew = true;
    return t;
}

void TTaskScheduler::LoadTask(TScheduledTask &task) {
    // Reloading replaces every unsaved change with the file's content, and it fails for a task
    // that was never saved.
    if (task.m_file.isEmpty())
        fail(QStringLiteral("The task \"%1\" has not been saved").arg(task.m_name));
    TScheduledTask fresh;
    QString error;
    if (!TTaskStoreAccess::ReadTaskFile(task.m_file, &fresh, &error))
        fail(QStringLiteral("The task \"%1\" cannot be loaded: %2").arg(task.m_name, error));
    TTaskStoreAccess::FillFacts(&fresh, CurrentDateTime());
    task = fresh;
}

void TTaskScheduler::SaveTask(TScheduledTask &task) {
    if (!m_active)
        fail(TaskServiceNotRunningText);
    const QString refusal = TTaskStoreAccess::NameRefusal(task.m_name);
    if (!refusal.isEmpty())
        fail(refusal);
    {
        TFileLock lock(TaskStoreLockPath(m_folder));
        if (!lock.locked())
            fail(QStringLiteral("The task folder %1 cannot be locked: %2")
                     .arg(m_folder, lock.error()));
        QString file = task.m_file;
        // A new task, one without a file, or one whose file vanished is looked up by name. For a
        // new task any match throws; otherwise the last matching file is reused.
        if (task.m_isNew || file.isEmpty() || !QFileInfo::exists(file)) {
            for (const QString &f : TTaskStoreAccess::TaskFiles(m_folder)) {
                TScheduledTask t;
                if (TTaskStoreAccess::ReadTaskFile(f, &t, nullptr) && t.m_name == task.m_name) {
                    if (task.m_isNew)
                        fail(QStringLiteral("A task named \"%1\" already exists").arg(task.m_name));
                    file = f;
                }
            }
        }
        // When the token file for this name already holds a task of another name, this task goes
        // to "task-" plus the first 32 hex digits of the SHA-256 of its UTF-8 name, which depends
        // only on the name.
        if (file.isEmpty()) {
            file = m_folder + QLatin1Char('/') + TTaskStoreAccess::FileBaseFor(task.m_name) +
                   TaskFileSuffix;
            // The token's file may hold another task (a name changed by hand): then
            // the name's hash names this one.
            TScheduledTask other;
            if (QFileInfo::exists(file) && TTaskStoreAccess::ReadTaskFile(file, &other, nullptr) &&
                other.m_name != task.m_name)
                file = m_folder + QStringLiteral("/task-") +
                       QString::fromLatin1(QCryptographicHash::hash(task.m_name.toUtf8(),
                                                                    QCryptographicHash::Sha256)
                                               .toHex()
                                               .left(32)) +
                       TaskFileSuffix;
        }
        QString error;
        // m_file and m_isNew change only after the write succeeds, so a failed write leaves the
        // task marked new and its file unchanged.
        if (!WriteFileAtomic(file, TTaskStoreAccess::TaskFileText(task), &error))
            fail(QStringLiteral("The task file %1 cannot be written: %2").arg(file, error));
        task.m_file = file;
        task.m_isNew = false;
    }
    // Facts are filled in after the lock is released. The task file is already written when a
    // failed service start below throws.
    TTaskStoreAccess::FillFacts(&task, CurrentDateTime());
    QString error;
    InstallServiceAutostart(ServiceProgram(), &error);
    // A starter set through SetServiceStarter replaces the default. The default returns at once
    // when a service is running; otherwise it spawns this program with "-scheduler-service" and
    // reaps it in the background.
    TServiceStarter starter = g_starter;
    if (!starter)
        starter = [](QString *why) {
            if (ServiceIsRunning())
                return true;
            ChildProcess child;
            if (!SpawnProgram(ServiceProgram(), {QStringLiteral("-scheduler-service")}, QString(),
                              ProcessPriority::Normal, &child, why))
                return false;
            ReapInBackground(child);
            return true;
        };
    if (!starter(&error))
        fail(TaskServiceNotRunningText);
}

// Needs no Activate. Unreadable files are reported only when the caller passes a list, and tasks
// come back sorted by name.
QList<TScheduledTask> TTaskScheduler::Tasks(QList<QPair<QString, QString>> *refused) {
    QList<TScheduledTask> list;
    const QDateTime now = CurrentDateTime();
    for (const QString &file : TTaskStoreAccess::TaskFiles(m_folder)) {
        TScheduledTask t;
        QString why;
        if (TTaskStoreAccess::ReadTaskFile(file, &t, &why)) {
            TTaskStoreAccess::FillFacts(&t, now);
            list.append(t);
        } else if (refused) {
            refused->append({file, why});
        }
    }
    std::sort(list.begin(), list.end(),
              [](const TScheduledTask &a, const TScheduledTask &b) { return a.Name() < b.Name(); });
    return list;
}

// ---- places and the service's start -------------------------------------------

QString TaskFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tarnwick/tasks");
}

void SetServiceStarter(TServiceStarter starter) {
    g_starter = std::move(starter);
}

// Known codes get fixed texts, then the signal and exit ranges are tried. For example,
// TaskResultSignalBase + 9 gives "Ended by signal 9" and TaskResultExitBase + 3 gives "Ended with
// exit status 3"; anything else is shown in hex.
QString TaskResultText(int32_t code) {
    switch (code) {
    case TaskResultSuccess:
        return QStringLiteral("The operation completed successfully");
    case TaskResultJobFailed:
        return QStringLiteral("A job of the batch failed");
    case TaskResultFileNotFound:
        return QStringLiteral("File not found");
    case TaskResultNotTarnwick:
        return QStringLiteral("The batch file's default application is not Tarnwick");
    case TaskResultRefused:
        return QStringLiteral("Tarnwick refused to run the batch at start-up");
    case TaskResultLaunchFailed:
        return QStringLiteral("The batch's default application could not be started");
    case TaskResultInterrupted:
        return QStringLiteral("The run was interrupted before its end was seen");
    case TaskResultRunning:
        return QStringLiteral("Task is currently running");
    default:
        break;
    }
    if (code > TaskResultSignalBase && code < TaskResultSignalBase + 65)
        return QStringLiteral("Ended by signal %1").arg(code - TaskResultSignalBase);
    if (code >= TaskResultExitBase && code < TaskResultExitBase + 256)
        return QStringLiteral("Ended with exit status %1").arg(code - TaskResultExitBase);
    return QStringLiteral("0x") + QString::number(uint32_t(code), 16).toUpper();
}

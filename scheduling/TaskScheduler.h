#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <QVector>

#include <cstdint>
#include <functional>
#include <stdexcept>

// The operations the program needs of its task scheduler, with the store of
// our own scheduler service behind them: one "*.task" file per task in
// TaskFolder(), and beside it the run state that the service writes.
//
// Errors travel as exceptions: every operation that can fail throws
// TTaskSchedulerError, whose text() is the message to show the user as it
// stands ("Task Scheduler service is not running.", "Trigger index out of
// bounds (3)", "The task name is empty", ...). Operations documented as not
// throwing never do.

class TTaskSchedulerError : public std::runtime_error {
public:
    explicit TTaskSchedulerError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

inline const QString TaskServiceNotRunningText =
    QStringLiteral("Task Scheduler service is not running.");
inline const QString TaskCreatorName = QStringLiteral("Velloran Tarnwick");

enum class TTriggerType { Daily, Weekly, MonthlyDate };

// Result codes of a task's last run, as read back.
enum TaskResultCode : int32_t {
    TaskResultSuccess = 0,      // every job of the batch succeeded
    TaskResultJobFailed = 1,    // the run had a failed job
    TaskResultFileNotFound = 2, // the batch file was missing when the run was due
    TaskResultNotTarnwick =
        0x20, // the batch file's default application is not Tarnwick; nothing was started
    TaskResultRefused = 0x21, // Tarnwick refused to run the batch at start-up (its exit status 2)
    TaskResultLaunchFailed = 0x22, // the default application could not be started
    TaskResultInterrupted =
        0x23, // the run's end was never seen (service ended or machine restarted)
    TaskResultSignalBase = 0x100, // + signal number: the run was ended by that signal
    TaskResultExitBase = 0x200,   // + exit status: the run ended with a status Tarnwick never gives
    TaskResultRunning = 0x41301,  // a run is going on now
};

// Trigger 0 of a task. Start is local time, whole minutes.
struct TTaskTrigger {
    TTriggerType type = TTriggerType::Daily;
    QDate startDate;
    QTime startTime;           // hour and minute; seconds are dropped
    int daysInterval = 1;      // daily
    int weeksInterval = 1;     // weekly
    uint32_t daysOfWeek = 0;   // weekly: bit (weekday - 1), Sunday = 0x01 ... Saturday = 0x40
    uint32_t daysOfMonth = 0;  // monthly: bit (day - 1), day 1 = 0x1 ... day 31 = 0x40000000
    uint32_t months = 0;       // monthly: bit (month - 1), all twelve = 0x0FFF
    int repetitionMinutes = 0; // 0 = none, else 1 to 1439 (a daily trigger repeated all day)
    bool hasEndDate = false;   // always cleared by the program; kept for the file format

    bool operator==(const TTaskTrigger &o) const;
    bool operator!=(const TTaskTrigger &o) const { return !(*this == o); }
};

// One task: its definition as stored, and the facts read back with it.
// Setters change only this object; nothing reaches the store before
// TTaskScheduler::SaveTask.
class TScheduledTask {
public:
    TScheduledTask() = default;

    QString Name() const { return m_name; }

    void SetCreator(const QString &creator) { m_creator = creator; }
    QString Creator() const { return m_creator; }

    // The one program action (a task has at most one). SetProgram fills it;
    // the service opens that file with its default application.
    void AddProgramAction() { m_hasAction = true; }
    void SetProgram(const QString &path); // throws when there is no action or the path holds a
                                          // control character
    QString Program() const { return m_program; }

    // Pending triggers: AddTrigger starts one, the setters below change the one
    // added last, ApplyTriggers makes them the task's triggers (replacing any).
    // Each throws when no trigger has been added.
    void AddTrigger(TTriggerType type);
    void SetTriggerStart(const QDate &date, int hour, int minute);
    void ClearEndDate();
    void SetRepetition(int minutes); // 1 to 1439; 0 removes the repetition
    void SetDailyDetails(int daysInterval);
    void SetWeeklyDetails(int weeksInterval, uint32_t daysOfWeek);
    void SetMonthlyDetails(uint32_t daysOfMonth, uint32_t months);
    void ApplyTriggers();

    int TriggerCount() const { return m_triggers.size(); }
    // Throws "Trigger index out of bounds (%d)" for an index the task does not have.
    TTaskTrigger Trigger(int index) const;

    void SetDescription(const QString &text) { m_description = text; }
    QString Description() const { return m_description; }

    void SetOnlyLoggedOn(bool on) { m_onlyLoggedOn = on; }
    bool OnlyLoggedOn() const { return m_onlyLoggedOn; }

    // The account is a label on this system; the password is never kept.
    void SetAccount(const QString &user, const QString &password);
    QString AccountName() const { return m_account; }

    // Facts filled by FindTask/LoadTask/Tasks; a new task has none.
    int32_t LastResult() const { return m_lastResult; }       // 0 before the first run
    QDateTime NextRunTime() const { return m_nextRun; }       // invalid: no run due
    QDateTime MostRecentRunTime() const { return m_lastRun; } // invalid: never run

    // The store's file of this task (empty until found or saved).
    QString FileName() const { return m_file; }

private:
    friend class TTaskScheduler;
    friend class TTaskStoreAccess;

    QString m_name;
    QString m_creator;
    bool m_hasAction = false;
    QString m_program;
    QVector<TTaskTrigger> m_triggers;
    QVector<TTaskTrigger> m_pending;
    QString m_description;
    bool m_onlyLoggedOn = true;
    QString m_account;
    int32_t m_lastResult = 0;
    QDateTime m_nextRun;
    QDateTime m_lastRun;
    QString m_file;
    bool m_isNew = false;
};

// Starts the scheduler service detached when it is not running. Returns false
// with the reason when it cannot be started. Tests replace it with a recorder.
using TServiceStarter = std::function<bool(QString *error)>;

class TTaskScheduler {
public:
    // folder empty: TaskFolder().
    explicit TTaskScheduler(const QString &folder = QString());

    // Opens the task store (creating its folder). Never starts a process.
    // Throws "Task Scheduler service is not running." when the store cannot be opened.
    void Activate();
    bool Active() const { return m_active; }

    // The task of that name (compared exactly) with its facts, or false.
    // Throws when not activated or the folder cannot be read.
    bool FindTask(const QString &name, TScheduledTask *task);
    // Removes the task; a task that does not exist is no error. Throws when the
    // file cannot be removed. Removing the last task removes the service's
    // autostart entry, so the service ends.
    void DeleteTask(const QString &name);
    // Forgets what earlier finds have read, so later finds see the folder afresh.
    void RefreshTaskList();
    // A new task, not stored before SaveTask. Throws when the name is taken or
    // the store refuses it (empty, or holding a control character).
    TScheduledTask NewTask(const QString &name);
    // Reads the task again from its file. Throws when it cannot be loaded.
    void LoadTask(TScheduledTask &task);
    // Registers the task: creates or replaces its file atomically, installs the
    // service's autostart entry and starts the service when it is not running.
    // Throws "Task Scheduler service is not running." when the service cannot be
    // started (the task file is written all the same); other texts when the file
    // cannot be written.
    void SaveTask(TScheduledTask &task);

    // Every task in the store, in name order, with its facts (for listings). Each
    // file that is not a valid task goes to *refused with the reason.
    QList<TScheduledTask> Tasks(QList<QPair<QString, QString>> *refused = nullptr);

    QString Folder() const { return m_folder; }

private:
    QString m_folder;
    bool m_active = false;
};

// $XDG_DATA_HOME/tarnwick/tasks (no trailing "/").
QString TaskFolder();

// The seam that starts the service; nullptr restores the real starter (which
// runs this program with -scheduler-service, detached).
void SetServiceStarter(TServiceStarter starter);

// The text a result code reads as in listings ("The operation completed successfully", ...).
QString TaskResultText(int32_t code);

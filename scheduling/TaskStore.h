#pragma once

#include "scheduling/TaskScheduler.h"

#include <QString>

// The files behind the task scheduler, shared by the operations and the service.
// A task file "<base>.task" holds the definition (written by the program or by
// hand); "<base>.state" beside it holds the run state, written by the service.

inline const QString TaskFileSuffix = QStringLiteral(".task");
// The lock that keeps two writers of the task folder apart.
QString TaskStoreLockPath(const QString &folder);

struct TTaskRunState {
    QDateTime lastRun; // invalid: never run
    int32_t lastResult = 0;
    qint64 pid = 0;       // > 0 while a run is going on
    quint64 pidStart = 0; // that process's start time, against a reused pid
};

class TTaskStoreAccess {
public:
    // Reads a task file; false with the reason when it cannot be read.
    static bool ReadTaskFile(const QString &file, TScheduledTask *task, QString *error);
    static QByteArray TaskFileText(const TScheduledTask &task);
    static QString StatePathOf(const QString &taskFile);
    // A missing state reads as none; one that cannot be read (a link, not a regular
    // file) too, with the reason in *error.
    static TTaskRunState ReadState(const QString &taskFile, QString *error = nullptr);
    // Never writes through a symbolic link: one at the state's place is refused.
    static bool WriteState(const QString &taskFile, const TTaskRunState &state, QString *error);
    // The result as read back: running while the recorded process lives, the
    // interrupted code when the record outlived its process.
    static int32_t EffectiveResult(const TTaskRunState &state);
    static bool RunIsGoingOn(const TTaskRunState &state);
    // Fills the facts (result, next and last run) from the state and the clock.
    static void FillFacts(TScheduledTask *task, const QDateTime &now);
    // Why the store refuses a task name; empty when it holds it.
    static QString NameRefusal(const QString &name);
    // The file base for a new task: its token when that is a GUID, else a hash of its name.
    static QString FileBaseFor(const QString &name);
    // The "*.task" files of a folder in name order.
    static QStringList TaskFiles(const QString &folder);
    // Whether a text holds a control character, which no value of a task file may.
    static bool HasControl(const QString &s);
};

// Where the service's lock file lives: $XDG_RUNTIME_DIR, else a private folder
// under $XDG_DATA_HOME/tarnwick.
QString ServiceLockPath();
// Whether a scheduler service holds the lock now.
bool ServiceIsRunning();
// The autostart entry that starts the service with the session.
QString ServiceAutostartPath();
bool InstallServiceAutostart(const QString &program, QString *error);
void RemoveServiceAutostart();
// The program the service is started from (this program unless set).
QString ServiceProgram();
void SetServiceProgram(const QString &path);

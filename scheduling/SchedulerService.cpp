/*
 * Runs the per-session scheduler service and the -list-tasks listing. TSchedulerService watches
 * the task folder and keeps one entry per readable task file with its next due time. It arms one
 * wall-clock alarm for the earliest of these, and when the alarm fires each due entry is either
 * skipped as missed or fired. Firing claims the run in the task's state under the folder's lock,
 * opens the batch with its default application and, when a child pid is known, watches it through
 * a pidfd notifier or a one-second poll until checkRun records the result and reaps it. Due times
 * use the service clock, real or sped up for tests, which is turned back into real time only for
 * the alarm and for lateness.
 */
#include "scheduling/SchedulerService.h"

#include "formats/DesktopEntry.h"
#include "platform/DesktopOpen.h"
#include "platform/DisplayWatch.h"
#include "platform/FileLock.h"
#include "platform/Process.h"
#include "platform/ProcessList.h"
#include "platform/WallClockAlarm.h"
#include "scheduling/NextRun.h"
#include "scheduling/TaskScheduler.h"
#include "scheduling/TaskStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

// A run this late (the machine slept, the service was stopped) is skipped, not caught up.
constexpr qint64 MissedAfterMs = 30 * 1000;
// A run recorded this soon after a due time is that due time's run.
constexpr qint64 ClaimedWithinS = 5 * 60;

// Each line carries the service's prefix and is flushed at once, so it reaches whatever reads
// stderr even if the process ends right after.
void logLine(const QString &text) {
    const QByteArray line = QStringLiteral("tarnwick-scheduler: %1\n").arg(text).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

// Log times are local and to the minute; an invalid time, such as the next run of a task that
// never runs again, shows as "none".
QString shown(const QDateTime &t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                       : QStringLiteral("none");
}

// Maps a child's exit status to a task result. Example: status 137 gives TaskResultSignalBase + 9,
// and status 3 gives TaskResultExitBase + 3. Status 128 itself is not above 128, so it falls
// through to TaskResultExitBase + 128.
int32_t resultOfExit(int code) {
    // TryReapChild reports signal n as 128 + n; Tarnwick itself never exits above 2.
    if (code == 0)
        return TaskResultSuccess;
    if (code == 1)
        return TaskResultJobFailed;
    if (code == 2)
        return TaskResultRefused;
    if (code > 128 && code <= 128 + 64)
        return TaskResultSignalBase + (code - 128);
    return TaskResultExitBase + code;
}

// The service's clock: the real one, or for tests one that starts elsewhere and
// may run faster.
class TServiceClock {
public:
    // Without TW_TEST_SCHEDULER_CLOCK, or when its first part is no ISO date-time, the clock stays
    // real. A missing or unparseable rate reads as 0, and any rate below 1 is raised to 1, so the
    // test clock never runs slower than the real one.
    TServiceClock() {
        m_realStart = QDateTime::currentMSecsSinceEpoch();
        const QStringList parts =
            qEnvironmentVariable("TW_TEST_SCHEDULER_CLOCK").split(QLatin1Char(','));
        const QDateTime base = QDateTime::fromString(parts.value(0).trimmed(), Qt::ISODate);
        if (base.isValid()) {
            m_base = base.toMSecsSinceEpoch();
            m_rate = qMax(1.0, parts.value(1).toDouble());
            m_faked = true;
        }
    }
    QDateTime now() const {
        return QDateTime::fromMSecsSinceEpoch(toService(QDateTime::currentMSecsSinceEpoch()));
    }
    // The real instant at which the service's clock shows t.
    QDateTime realAt(const QDateTime &t) const {
        if (!m_faked)
            return t;
        // Inverse of toService. Example: at rate 60, a due time 30 service minutes past the base
        // is 30 real seconds after the service started.
        return QDateTime::fromMSecsSinceEpoch(m_realStart +
                                              qint64((t.toMSecsSinceEpoch() - m_base) / m_rate));
    }
    // Service-clock milliseconds as real milliseconds.
    qint64 realMs(qint64 serviceMs) const {
        // Example: at rate 60, 120000 service milliseconds of lateness are 2000 real ones.
        return m_faked ? qint64(serviceMs / m_rate) : serviceMs;
    }

private:
    qint64 toService(qint64 real) const {
        // Example: at rate 60, 10 real seconds after start the clock shows the base plus 10
        // minutes.
        return m_faked ? m_base + qint64((real - m_realStart) * m_rate) : real;
    }
    bool m_faked = false;
    qint64 m_realStart = 0;
    qint64 m_base = 0;
    double m_rate = 1.0;
};

// A batch the service started and still watches. Exactly one of notifier and poll is set; both are
// parented to the service and deleted in checkRun.
struct TRun {
    ChildProcess child;
    QSocketNotifier *notifier = nullptr;
    QTimer *poll = nullptr;
    QString name;
};

// One readable task file: the task as read and its next due time on the service clock. The time is
// invalid when the task has no trigger or never runs again.
struct TEntry {
    TScheduledTask task;
    QDateTime next;
};

class TSchedulerService : public QObject {
public:
    // The folder is watched from construction on, but nothing is read until start.
    explicit TSchedulerService(const QString &folder) : m_folder(folder) {
        m_watcher.addPath(folder);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
                [this] { m_rescan.start(); });
        // Several files change together when a task is saved; one look afterwards.
        m_rescan.setSingleShot(true);
        m_rescan.setInterval(200);
        connect(&m_rescan, &QTimer::timeout, this, &TSchedulerService::rescan);
        connect(&m_alarm, &TWallClockAlarm::fired, this, &TSchedulerService::fireDue);
        connect(&m_alarm, &TWallClockAlarm::clockChanged, this, [this] {
            logLine(QStringLiteral(
                "the clock was changed; next runs computed afresh, runs in between skipped"));
            recomputeAll();
        });
    }

    void start() {
        // Records that still name a process that is gone are marked interrupted before the first
        // scan, so a run cut short by an earlier end of the service does not show as going on.
        clearStaleRecords();
        rescan();
    }

private:
    // The state is the service's own file: one that cannot be written (a link
    // planted in its place) is named in the log.
    static void writeState(const QString &file, const TTaskRunState &state) {
        QString error;
        if (!TTaskStoreAccess::WriteState(file, state, &error))
            logLine(QStringLiteral("%1: the run state cannot be written: %2").arg(file, error));
    }

    // Only records with a pid above 0 are touched; RunIsGoingOn decides from the record, and the
    // last run time is kept.
    void clearStaleRecords() {
        for (const QString &file : TTaskStoreAccess::TaskFiles(m_folder)) {
            TTaskRunState s = TTaskStoreAccess::ReadState(file);
            if (s.pid > 0 && !TTaskStoreAccess::RunIsGoingOn(s)) {
                s.pid = 0;
                s.pidStart = 0;
                s.lastResult = TaskResultInterrupted;
                writeState(file, s);
            }
        }
    }

    void rescan() {
        // Both maps are built in full and swapped in at the end, so a file that vanished or became
        // unreadable drops out of m_entries with no separate removal step.
        QHash<QString, TEntry> fresh;
        QHash<QString, QString> refused;
        const QDateTime now = m_clock.now();
        for (const QString &file : TTaskStoreAccess::TaskFiles(m_folder)) {
            TScheduledTask t;
            QString error;
            if (!TTaskStoreAccess::ReadTaskFile(file, &t, &error)) {
                // Said once, not at every look at the folder.
                if (m_refused.value(file) != error)
                    logLine(QStringLiteral("%1: skipped: %2").arg(file, error));
                // This is kept even when nothing is logged, so the error is said again only after
                // it changes, or after the file was read successfully in between.
                refused.insert(file, error);
                continue;
            }
            TEntry e;
            e.task = t;
            // Only the first trigger is scheduled here. A task without triggers is still kept,
            // with an invalid next run, so it holds the service open but never arms the alarm.
            if (t.TriggerCount() > 0) {
                const auto old = m_entries.constFind(file);
                // An unchanged schedule keeps its next run, so a rescan right after a
                // run never moves it.
                if (old != m_entries.constEnd() && old->task.TriggerCount() > 0 &&
                    old->task.Trigger(0) == t.Trigger(0) && old->next.isValid())
                    e.next = old->next;
                else
                    e.next = NextRunAfter(t.Trigger(0), now);
            }
            // Logged only for files that are new to the service, so repeated rescans stay quiet.
            if (!m_entries.contains(file))
                logLine(QStringLiteral("%1: %2; next run %3")
                            .arg(t.Name(),
                                 t.TriggerCount() ? TriggerInWords(t.Trigger(0))
                                                  : QStringLiteral("no trigger"),
                                 shown(e.next)));
            fresh.insert(file, e);
        }
        for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
            if (!fresh.contains(it.key()))
                logLine(QStringLiteral("%1: removed").arg(it->task.Name()));
        m_entries = fresh;
        m_refused = refused;
        // The service ends with the last task only when no batch is being watched, so a running
        // batch still gets its result recorded; in that case checkRun ends the loop later.
        if (m_entries.isEmpty() && m_runs.isEmpty()) {
            logLine(QStringLiteral("no task left; ending"));
            QCoreApplication::exit(0);
            return;
        }
        armAlarm();
    }

    // Every next run is taken afresh from now, so a run due between the old time and the new one
    // is neither fired nor reported as missed.
    void recomputeAll() {
        const QDateTime now = m_clock.now();
        for (TEntry &e : m_entries)
            e.next = e.task.TriggerCount() ? NextRunAfter(e.task.Trigger(0), now) : QDateTime();
        armAlarm();
    }

    // One alarm covers the earliest next run over all entries. With no valid next run an invalid
    // time is passed. A test clock time is mapped to the real instant at which that clock shows
    // it.
    void armAlarm() {
        QDateTime earliest;
        for (const TEntry &e : m_entries)
            if (e.next.isValid() && (!earliest.isValid() || e.next < earliest))
                earliest = e.next;
        m_alarm.setAlarm(earliest.isValid() ? m_clock.realAt(earliest) : QDateTime());
    }

    void fireDue() {
        const QDateTime now = m_clock.now();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            TEntry &e = it.value();
            // Only entries due by now are handled, and several can fall due on one alarm.
            if (!e.next.isValid() || e.next > now)
                continue;
            // Lateness is measured in real time. With the test clock at rate 60, a run 10 service
            // minutes late is only 10 real seconds late, so it still fires.
            const qint64 lateMs = m_clock.realMs(e.next.msecsTo(now));
            if (lateMs > MissedAfterMs)
                logLine(
                    QStringLiteral(
                        "%1: run of %2 skipped: missed while the machine slept or the clock jumped")
                        .arg(e.task.Name(), shown(e.next)));
            else
                fire(it.key(), e, now);
            // The next run is taken strictly after now, whether this run fired or was skipped. A
            // chain of missed repetitions therefore gives one skip message per entry, not one per
            // missed time.
            e.next = NextRunAfter(e.task.Trigger(0), qMax(now, e.next));
        }
        armAlarm();
    }

    // Under the lock the steps run in this order: read the state, check whether another service
    // claimed this due time, refuse if a run is going on, then write the claim. The batch is
    // opened only after the lock is released.
    void fire(const QString &file, const TEntry &e, const QDateTime &now) {
        const QString name = e.task.Name();
        TTaskRunState state;
        {
            // Another service may watch this folder too (one started without
            // XDG_RUNTIME_DIR, or in another session): each due run is claimed in
            // the task's state under the folder's lock, and only the service that
            // claims it first starts it.
            TFileLock lock(m_folder + QStringLiteral("/.lock"));
            // Without the lock the run is skipped rather than risk it running twice; fireDue still
            // moves the entry's next run on.
            if (!lock.locked()) {
                logLine(QStringLiteral("%1: run of %2 skipped: the task folder's lock %3/.lock "
                                       "cannot be taken: %4")
                            .arg(name, shown(e.next), m_folder, lock.error()));
                return;
            }
            QString unreadable;
            state = TTaskStoreAccess::ReadState(file, &unreadable);
            // An unreadable state also skips the run, since no claim could be checked.
            if (!unreadable.isEmpty()) {
                logLine(QStringLiteral("%1: run of %2 skipped: %3")
                            .arg(name, shown(e.next), unreadable));
                return;
            }
            // Example: with ClaimedWithinS at 300, a run due at 08:00 counts as claimed by a last
            // run recorded from 08:00 up to 08:04:59. A last run recorded at 08:05 claims nothing.
            if (state.lastRun.isValid() && state.lastRun >= e.next &&
                state.lastRun < e.next.addSecs(ClaimedWithinS)) {
                logLine(QStringLiteral(
                            "%1: run of %2 left to another scheduler service, which started it")
                            .arg(name, shown(e.next)));
                return;
            }
            // m_runs covers this service's own run; RunIsGoingOn covers a run started by another
            // service.
            if (m_runs.contains(file) || TTaskStoreAccess::RunIsGoingOn(state)) {
                logLine(
                    QStringLiteral("%1: run skipped: the previous run (pid %2) is still going on")
                        .arg(name)
                        .arg(state.pid));
                return;
            }
            // Until the batch's own process is known the claim names this service's,
            // so that readers see a run going on (and an interrupted one should the
            // service end now).
            state.lastRun = now;
            state.pid = QCoreApplication::applicationPid();
            state.pidStart = ProcessStartTime(state.pid);
            QString error;
            if (!TTaskStoreAccess::WriteState(file, state, &error)) {
                logLine(QStringLiteral("%1: run of %2 skipped: its state cannot be written: %3")
                            .arg(name, shown(e.next), error));
                return;
            }
        }
        const QString program = e.task.Program();
        // Every end before a child is watched goes through finish, which clears the claim's pid
        // and records the result. It captures state by reference, so it rewrites the claim just
        // made and keeps its lastRun.
        auto finish = [&](int32_t result, const QString &why) {
            state.lastResult = result;
            state.pid = 0;
            state.pidStart = 0;
            writeState(file, state);
            logLine(QStringLiteral("%1: %2 (result 0x%3)")
                        .arg(name, why, QString::number(uint32_t(result), 16).toUpper()));
        };
        // An empty path, or one that is not a regular file, ends the run as file-not-found without
        // opening anything.
        if (program.isEmpty() || !QFileInfo(program).isFile()) {
            finish(TaskResultFileNotFound, QStringLiteral("batch file %1 not found").arg(program));
            return;
        }
        const QString app = DefaultApplicationId(program);
        // Only a batch that opens with Tarnwick's desktop file is started; any other application,
        // or none, gives TaskResultNotTarnwick.
        if (app != TarnwickDesktopFile) {
            finish(TaskResultNotTarnwick,
                   QStringLiteral("%1 opens with %2, not with Tarnwick; nothing started")
                       .arg(program, app.isEmpty() ? QStringLiteral("no application") : app));
            return;
        }
        ChildProcess child;
        QString error;
        if (!OpenWithDefaultApplication(program, QString(), &child, &error)) {
            finish(TaskResultLaunchFailed,
                   QStringLiteral("%1 could not be opened: %2").arg(program, error));
            return;
        }
        // With no child pid the opening cannot be followed, so the run is recorded as a success at
        // once and nothing is watched.
        if (child.pid <= 0) {
            finish(TaskResultSuccess,
                   QStringLiteral("%1 handed to its application; its end cannot be seen")
                       .arg(program));
            return;
        }
        // The claim now names the batch's own process instead of the service's.
        state.pid = child.pid;
        state.pidStart = ProcessStartTime(child.pid);
        writeState(file, state);
        logLine(QStringLiteral("%1: run started: %2 (pid %3), due %4")
                    .arg(name, program)
                    .arg(child.pid)
                    .arg(shown(e.next)));
        TRun run;
        run.child = child;
        run.name = name;
        // A pidfd becomes readable when the process ends, so checkRun runs at that moment; without
        // a pidfd, checkRun is polled every second.
        if (child.pidfd >= 0) {
            run.notifier = new QSocketNotifier(child.pidfd, QSocketNotifier::Read, this);
            connect(run.notifier, &QSocketNotifier::activated, this,
                    [this, file] { checkRun(file); });
        } else {
            run.poll = new QTimer(this);
            run.poll->setInterval(1000);
            connect(run.poll, &QTimer::timeout, this, [this, file] { checkRun(file); });
            run.poll->start();
        }
        m_runs.insert(file, run);
    }

    // Called from the pidfd notifier or the poll timer. It returns early when the run was already
    // handled, which covers a notifier that fires again before its deferred deletion.
    void checkRun(const QString &file) {
        auto it = m_runs.find(file);
        if (it == m_runs.end())
            return;
        int code = 0;
        // The result is recorded before the child is reaped: until then its pid still
        // names it, so a reader never sees a record whose process is gone.
        bool ended = PeekChildEnd(it->child, &code);
        int32_t result = 0;
        if (ended)
            result = resultOfExit(code);
        else if (ProcessStartTime(it->child.pid) == 0) {
            ended = true; // gone without a status we could read
            result = TaskResultInterrupted;
        }
        if (!ended)
            return;
        // The state is read afresh rather than carried over from fire, and only the pid, its start
        // time and the result are changed.
        TTaskRunState state = TTaskStoreAccess::ReadState(file);
        state.pid = 0;
        state.pidStart = 0;
        state.lastResult = result;
        // A task file removed while its batch ran gets no state written back.
        if (QFileInfo::exists(file))
            writeState(file, state);
        TryReapChild(it->child, &code);
        // The notifier is disabled before the pidfd is closed below, and it is deleted later
        // because this code can run inside its own activated signal.
        if (it->notifier) {
            it->notifier->setEnabled(false);
            it->notifier->deleteLater();
        }
        if (it->poll)
            it->poll->deleteLater();
        if (it->child.pidfd >= 0)
            ::close(it->child.pidfd);
        const QString name = it->name;
        m_runs.erase(it);
        logLine(QStringLiteral("%1: run ended: %2 (result 0x%3)")
                    .arg(name, TaskResultText(result),
                         QString::number(uint32_t(result), 16).toUpper()));
        // When the last task was removed while a batch ran, this is what ends the service.
        if (m_entries.isEmpty() && m_runs.isEmpty())
            QCoreApplication::exit(0);
    }

    QString m_folder;
    TServiceClock m_clock;
    QFileSystemWatcher m_watcher;
    QTimer m_rescan;
    TWallClockAlarm m_alarm;
    QHash<QString, TEntry> m_entries;
    QHash<QString, QString> m_refused; // file -> why it is no task, as last said
    QHash<QString, TRun> m_runs;
};

} // namespace

// Switches are recognised in any letter case, as all of the program's are.
bool IsSchedulerMode(const QStringList &args) {
    // Only the first argument is looked at; either switch selects a mode with no GUI.
    return !args.isEmpty() &&
           (args.first().compare(QLatin1String("-scheduler-service"), Qt::CaseInsensitive) == 0 ||
            IsListTasksSwitch(args.first()));
}

bool IsListTasksSwitch(const QString &arg) {
    return arg.compare(QLatin1String("-list-tasks"), Qt::CaseInsensitive) == 0;
}

// Creates the task folder, takes the session's service lock, watches the display, then runs the
// event loop with the service. The lock is held until the loop ends.
int RunSchedulerService(QCoreApplication &app) {
    const QString folder = TaskFolder();
    if (!QDir().mkpath(folder)) {
        logLine(QStringLiteral("the task folder %1 cannot be created").arg(folder));
        return 1;
    }
    QString lockError;
    const int lock = TryLockFile(ServiceLockPath(), &lockError);
    // TryLockFile returns a negative handle both when another process holds the lock and when the
    // lock cannot be used; only the second case sets an error text.
    if (lock < 0 && !lockError.isEmpty()) {
        logLine(QStringLiteral("the lock file cannot be used: %1").arg(lockError));
        return 1;
    }
    if (lock < 0) {
        logLine(QStringLiteral("a scheduler service is already running for this session (%1)")
                    .arg(ServiceLockPath()));
        return ServiceAlreadyRunningStatus;
    }
    // A run started by the service belongs to the user: it is not ended with the service.
    std::signal(SIGPIPE, SIG_IGN);
    // If the display cannot be watched, the service runs on and ends only when no task is left.
    TDisplayWatch display;
    if (display.start()) {
        QObject::connect(&display, &TDisplayWatch::displayGone, &app, [] {
            logLine(QStringLiteral("the session's display went away; ending"));
            QCoreApplication::exit(0);
        });
        logLine(QStringLiteral("started for display %1; tasks in %2").arg(display.name(), folder));
    } else {
        logLine(QStringLiteral("started without a display (batches run headless); tasks in %1")
                    .arg(folder));
    }
    TSchedulerService service(folder);
    // The start is deferred into the running loop because QCoreApplication::exit does nothing
    // before exec, and start calls it when the folder holds no task.
    QTimer::singleShot(0, &service, [&service] { service.start(); });
    const int status = app.exec();
    ReleaseFileLock(lock);
    return status;
}

// Refused files go to stderr, one line each, so out holds only task lines; the listing always
// returns 0.
int ListTasks(QTextStream &out) {
    TTaskScheduler scheduler;
    QList<QPair<QString, QString>> refused;
    const QList<TScheduledTask> tasks = scheduler.Tasks(&refused);
    for (const auto &[file, why] : refused) {
        const QByteArray line =
            QStringLiteral("tarnwick: %1: skipped: %2\n").arg(file, why).toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    // Six fields for scripts, each free of tabs and line breaks (the reader refuses
    // names and programs holding them): name, batch file, schedule in words, next
    // run, last run, last result ("0x<hex> <text>"); "-" for a time or result
    // there is none of.
    const auto minute = [](const QDateTime &t) {
        return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                           : QStringLiteral("-");
    };
    for (const TScheduledTask &t : tasks) {
        const QString schedule =
            t.TriggerCount() ? TriggerInWords(t.Trigger(0)) : QStringLiteral("no trigger");
        // The result is tied to the most recent run time, so a task that never ran shows "-"
        // whatever LastResult holds.
        const QString result = t.MostRecentRunTime().isValid()
                                   ? QStringLiteral("0x%1 %2").arg(
                                         QString::number(uint32_t(t.LastResult()), 16).toUpper(),
                                         TaskResultText(t.LastResult()))
                                   : QStringLiteral("-");
        out << t.Name() << QLatin1Char('\t') << t.Program() << QLatin1Char('\t') << schedule
            << QLatin1Char('\t') << minute(t.NextRunTime()) << QLatin1Char('\t')
            << minute(t.MostRecentRunTime()) << QLatin1Char('\t') << result << '\n';
    }
    out.flush();
    return 0;
}

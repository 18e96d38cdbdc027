#include "scheduling/TaskScheduler.h"

#include "model/TextFile.h"
#include "platform/Clock.h"
#include "platform/FileLock.h"
#include "platform/Process.h"
#include "platform/ProcessList.h"
#include "scheduling/NextRun.h"
#include "scheduling/TaskStore.h"
#include "settings/FileAssociation.h"
#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString TaskSection = QStringLiteral("Task");
const QString TriggerSection = QStringLiteral("Trigger0");
const QString StateSection = QStringLiteral("State");
const QString TaskSuffix = QStringLiteral(".task");
const QString StateSuffix = QStringLiteral(".state");

TServiceStarter g_starter;
QString g_serviceProgram;

[[noreturn]] void fail(const QString &text) { throw TTaskSchedulerError(text); }

bool hasControl(const QString &s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Values are written in quotes, so blanks at either end survive the INI rules.
QString quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The description may hold line breaks: they are written as \n (and \ as \\).
QString escapeText(const QString &s) {
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

QString unescapeText(const QString &s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[++i];
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else
            out += n;
    }
    return out;
}

QString hexValue(uint32_t v, int digits) {
    return QLatin1Char('$') + QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString triggerTypeName(TTriggerType t) {
    switch (t) {
    case TTriggerType::Weekly:
        return QStringLiteral("weekly");
    case TTriggerType::MonthlyDate:
        return QStringLiteral("monthly");
    case TTriggerType::Daily:
        break;
    }
    return QStringLiteral("daily");
}

bool parseTriggerType(const QString &s, TTriggerType *t) {
    const QString v = s.trimmed().toLower();
    if (v == QLatin1String("daily"))
        *t = TTriggerType::Daily;
    else if (v == QLatin1String("weekly"))
        *t = TTriggerType::Weekly;
    else if (v == QLatin1String("monthly"))
        *t = TTriggerType::MonthlyDate;
    else
        return false;
    return true;
}

QDateTime parseLocal(const QString &text) {
    QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!dt.isValid())
        return dt;
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return dt;
}

TTaskTrigger &pendingTrigger(QVector<TTaskTrigger> &pending) {
    if (pending.isEmpty())
        fail(QStringLiteral("No trigger has been added to the task"));
    return pending.last();
}

QString lockPathOf(const QString &folder) { return folder + QStringLiteral("/.lock"); }

} // namespace

bool TTaskTrigger::operator==(const TTaskTrigger &o) const {
    return type == o.type && startDate == o.startDate && startTime == o.startTime &&
           daysInterval == o.daysInterval && weeksInterval == o.weeksInterval &&
           daysOfWeek == o.daysOfWeek && daysOfMonth == o.daysOfMonth && months == o.months &&
           repetitionMinutes == o.repetitionMinutes && hasEndDate == o.hasEndDate;
}

// ---- one task ---------------------------------------------------------------

void TScheduledTask::SetProgram(const QString &path) {
    if (!m_hasAction)
        fail(QStringLiteral("The task has no program action"));
    if (hasControl(path))
        fail(QStringLiteral("The program path holds a control character"));
    m_program = path;
}

void TScheduledTask::AddTrigger(TTriggerType type) {
    TTaskTrigger t;
    t.type = type;
    if (type == TTriggerType::MonthlyDate)
        t.months = 0x0FFF;
    m_pending.append(t);
}

void TScheduledTask::SetTriggerStart(const QDate &date, int hour, int minute) {
    TTaskTrigger &t = pendingTrigger(m_pending);
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        fail(QStringLiteral("The trigger's start is not a valid date and time"));
    t.startDate = date;
    t.startTime = QTime(hour, minute);
}

void TScheduledTask::ClearEndDate() { pendingTrigger(m_pending).hasEndDate = false; }

void TScheduledTask::SetRepetition(int minutes) {
    if (minutes < 0 || minutes > 1439)
        fail(QStringLiteral("The repetition must be 1 to 1439 minutes (%1)").arg(minutes));
    pendingTrigger(m_pending).repetitionMinutes = minutes;
}

void TScheduledTask::SetDailyDetails(int daysInterval) {
    pendingTrigger(m_pending).daysInterval = qMax(1, daysInterval);
}

void TScheduledTask::SetWeeklyDetails(int weeksInterval, uint32_t daysOfWeek) {
    TTaskTrigger &t = pendingTrigger(m_pending);
    t.weeksInterval = qMax(1, weeksInterval);
    t.daysOfWeek = daysOfWeek & 0x7F;
}

void TScheduledTask::SetMonthlyDetails(uint32_t daysOfMonth, uint32_t months) {
    TTaskTrigger &t = pendingTrigger(m_pending);
    t.daysOfMonth = daysOfMonth & 0x7FFFFFFF;
    t.months = months & 0x0FFF;
}

void TScheduledTask::ApplyTriggers() { m_triggers = m_pending; }

TTaskTrigger TScheduledTask::Trigger(int index) const {
    if (index < 0 || index >= m_triggers.size())
        fail(QStringLiteral("Trigger index out of bounds (%1)").arg(index));
    return m_triggers[index];
}

void TScheduledTask::SetAccount(const QString &user, const QString &) {
    // The password is dropped here on purpose: nothing on this system needs it.
    m_account = user;
}

// ---- files ------------------------------------------------------------------

QString TTaskStoreAccess::NameRefusal(const QString &name) {
    if (name.isEmpty())
        return QStringLiteral("The task name is empty");
    if (hasControl(name))
        return QStringLiteral("The task name holds a control character (such as a line break): \"%1\"")
            .arg(escapeText(name));
    return QString();
}

QString TTaskStoreAccess::FileBaseFor(const QString &name) {
    static const QRegularExpression guid(
        QStringLiteral("^\\{([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\\}$"));
    const QString token = name.mid(name.lastIndexOf(QLatin1Char('#')) + 1);
    const QRegularExpressionMatch m = guid.match(token);
    if (m.hasMatch())
        return m.captured(1).toLower();
    return QStringLiteral("task-") +
           QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QStringList TTaskStoreAccess::TaskFiles(const QString &folder) {
    QDir dir(folder);
    QStringList files;
    const QStringList names = dir.entryList({QStringLiteral("*") + TaskSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &n : names)
        files << dir.filePath(n);
    return files;
}

QString TTaskStoreAccess::StatePathOf(const QString &taskFile) {
    QString base = taskFile;
    if (base.endsWith(TaskSuffix))
        base.chop(TaskSuffix.size());
    return base + StateSuffix;
}

bool TTaskStoreAccess::ReadTaskFile(const QString &file, TScheduledTask *task, QString *error) {
    QStringList lines;
    if (!ReadTextLines(file, lines, error))
        return false;
    const TIniDocument ini(lines);
    TScheduledTask t;
    t.m_file = file;
    t.m_name = ini.readString(TaskSection, QStringLiteral("Name"), QString());
    if (t.m_name.isEmpty())
        t.m_name = QFileInfo(file).completeBaseName();
    t.m_creator = ini.readString(TaskSection, QStringLiteral("Author"), QString());
    t.m_description = unescapeText(ini.readString(TaskSection, QStringLiteral("Description"), QString()));
    t.m_program = ini.readString(TaskSection, QStringLiteral("Program"), QString());
    t.m_hasAction = !t.m_program.isEmpty();
    t.m_account = ini.readString(TaskSection, QStringLiteral("Account"), QString());
    t.m_onlyLoggedOn = ini.readBool(TaskSection, QStringLiteral("OnlyLoggedOn"), true);
    TTaskTrigger trig;
    const QDateTime start = parseLocal(ini.readString(TriggerSection, QStringLiteral("Start"), QString()));
    if (ini.sectionExists(TriggerSection) &&
        parseTriggerType(ini.readString(TriggerSection, QStringLiteral("Type"), QString()), &trig.type) &&
        start.isValid()) {
        trig.startDate = start.date();
        trig.startTime = QTime(start.time().hour(), start.time().minute());
        trig.daysInterval = qMax(1, ini.readInteger(TriggerSection, QStringLiteral("DaysInterval"), 1));
        trig.weeksInterval = qMax(1, ini.readInteger(TriggerSection, QStringLiteral("WeeksInterval"), 1));
        trig.daysOfWeek = uint32_t(ini.readInteger(TriggerSection, QStringLiteral("DaysOfWeek"), 0)) & 0x7F;
        trig.daysOfMonth = uint32_t(ini.readInteger(TriggerSection, QStringLiteral("DaysOfMonth"), 0)) & 0x7FFFFFFF;
        trig.months = uint32_t(ini.readInteger(TriggerSection, QStringLiteral("Months"), 0x0FFF)) & 0x0FFF;
        trig.repetitionMinutes = qBound(0, ini.readInteger(TriggerSection, QStringLiteral("RepetitionMinutes"), 0), 1439);
        t.m_triggers.append(trig);
    }
    t.m_pending = t.m_triggers;
    *task = t;
    return true;
}

QByteArray TTaskStoreAccess::TaskFileText(const TScheduledTask &t) {
    QStringList lines;
    lines << QStringLiteral("[Task]") << QStringLiteral("Name=") + quoted(t.m_name)
          << QStringLiteral("Author=") + quoted(escapeText(t.m_creator))
          << QStringLiteral("Description=") + quoted(escapeText(t.m_description))
          << QStringLiteral("Program=") + quoted(t.m_program)
          << QStringLiteral("Account=") + quoted(escapeText(t.m_account))
          << QStringLiteral("OnlyLoggedOn=") + QString::number(t.m_onlyLoggedOn ? 1 : 0);
    if (!t.m_triggers.isEmpty()) {
        const TTaskTrigger &g = t.m_triggers.first();
        lines << QString() << QStringLiteral("[Trigger0]") << QStringLiteral("Type=") + triggerTypeName(g.type)
              << QStringLiteral("Start=") + QDateTime(g.startDate, g.startTime).toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
        switch (g.type) {
        case TTriggerType::Daily:
            lines << QStringLiteral("DaysInterval=") + QString::number(g.daysInterval);
            break;
        case TTriggerType::Weekly:
            lines << QStringLiteral("WeeksInterval=") + QString::number(g.weeksInterval)
                  << QStringLiteral("DaysOfWeek=") + hexValue(g.daysOfWeek, 2);
            break;
        case TTriggerType::MonthlyDate:
            lines << QStringLiteral("DaysOfMonth=") + hexValue(g.daysOfMonth, 8)
                  << QStringLiteral("Months=") + hexValue(g.months, 4);
            break;
        }
        lines << QStringLiteral("RepetitionMinutes=") + QString::number(g.repetitionMinutes);
    }
    return EncodeCrLfLines(lines);
}

TTaskRunState TTaskStoreAccess::ReadState(const QString &taskFile) {
    TTaskRunState s;
    QStringList lines;
    if (!ReadTextLines(StatePathOf(taskFile), lines))
        return s;
    const TIniDocument ini(lines);
    s.lastRun = parseLocal(ini.readString(StateSection, QStringLiteral("LastRun"), QString()));
    s.lastResult = ini.readInteger(StateSection, QStringLiteral("LastResult"), 0);
    s.pid = ini.readString(StateSection, QStringLiteral("Pid"), QString()).toLongLong();
    s.pidStart = ini.readString(StateSection, QStringLiteral("PidStart"), QString()).toULongLong();
    return s;
}

bool TTaskStoreAccess::WriteState(const QString &taskFile, const TTaskRunState &s, QString *error) {
    QStringList lines;
    lines << QStringLiteral("[State]")
          << QStringLiteral("LastRun=") + (s.lastRun.isValid() ? s.lastRun.toString(Qt::ISODate) : QString())
          << QStringLiteral("LastResult=") + QString::number(s.lastResult);
    if (s.pid > 0)
        lines << QStringLiteral("Pid=") + QString::number(s.pid) << QStringLiteral("PidStart=") + QString::number(s.pidStart);
    return WriteFileAtomic(StatePathOf(taskFile), EncodeCrLfLines(lines), error);
}

bool TTaskStoreAccess::RunIsGoingOn(const TTaskRunState &s) {
    return s.pid > 0 && s.pidStart != 0 && ProcessStartTime(s.pid) == s.pidStart;
}

int32_t TTaskStoreAccess::EffectiveResult(const TTaskRunState &s) {
    if (s.pid <= 0)
        return s.lastResult;
    return RunIsGoingOn(s) ? int32_t(TaskResultRunning) : int32_t(TaskResultInterrupted);
}

void TTaskStoreAccess::FillFacts(TScheduledTask *task, const QDateTime &now) {
    const TTaskRunState s = ReadState(task->m_file);
    task->m_lastRun = s.lastRun;
    task->m_lastResult = EffectiveResult(s);
    task->m_nextRun = task->m_triggers.isEmpty() ? QDateTime() : NextRunAfter(task->m_triggers.first(), now);
}

// ---- the scheduler -----------------------------------------------------------

TTaskScheduler::TTaskScheduler(const QString &folder) : m_folder(folder.isEmpty() ? TaskFolder() : folder) {}

void TTaskScheduler::Activate() {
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
    const QString expected = m_folder + QLatin1Char('/') + TTaskStoreAccess::FileBaseFor(name) + TaskSuffix;
    QStringList files = TTaskStoreAccess::TaskFiles(m_folder);
    if (files.removeOne(expected))
        files.prepend(expected);
    for (const QString &file : files) {
        TScheduledTask t;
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
    bool anyLeft = false;
    {
        TFileLock lock(lockPathOf(m_folder));
        for (const QString &file : TTaskStoreAccess::TaskFiles(m_folder)) {
            TScheduledTask t;
            if (TTaskStoreAccess::ReadTaskFile(file, &t, nullptr) && t.m_name == name) {
                QFile f(file);
                if (!f.remove())
                    fail(QStringLiteral("The task file %1 cannot be removed: %2").arg(file, f.errorString()));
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
        TFileLock lock(lockPathOf(m_folder));
        if (!lock.locked())
            fail(QStringLiteral("The task folder %1 cannot be locked: %2").arg(m_folder, lock.error()));
        QString file = task.m_file;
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
        if (file.isEmpty()) {
            file = m_folder + QLatin1Char('/') + TTaskStoreAccess::FileBaseFor(task.m_name) + TaskSuffix;
            // The token's file may hold another task (a name changed by hand): then
            // the name's hash names this one.
            TScheduledTask other;
            if (QFileInfo::exists(file) && TTaskStoreAccess::ReadTaskFile(file, &other, nullptr) &&
                other.m_name != task.m_name)
                file = m_folder + QStringLiteral("/task-") +
                       QString::fromLatin1(QCryptographicHash::hash(task.m_name.toUtf8(), QCryptographicHash::Sha256)
                                               .toHex()
                                               .left(32)) +
                       TaskSuffix;
        }
        QString error;
        if (!WriteFileAtomic(file, TTaskStoreAccess::TaskFileText(task), &error))
            fail(QStringLiteral("The task file %1 cannot be written: %2").arg(file, error));
        task.m_file = file;
        task.m_isNew = false;
    }
    TTaskStoreAccess::FillFacts(&task, CurrentDateTime());
    QString error;
    InstallServiceAutostart(ServiceProgram(), &error);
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

QList<TScheduledTask> TTaskScheduler::Tasks() {
    QList<TScheduledTask> list;
    const QDateTime now = CurrentDateTime();
    for (const QString &file : TTaskStoreAccess::TaskFiles(m_folder)) {
        TScheduledTask t;
        if (TTaskStoreAccess::ReadTaskFile(file, &t, nullptr)) {
            TTaskStoreAccess::FillFacts(&t, now);
            list.append(t);
        }
    }
    std::sort(list.begin(), list.end(),
              [](const TScheduledTask &a, const TScheduledTask &b) { return a.Name() < b.Name(); });
    return list;
}

// ---- places and the service's start -------------------------------------------

QString TaskFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tarnwick/tasks");
}

QString ServiceLockPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/tarnwick-scheduler.lock");
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tarnwick");
    QDir().mkpath(own);
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return own + QStringLiteral("/scheduler.lock");
}

bool ServiceIsRunning() {
    const int fd = TryLockFile(ServiceLockPath());
    if (fd < 0)
        return QFileInfo::exists(ServiceLockPath());
    ReleaseFileLock(fd);
    return false;
}

QString ServiceAutostartPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tarnwick-scheduler.desktop");
}

bool InstallServiceAutostart(const QString &program, QString *error) {
    const QString path = ServiceAutostartPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder of %1 cannot be created").arg(path);
        return false;
    }
    QStringList lines;
    lines << QStringLiteral("[Desktop Entry]") << QStringLiteral("Type=Application")
          << QStringLiteral("Name=Tarnwick scheduler")
          << QStringLiteral("Comment=Runs the scheduled Tarnwick batches while you are logged on")
          << QStringLiteral("Exec=") + DesktopExecProgram(program) + QStringLiteral(" -scheduler-service")
          << QStringLiteral("NoDisplay=true") << QStringLiteral("Terminal=false");
    return WriteFileAtomic(path, lines.join(QLatin1Char('\n')).toUtf8() + '\n', error);
}

void RemoveServiceAutostart() { QFile::remove(ServiceAutostartPath()); }

QString ServiceProgram() {
    return g_serviceProgram.isEmpty() ? QCoreApplication::applicationFilePath() : g_serviceProgram;
}

void SetServiceProgram(const QString &path) { g_serviceProgram = path; }

void SetServiceStarter(TServiceStarter starter) { g_starter = std::move(starter); }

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

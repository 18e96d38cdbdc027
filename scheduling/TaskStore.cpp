#include "scheduling/TaskStore.h"

#include "formats/DesktopEntry.h"
#include "formats/IniFile.h"
#include "formats/TextFile.h"
#include "platform/FileLock.h"
#include "platform/ProcessList.h"
#include "scheduling/NextRun.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>

namespace {

const QString TaskSection = QStringLiteral("Task");
const QString TriggerSection = QStringLiteral("Trigger0");
const QString StateSection = QStringLiteral("State");
const QString StateSuffix = QStringLiteral(".state");

// A task file is a few hundred bytes; anything near this is no task file.
constexpr qint64 MaxTaskFileBytes = 1024 * 1024;
// The run state is a few lines.
constexpr qint64 MaxStateFileBytes = 64 * 1024;

QString g_serviceProgram;

bool hasControl(const QString &s) {
    return std::any_of(s.begin(), s.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Values are written in quotes, so blanks at either end survive the INI rules.
QString quoted(const QString &s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A UTF-16 unit that is half of no pair cannot be written as UTF-8.
bool isLoneSurrogate(const QString &s, qsizetype i) {
    const QChar c = s[i];
    if (c.isHighSurrogate())
        return i + 1 >= s.size() || !s[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !s[i - 1].isHighSurrogate();
    return false;
}

bool hasLoneSurrogate(const QString &s) {
    for (qsizetype i = 0; i < s.size(); ++i)
        if (isLoneSurrogate(s, i))
            return true;
    return false;
}

// The free texts (Author, Description, Account) may hold anything: a line break is
// written as \n, a tab as \t, a carriage return as \r, a backslash as \\, any other
// control character and a lone surrogate as \uXXXX. A backslash before anything
// else stands for itself, so a hand-written "DOMAIN\me" reads as it looks.
QString escapeText(const QString &s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control || isLoneSurrogate(s, i))
            out += QStringLiteral("\\u") +
                   QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool isHex4(const QString &s, qsizetype from) {
    if (from + 4 > s.size())
        return false;
    for (qsizetype i = from; i < from + 4; ++i)
        if (!isxdigit(s[i].unicode() < 128 ? s[i].toLatin1() : 'x'))
            return false;
    return true;
}

QString unescapeText(const QString &s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[i + 1];
        if (n == QLatin1Char('\\')) {
            out += n;
        } else if (n == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (n == QLatin1Char('r')) {
            out += QLatin1Char('\r');
        } else if (n == QLatin1Char('t')) {
            out += QLatin1Char('\t');
        } else if (n == QLatin1Char('u') && isHex4(s, i + 2)) {
            out += QChar(ushort(s.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 5;
            continue;
        } else {
            out += s[i];
            continue;
        }
        ++i;
    }
    return out;
}

QString hexValue(uint32_t v, int digits) {
    return QLatin1Char('$') +
           QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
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

// A trigger's start is the wall-clock date and minute the user gave. It is kept as
// those fields, never as an instant: a minute in the spring gap has no instant,
// yet it is a valid start (its run comes when the gap ends).
bool parseStart(const QString &text, QDate *date, QTime *time) {
    static const QRegularExpression plain(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d)[T ](\\d\\d:\\d\\d(?::\\d\\d(?:\\.\\d+)?)?)$"));
    const QString s = text.trimmed();
    const QRegularExpressionMatch m = plain.match(s);
    if (m.hasMatch()) {
        *date = QDate::fromString(m.captured(1), Qt::ISODate);
        *time = QTime::fromString(m.captured(2), Qt::ISODate);
    } else {
        // A date alone, or a time with its offset from UTC.
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            return false;
        const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
        *date = local.date();
        *time = local.time();
    }
    if (!date->isValid() || !time->isValid())
        return false;
    *time = QTime(time->hour(), time->minute());
    return true;
}

QString startText(const QDate &date, const QTime &time) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           time.toString(QStringLiteral("HH:mm"));
}

} // namespace

bool TTaskStoreAccess::HasControl(const QString &s) {
    return hasControl(s);
}

QString TaskStoreLockPath(const QString &folder) {
    return folder + QStringLiteral("/.lock");
}

// ---- files ------------------------------------------------------------------

QString TTaskStoreAccess::NameRefusal(const QString &name) {
    if (name.isEmpty())
        return QStringLiteral("The task name is empty");
    if (hasControl(name))
        return QStringLiteral(
                   "The task name holds a control character (such as a line break): \"%1\"")
            .arg(escapeText(name));
    if (hasLoneSurrogate(name))
        return QStringLiteral("The task name holds a character that cannot be stored (half of a "
                              "UTF-16 pair): \"%1\"")
            .arg(escapeText(name));
    return QString();
}

QString TTaskStoreAccess::FileBaseFor(const QString &name) {
    static const QRegularExpression guid(QStringLiteral(
        "^\\{([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\\}$"));
    const QString token = name.mid(name.lastIndexOf(QLatin1Char('#')) + 1);
    const QRegularExpressionMatch m = guid.match(token);
    if (m.hasMatch())
        return m.captured(1).toLower();
    return QStringLiteral("task-") +
           QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(32));
}

QStringList TTaskStoreAccess::TaskFiles(const QString &folder) {
    QDir dir(folder);
    QStringList files;
    // Every entry of the name, not only regular files: the reader names what it refuses.
    const QStringList names = dir.entryList(
        {QStringLiteral("*") + TaskFileSuffix},
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &n : names)
        files << dir.filePath(n);
    return files;
}

QString TTaskStoreAccess::StatePathOf(const QString &taskFile) {
    QString base = taskFile;
    if (base.endsWith(TaskFileSuffix))
        base.chop(TaskFileSuffix.size());
    return base + StateSuffix;
}

bool TTaskStoreAccess::ReadTaskFile(const QString &file, TScheduledTask *task, QString *error) {
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QByteArray bytes;
    QString why;
    if (!ReadRegularFile(file, MaxTaskFileBytes, &bytes, &why))
        return refuse(why);
    const TIniDocument ini(SplitLines(DecodeSettingsText(std::move(bytes))));
    if (!ini.sectionExists(TaskSection))
        return refuse(QStringLiteral("no [Task] section; not a task file"));
    // A value as it stands, for messages: control characters made visible.
    const auto shown = [](const QString &v) { return escapeText(v.left(80)); };
    TScheduledTask t;
    t.m_file = file;
    t.m_name = ini.readString(TaskSection, QStringLiteral("Name"), QString());
    // The name is the task's identity, shown in listings and logs: one the store
    // would refuse to save is no task either.
    const QString nameRefusal = NameRefusal(t.m_name);
    if (!nameRefusal.isEmpty())
        return refuse(QStringLiteral("Name: ") + nameRefusal);
    t.m_creator = unescapeText(ini.readString(TaskSection, QStringLiteral("Author"), QString()));
    t.m_description =
        unescapeText(ini.readString(TaskSection, QStringLiteral("Description"), QString()));
    t.m_program = ini.readString(TaskSection, QStringLiteral("Program"), QString());
    if (t.m_program.isEmpty())
        return refuse(QStringLiteral("Program is missing or empty: the task has nothing to run"));
    if (hasControl(t.m_program))
        return refuse(
            QStringLiteral("Program=\"%1\": holds a control character").arg(shown(t.m_program)));
    t.m_hasAction = true;
    t.m_account = unescapeText(ini.readString(TaskSection, QStringLiteral("Account"), QString()));
    const auto number = [&](const QString &section, const QString &key, int def, int low, int high,
                            const QString &range, int *value) {
        if (!ini.valueExists(section, key)) {
            *value = def;
            return true;
        }
        const QString text = ini.readString(section, key, QString());
        if (!ParseIniInteger(text, value))
            return refuse(QStringLiteral("%1=%2: not a number").arg(key, shown(text)));
        if (*value < low || *value > high)
            return refuse(QStringLiteral("%1=%2: must be %3").arg(key, shown(text), range));
        return true;
    };
    int onlyLoggedOn = 1;
    if (!number(TaskSection, QStringLiteral("OnlyLoggedOn"), 1, 0, 1, QStringLiteral("0 or 1"),
                &onlyLoggedOn))
        return false;
    t.m_onlyLoggedOn = onlyLoggedOn != 0;
    if (ini.sectionExists(TriggerSection)) {
        TTaskTrigger trig;
        const QString type = ini.readString(TriggerSection, QStringLiteral("Type"), QString());
        if (!parseTriggerType(type, &trig.type))
            return refuse(
                QStringLiteral("Type=%1: must be daily, weekly or monthly").arg(shown(type)));
        const QString start = ini.readString(TriggerSection, QStringLiteral("Start"), QString());
        if (!parseStart(start, &trig.startDate, &trig.startTime))
            return refuse(
                QStringLiteral("Start=%1: not a local date and time such as 2026-03-11T08:00")
                    .arg(shown(start)));
        int v = 0;
        switch (trig.type) {
        case TTriggerType::Daily:
            if (!number(TriggerSection, QStringLiteral("DaysInterval"), 1, 1, 32767,
                        QStringLiteral("1 to 32767"), &v))
                return false;
            trig.daysInterval = v;
            break;
        case TTriggerType::Weekly:
            if (!number(TriggerSection, QStringLiteral("WeeksInterval"), 1, 1, 52,
                        QStringLiteral("1 to 52"), &v))
                return false;
            trig.weeksInterval = v;
            if (!ini.valueExists(TriggerSection, QStringLiteral("DaysOfWeek")))
                return refuse(
                    QStringLiteral("DaysOfWeek is missing: a weekly trigger needs its days"));
            if (!number(TriggerSection, QStringLiteral("DaysOfWeek"), 0, 1, 0x7F,
                        QStringLiteral("$01 (Sunday) to $7F (every day); at least one day"), &v))
                return false;
            trig.daysOfWeek = uint32_t(v);
            break;
        case TTriggerType::MonthlyDate:
            if (!ini.valueExists(TriggerSection, QStringLiteral("DaysOfMonth")))
                return refuse(
                    QStringLiteral("DaysOfMonth is missing: a monthly trigger needs its days"));
            if (!number(
                    TriggerSection, QStringLiteral("DaysOfMonth"), 0, 1, 0x7FFFFFFF,
                    QStringLiteral("$00000001 (day 1) to $7FFFFFFF (every day); at least one day"),
                    &v))
                return false;
            trig.daysOfMonth = uint32_t(v);
            if (!number(
                    TriggerSection, QStringLiteral("Months"), 0x0FFF, 1, 0x0FFF,
                    QStringLiteral("$0001 (January) to $0FFF (every month); at least one month"),
                    &v))
                return false;
            trig.months = uint32_t(v);
            break;
        }
        if (!number(TriggerSection, QStringLiteral("RepetitionMinutes"), 0, 0, 1439,
                    QStringLiteral("0 (none) to 1439"), &v))
            return false;
        trig.repetitionMinutes = v;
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
        lines << QString() << QStringLiteral("[Trigger0]")
              << QStringLiteral("Type=") + triggerTypeName(g.type)
              << QStringLiteral("Start=") + startText(g.startDate, g.startTime);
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

TTaskRunState TTaskStoreAccess::ReadState(const QString &taskFile, QString *error) {
    TTaskRunState s;
    QByteArray bytes;
    QString why;
    const QString path = StatePathOf(taskFile);
    if (!ReadRegularFile(path, MaxStateFileBytes, &bytes, &why, LinkRule::Refuse)) {
        if (error && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
            *error = path +
                     (why.startsWith(QLatin1String("is ")) ? QStringLiteral(" ")
                                                           : QStringLiteral(": ")) +
                     why;
        return s;
    }
    const TIniDocument ini(SplitLines(DecodeSettingsText(std::move(bytes))));
    s.lastRun = parseLocal(ini.readString(StateSection, QStringLiteral("LastRun"), QString()));
    s.lastResult = ini.readInteger(StateSection, QStringLiteral("LastResult"), 0);
    s.pid = ini.readString(StateSection, QStringLiteral("Pid"), QString()).toLongLong();
    s.pidStart = ini.readString(StateSection, QStringLiteral("PidStart"), QString()).toULongLong();
    return s;
}

bool TTaskStoreAccess::WriteState(const QString &taskFile, const TTaskRunState &s, QString *error) {
    QStringList lines;
    // With its offset, so that a run in the repeated autumn hour reads back as that very instant.
    lines << QStringLiteral("[State]")
          << QStringLiteral("LastRun=") +
                 (s.lastRun.isValid()
                      ? s.lastRun.toOffsetFromUtc(s.lastRun.offsetFromUtc()).toString(Qt::ISODate)
                      : QString())
          << QStringLiteral("LastResult=") + QString::number(s.lastResult);
    if (s.pid > 0)
        lines << QStringLiteral("Pid=") + QString::number(s.pid)
              << QStringLiteral("PidStart=") + QString::number(s.pidStart);
    return WriteFileAtomicNoFollow(StatePathOf(taskFile), EncodeCrLfLines(lines), error);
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
    task->m_nextRun =
        task->m_triggers.isEmpty() ? QDateTime() : NextRunAfter(task->m_triggers.first(), now);
}

// ---- the service's places ------------------------------------------------------

QString ServiceLockPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/tarnwick-scheduler.lock");
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/tarnwick");
    QDir().mkpath(own);
    QFile::setPermissions(own,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return own + QStringLiteral("/scheduler.lock");
}

bool ServiceIsRunning() {
    // A lock file that is a link counts as not running: the service started then
    // refuses it and says why.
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
          << QStringLiteral("Exec=") + DesktopExecProgram(program) +
                 QStringLiteral(" -scheduler-service")
          << QStringLiteral("NoDisplay=true") << QStringLiteral("Terminal=false");
    return WriteFileAtomic(path, lines.join(QLatin1Char('\n')).toUtf8() + '\n', error);
}

void RemoveServiceAutostart() {
    QFile::remove(ServiceAutostartPath());
}

QString ServiceProgram() {
    return g_serviceProgram.isEmpty() ? QCoreApplication::applicationFilePath() : g_serviceProgram;
}

void SetServiceProgram(const QString &path) {
    g_serviceProgram = path;
}

#include "execution/RunHistory.h"

#include "formats/TextFile.h"
#include "model/Helpers.h"
#include "platform/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>

namespace {

const QString LogHeader = QStringLiteral("Tarnwick log for file ");
const QByteArray RecordMagic = QByteArrayLiteral("Tarnwick run record 1");
const QString LogSuffix = QStringLiteral(".txt");
const QString RecordSuffix = QStringLiteral(".run");

// Logs written by older versions are in the system's single-byte code page; ours in
// UTF-8. Deciding line by line also copes with a log that holds both.
QString decodeLine(const QByteArray &bytes) {
    bool ascii = true;
    for (const char b : bytes)
        ascii = ascii && uchar(b) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeWindows1252(bytes);
    return text;
}

QByteArray chomp(QByteArray line) {
    while (!line.isEmpty() && (line.endsWith('\n') || line.endsWith('\r')))
        line.chop(1);
    return line;
}

QString escapeField(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeField(const QString &text) {
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text.at(++i);
        out += n == QLatin1Char('t')   ? QChar(u'\t')
               : n == QLatin1Char('n') ? QChar(u'\n')
               : n == QLatin1Char('r') ? QChar(u'\r')
                                       : n;
    }
    return out;
}

// Start times are the wall-clock times the runs wrote, kept without a time zone (as
// UTC): thousands of conversions to local time would each ask the system for its zone.
QDateTime wallClock(const QDate &date, const QTime &time) {
    return QDateTime(date, time, Qt::UTC);
}

// "yyyy-MM-ddTHH:mm:ss.zzz"
QDateTime parseStart(const QString &text) {
    if (text.size() < 19 || text.at(4) != QLatin1Char('-') || text.at(10) != QLatin1Char('T'))
        return {};
    const QStringView v(text);
    const QDate date(v.mid(0, 4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt());
    const QTime time(v.mid(11, 2).toInt(), v.mid(14, 2).toInt(), v.mid(17, 2).toInt(),
                     text.size() >= 23 ? v.mid(20, 3).toInt() : 0);
    if (!date.isValid() || !time.isValid())
        return {};
    return wallClock(date, time);
}

// ---- the record -------------------------------------------------------------------

bool readRecord(const QString &recordPath, TRunDetail *detail, bool withJobs) {
    QFile f(recordPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (chomp(f.readLine(256)) != RecordMagic)
        return false;
    TRunInfo &info = detail->info;
    bool haveStart = false, haveResult = false, haveDuration = false, inJobs = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(chomp(f.readLine()));
        if (!inJobs) {
            if (line == QLatin1String("jobs")) {
                inJobs = true;
                if (!withJobs)
                    break;
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QStringView key = QStringView(line).left(eq);
            const QString value = line.mid(eq + 1);
            if (key == QLatin1String("batch")) {
                info.batchPath = unescapeField(value);
            } else if (key == QLatin1String("start")) {
                info.start = parseStart(value);
                haveStart = info.start.isValid();
            } else if (key == QLatin1String("duration")) {
                info.durationSecs = value.toLongLong(&haveDuration);
            } else if (key == QLatin1String("span")) {
                detail->spanMs = value.toLongLong();
            } else if (key == QLatin1String("failed")) {
                info.failedJobs = value.toInt();
            } else if (key == QLatin1String("result")) {
                haveResult = true;
                if (value == QLatin1String("succeeded"))
                    info.result = RunResult::Succeeded;
                else if (value == QLatin1String("failed"))
                    info.result = RunResult::Failed;
                else if (value == QLatin1String("cancelled"))
                    info.result = RunResult::Cancelled;
                else
                    haveResult = false;
            }
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 5)
            continue;
        TRunJob job;
        job.startMs = fields[0].toLongLong();
        job.endMs = fields[1].toLongLong();
        job.failed = fields[2] == QLatin1String("failed");
        job.command = unescapeField(fields[3]);
        job.file = unescapeField(fields[4]);
        detail->jobs.append(job);
    }
    // A record cut short (the disk ran full, say) is no record: the log still tells.
    return haveStart && haveResult && haveDuration && (inJobs || !withJobs);
}

// ---- the log ----------------------------------------------------------------------

struct MonthNames {
    QVector<QPair<QString, int>> names;
    MonthNames() {
        for (const QLocale &locale : {QLocale::system(), QLocale::c()})
            for (int m = 1; m <= 12; ++m)
                for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
                    names.append({locale.monthName(m, type).toLower(), m});
    }
    int find(const QString &text) const {
        const QString lower = text.toLower();
        for (const auto &n : names)
            if (n.first == lower)
                return n.second;
        return 0;
    }
};

// The start as the log's name gives it: "mmmddyyyy_hhmmss" after "Log_".
QDateTime startFromName(const QString &logPath) {
    static const QRegularExpression re(
        QStringLiteral("Log_(.+)(\\d{2})(\\d{4})_(\\d{2})(\\d{2})(\\d{2})\\.txt$"));
    const QRegularExpressionMatch m = re.match(logPath);
    if (!m.hasMatch())
        return {};
    static const MonthNames months;
    const int month = months.find(m.captured(1));
    if (month == 0)
        return {};
    const QDate date(m.captured(3).toInt(), month, m.captured(2).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return wallClock(date, time);
}

// A stamped line: the date and time in the system's formats, ": ", the message. Only
// the time of day is taken (h:mm:ss, with AM or PM after it where the format has
// them); the date comes from the log's name. Read without a regular expression: a
// week of logs has a million lines.
bool splitStamp(const QString &line, int *secOfDay, QString *message) {
    const qsizetype limit = std::min<qsizetype>(line.size(), 80);
    const QChar *c = line.constData();
    auto digit = [&](qsizetype i) {
        return i < limit && c[i].unicode() >= '0' && c[i].unicode() <= '9';
    };
    for (qsizetype i = 0; i + 4 < limit; ++i) {
        if (c[i] != QLatin1Char(':') || !digit(i - 1) || !digit(i + 1) || !digit(i + 2) ||
            c[i + 3] != QLatin1Char(':') || !digit(i + 4) || !digit(i + 5) || digit(i + 6))
            continue;
        const qsizetype h0 = i >= 2 && digit(i - 2) ? i - 2 : i - 1;
        int hour = QStringView(line).mid(h0, i - h0).toInt();
        const int minute = QStringView(line).mid(i + 1, 2).toInt();
        const int second = QStringView(line).mid(i + 4, 2).toInt();
        // The stamp ends at the first ": " after the time (a zone or AM/PM may come first).
        const qsizetype end = line.indexOf(QLatin1Char(':'), i + 6);
        if (end < 0 || end > i + 6 + 40)
            return false;
        const QStringView rest = QStringView(line).mid(i + 6, end - i - 6);
        if (rest.contains(QLatin1String("PM"), Qt::CaseInsensitive) && hour < 12)
            hour += 12;
        else if (rest.contains(QLatin1String("AM"), Qt::CaseInsensitive) && hour == 12)
            hour = 0;
        *secOfDay = hour * 3600 + minute * 60 + second;
        qsizetype from = end + 1;
        if (from < line.size() && line.at(from) == QLatin1Char(' '))
            ++from;
        *message = line.mid(from);
        return true;
    }
    return false;
}

// The first status line of each command, and the command it stands for.
struct JobStart {
    const char *prefix;
    const char *command;
};
const JobStart JobStarts[] = {
    {"Passing Remark ", "Remark"},
    {"Running ", "Run"},
    {"Copying text \"", "Text to Clipboard"},
    {"Copying ", "Copy"},
    {"Renaming ", "Rename"},
    {"Creating Directory ", "MakeDir"},
    {"Deleting file(s) ", "Delete"},
    {"Deleting directory ", "DelTree"},
    {"Ending Process ", "End Process"},
    {"Killing Process ", "Kill Process"},
};

const QString VelloranMissing =
    QStringLiteral("Velloran executable not found! Please set path in settings menu.");

// The texts with which a job reports that it failed.
bool isFailureText(const QString &m) {
    static const QStringList exact{
        QStringLiteral("Run Error!"),
        VelloranMissing,
        QStringLiteral("Rename error!"),
        QStringLiteral("MakeDir error!"),
        QStringLiteral("Process not found or access denied!"),
        QStringLiteral("Delete Error - at least one file could not be deleted!"),
        QStringLiteral("No file name given, nothing deleted."),
        QStringLiteral("The clipboard cannot be reached."),
        QStringLiteral("File not found!"),
        QStringLiteral("ERROR : folder recursion, Can't copy !"),
    };
    static const QStringList starts{
        QStringLiteral("Error! I can't copy "), QStringLiteral("failed to copy: "),
        QStringLiteral("I can't copy, "),       QStringLiteral("Execution failed :"),
        QStringLiteral("Error on creating "),   QStringLiteral("Read error on "),
        QStringLiteral("Write error on "),      QStringLiteral("Failed to delete "),
    };
    if (exact.contains(m))
        return true;
    for (const QString &s : starts)
        if (m.startsWith(s))
            return true;
    return m.endsWith(QLatin1String(" missing or corrupted or opened for exclusive use"));
}

QString stripDots(QString text) {
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}

// What a job's first line says about its command and file.
void describeJob(const QString &message, const JobStart &start, TRunJob *job) {
    QString rest = stripDots(message.mid(int(qstrlen(start.prefix))));
    job->command = QLatin1String(start.command);
    if (job->command == QLatin1String("Run")) {
        for (const char *cut : {" with param ", " with instance "}) {
            const qsizetype at = rest.indexOf(QLatin1String(cut));
            if (at >= 0) {
                rest.truncate(at);
                job->command = QStringLiteral("Run Velloran");
            }
        }
        if (QFileInfo(rest).completeBaseName().compare(QLatin1String("Velloran"),
                                                       Qt::CaseInsensitive) == 0)
            job->command = QStringLiteral("Run Velloran");
    } else if (job->command == QLatin1String("Copy") || job->command == QLatin1String("Rename")) {
        const qsizetype to = rest.lastIndexOf(QLatin1String(" to "));
        if (to >= 0)
            rest.truncate(to);
    } else if (job->command == QLatin1String("Text to Clipboard")) {
        if (rest.endsWith(QLatin1String("\" to Clipboard")))
            rest.chop(14);
    }
    job->file = rest;
}

struct LogScan {
    TRunDetail *detail;
    bool withJobs;
    int startSec = -1;  // time of day of the start
    int lastSec = -1;   // of the latest stamped line
    qint64 days = 0;    // midnights passed
    qint64 lastRel = 0; // seconds from the start of the latest stamped line
    qint64 summarySecs = -1;
    bool cancelled = false;
    bool emptyBatch = false;
    bool delayOpen = false; // a delay began the current job; its first line is still to come
    int jobs = 0;
    bool currentFailed = false;

    void startJob(qint64 rel) {
        ++jobs;
        currentFailed = false;
        if (withJobs) {
            TRunJob job;
            job.startMs = rel * 1000;
            detail->jobs.append(job);
        }
    }
    void failCurrent() {
        if (jobs == 0 || currentFailed)
            return;
        currentFailed = true;
        ++detail->info.failedJobs;
        if (withJobs)
            detail->jobs.last().failed = true;
    }
    bool currentIs(const char *command) const {
        return withJobs && !detail->jobs.isEmpty() &&
               detail->jobs.last().command == QLatin1String(command);
    }

    void stamped(int sec, const QString &m) {
        if (startSec < 0)
            startSec = sec;
        if (lastSec >= 0 && sec + 3600 < lastSec)
            ++days; // past midnight
        lastSec = sec;
        lastRel = days * 86400 + sec - startSec;
        if (lastRel < 0)
            lastRel += 86400; // a start taken from the name just before midnight

        if (m.startsWith(QLatin1String("Batch completed in "))) {
            static const QRegularExpression re(QStringLiteral(
                "^Batch completed in (\\d+) hours (\\d+) minutes (\\d+) seconds\\.$"));
            const QRegularExpressionMatch match = re.match(m);
            if (match.hasMatch())
                summarySecs = match.captured(1).toLongLong() * 3600 +
                              match.captured(2).toLongLong() * 60 + match.captured(3).toLongLong();
            return;
        }
        if (m == QLatin1String("Batch cancelled.")) {
            cancelled = true;
            return;
        }
        if (m == QLatin1String("No jobs found, batch file empty !?")) {
            emptyBatch = true;
            return;
        }
        if (m.startsWith(QLatin1String("Halting execution for "))) {
            startJob(lastRel);
            if (withJobs)
                detail->jobs.last().command = QStringLiteral("Delay");
            delayOpen = true;
            return;
        }
        for (const JobStart &s : JobStarts) {
            if (!m.startsWith(QLatin1String(s.prefix)))
                continue;
            // The copy engine makes the target's folders with the MakeDir job's words.
            if (qstrcmp(s.command, "MakeDir") == 0 && currentIs("Copy") && !delayOpen)
                break;
            if (!delayOpen)
                startJob(lastRel);
            delayOpen = false;
            if (withJobs)
                describeJob(m, s, &detail->jobs.last());
            return;
        }
        if (m == VelloranMissing) {
            if (!delayOpen)
                startJob(lastRel);
            delayOpen = false;
            if (withJobs) {
                detail->jobs.last().command = QStringLiteral("Run Velloran");
                detail->jobs.last().file.clear();
            }
        }
        if (isFailureText(m))
            failCurrent();
    }

    // A line of a message that spans several (the delete results).
    void continued(const QString &m) {
        if (isFailureText(m))
            failCurrent();
    }
};

bool readLog(const QString &logPath, TRunDetail *detail, bool withJobs) {
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString first = decodeLine(chomp(f.readLine(64 * 1024)));
    if (!first.startsWith(LogHeader))
        return false;
    TRunInfo &info = detail->info;
    info.batchPath = first.mid(LogHeader.size());
    info.start = startFromName(logPath);
    LogScan scan{detail, withJobs};
    if (info.start.isValid())
        scan.startSec = info.start.time().msecsSinceStartOfDay() / 1000;
    int sec = 0;
    QString message;
    while (!f.atEnd()) {
        const QString line = decodeLine(chomp(f.readLine()));
        if (splitStamp(line, &sec, &message))
            scan.stamped(sec, message);
        else
            scan.continued(line);
    }
    if (!info.start.isValid()) {
        // A log renamed by hand: its start is its first stamp, on the day it was written.
        const QDateTime written = QFileInfo(logPath).lastModified();
        const int startSec = scan.startSec < 0 ? 0 : scan.startSec;
        info.start = wallClock(written.date(), QTime(0, 0).addSecs(startSec)).addDays(-scan.days);
    }
    detail->spanMs = scan.lastRel * 1000;
    const bool ended = scan.summarySecs >= 0 || scan.emptyBatch;
    if (!ended) {
        info.result = RunResult::Unfinished;
        info.durationSecs = -1;
    } else {
        info.result = scan.cancelled        ? RunResult::Cancelled
                      : info.failedJobs > 0 ? RunResult::Failed
                                            : RunResult::Succeeded;
        if (scan.summarySecs >= 0) {
            // The summary leaves whole days out; the stamps still count them.
            const qint64 days = (scan.lastRel - scan.summarySecs + 43200) / 86400;
            info.durationSecs = scan.summarySecs + (days > 0 ? days * 86400 : 0);
        } else {
            info.durationSecs = std::max<qint64>(1, scan.lastRel); // as the summary would count it
        }
    }
    return true;
}

bool readRun(const QString &logPath, bool hasRecord, TRunDetail *detail, bool withJobs) {
    if (hasRecord) {
        TRunDetail fromRecord;
        if (readRecord(RunRecordPath(logPath), &fromRecord, withJobs)) {
            *detail = fromRecord;
            detail->info.logPath = logPath;
            return true;
        }
    }
    *detail = TRunDetail();
    if (!readLog(logPath, detail, withJobs))
        return false;
    detail->info.logPath = logPath;
    return true;
}

QString cleanAbsolute(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString RunResultName(RunResult result) {
    switch (result) {
    case RunResult::Succeeded:
        return QStringLiteral("succeeded");
    case RunResult::Failed:
        return QStringLiteral("failed");
    case RunResult::Cancelled:
        return QStringLiteral("cancelled");
    case RunResult::Unfinished:
        break;
    }
    return QStringLiteral("unfinished");
}

QString RunRecordPath(const QString &logPath) {
    QString base = logPath;
    if (base.endsWith(LogSuffix))
        base.chop(LogSuffix.size());
    return base + RecordSuffix;
}

bool WriteRunRecord(const QString &logPath, const TRunInfo &info, const QVector<TRunJob> &jobs,
                    QString *error, qint64 shiftMs) {
    QByteArray head = RecordMagic + '\n';
    head += "batch=" + escapeField(info.batchPath).toUtf8() + '\n';
    head +=
        "start=" + info.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8() + '\n';
    head += "duration=" + QByteArray::number(info.durationSecs) + '\n';
    qint64 span = info.durationSecs * 1000;
    for (const TRunJob &job : jobs)
        span = std::max(span, job.endMs + shiftMs);
    head += "span=" + QByteArray::number(span) + '\n';
    head += "result=" + RunResultName(info.result).toUtf8() + '\n';
    head += "failed=" + QByteArray::number(info.failedJobs) + '\n';
    head += "jobs\n";
    // Whole or not at all: a half record would hide what the log says. The job lines go
    // out one by one, so a long run's record is never held in memory a second time. The
    // record is not forced to the disk: the log beside it is not either, and a run would
    // otherwise wait for every file the run itself wrote to reach the disk.
    const QString path = RunRecordPath(logPath);
    QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
    bool ok = f.open() && f.write(head) == head.size();
    for (int i = 0; ok && i < jobs.size(); ++i) {
        const TRunJob &job = jobs[i];
        const QByteArray line =
            QByteArray::number(job.startMs + shiftMs) + '\t' +
            QByteArray::number(job.endMs + shiftMs) + '\t' + (job.failed ? "failed" : "ok") + '\t' +
            escapeField(job.command).toUtf8() + '\t' + escapeField(job.file).toUtf8() + '\n';
        ok = f.write(line) == line.size();
    }
    if (ok) {
        // Readable by whoever may read its log.
        const QFileDevice::Permissions logMode = QFile::permissions(logPath);
        if (logMode)
            f.setPermissions(logMode);
        f.close();
        ok = f.error() == QFileDevice::NoError;
    }
    // A record left by an earlier run in the same second gives way; until the new one
    // takes its name, readers fall back to the log.
    if (ok && QFileInfo::exists(path))
        QFile::remove(path);
    if (!ok || !f.rename(path)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.setAutoRemove(false);
    return true;
}

bool ReadRunInfo(const QString &logPath, TRunInfo *info) {
    TRunDetail detail;
    if (!readRun(logPath, QFileInfo::exists(RunRecordPath(logPath)), &detail, false))
        return false;
    *info = detail.info;
    return true;
}

bool ReadRunDetail(const QString &logPath, TRunDetail *detail) {
    if (!readRun(logPath, QFileInfo::exists(RunRecordPath(logPath)), detail, true))
        return false;
    // A bar runs from its job's start to the next job's start, the last to the run's end.
    for (int i = 0; i + 1 < detail->jobs.size(); ++i)
        if (detail->jobs[i].endMs < detail->jobs[i + 1].startMs)
            detail->jobs[i].endMs = detail->jobs[i + 1].startMs;
    if (!detail->jobs.isEmpty() && detail->jobs.last().endMs < detail->spanMs)
        detail->jobs.last().endMs = detail->spanMs;
    return true;
}

bool SameBatch(const QString &runBatchPath, const QString &batchPath) {
    if (runBatchPath.isEmpty() || batchPath.isEmpty())
        return false;
    if (runBatchPath == batchPath)
        return true;
    // Older logs may name the batch as it was given on the command line, relative to a
    // folder nobody knows any more.
    if (!QFileInfo(runBatchPath).isAbsolute())
        return false;
    const QString a = cleanAbsolute(runBatchPath);
    const QString b = cleanAbsolute(batchPath);
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool ListRuns(const QString &folder, QVector<TRunInfo> *runs, QString *error,
              const QString &batchFilter) {
    runs->clear();
    const QFileInfo fi(QDir::cleanPath(folder)); // "file/" would not even exist
    if (!fi.exists())
        return true;
    if (!fi.isDir()) {
        if (error)
            *error = QStringLiteral("not a folder");
        return false;
    }
    // The kind of each entry comes with the listing: no look at each file of thousands.
    QList<FolderEntry> entries;
    errno = 0;
    if (!ListFolder(folder, &entries)) {
        if (error)
            *error = errno ? qt_error_string(errno) : QStringLiteral("cannot be listed");
        return false;
    }
    QStringList names;
    names.reserve(entries.size());
    for (const FolderEntry &e : entries)
        if (e.kind == EntryKind::File)
            names.append(e.name);
    const QSet<QString> present(names.cbegin(), names.cend());
    const QString base = AddBackslash(folder);
    const QString filter = batchFilter.isEmpty() ? QString() : cleanAbsolute(batchFilter);
    QHash<QString, bool> sameAsFilter; // one answer per batch path
    for (const QString &name : names) {
        if (name.endsWith(RecordSuffix) &&
            present.contains(name.chopped(RecordSuffix.size()) + LogSuffix))
            continue; // a record is read with its log
        const QString path = base + name;
        const bool hasRecord = name.endsWith(LogSuffix) &&
                               present.contains(name.chopped(LogSuffix.size()) + RecordSuffix);
        TRunDetail detail;
        if (!readRun(path, hasRecord, &detail, false))
            continue;
        if (!filter.isEmpty()) {
            auto it = sameAsFilter.constFind(detail.info.batchPath);
            if (it == sameAsFilter.constEnd())
                it = sameAsFilter.insert(detail.info.batchPath,
                                         SameBatch(detail.info.batchPath, filter));
            if (!it.value())
                continue;
        }
        runs->append(detail.info);
    }
    // Comparing local date-times converts them each time; once per run is enough.
    QVector<QPair<qint64, int>> order;
    order.reserve(runs->size());
    for (int i = 0; i < runs->size(); ++i)
        order.append({runs->at(i).start.toMSecsSinceEpoch(), i});
    std::sort(order.begin(), order.end(),
              [runs](const QPair<qint64, int> &a, const QPair<qint64, int> &b) {
                  if (a.first != b.first)
                      return a.first < b.first;
                  return runs->at(a.second).logPath < runs->at(b.second).logPath;
              });
    QVector<TRunInfo> sorted;
    sorted.reserve(runs->size());
    for (const auto &o : order)
        sorted.append(std::move((*runs)[o.second]));
    *runs = std::move(sorted);
    return true;
}

int RemoveOldRunLogs(const QString &folder, const QString &batchPath, int days,
                     const QDateTime &now, const FileRemover &remove) {
    if (days <= 0 || batchPath.isEmpty())
        return 0;
    const QDateTime limit = now.addDays(-days);
    QList<FolderEntry> entries;
    if (!ListFolder(folder, &entries))
        return 0;
    // The batch's logs are named after it (the header still decides): the others of a
    // folder of thousands need not even be looked at.
    QString stem = batchPath.mid(batchPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (stem.lastIndexOf(QLatin1Char('.')) >= 0)
        stem.truncate(stem.lastIndexOf(QLatin1Char('.')));
    const QString prefix = stem + QStringLiteral("Log_");
    const QString base = AddBackslash(folder);
    int removed = 0;
    for (const FolderEntry &entry : entries) {
        const QString &name = entry.name;
        if (entry.kind != EntryKind::File || !name.startsWith(prefix) || !name.endsWith(LogSuffix))
            continue;
        const QString path = base + name;
        const QFileInfo info(path);
        if (info.lastModified() >= limit)
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString first = decodeLine(chomp(f.readLine(64 * 1024)));
        f.close();
        if (!first.startsWith(LogHeader) || !SameBatch(first.mid(LogHeader.size()), batchPath))
            continue;
        if (!remove(path))
            continue;
        ++removed;
        const QString record = RunRecordPath(path);
        if (QFileInfo::exists(record))
            remove(record);
    }
    return removed;
}

#include "execution/RunLog.h"

#include "execution/ProgressView.h"
#include "model/Messages.h"
#include "platform/Clock.h"
#include "settings/Config.h"

#include <QFile>
#include <QLocale>

QString RunLogFile;
bool RunLogActive = false;
QString RunLogError;
QString RunLogErrorFile;

namespace {

bool g_inRun = false;
std::function<IProgressView *()> g_runMemo;

// The log of the current run stays open from its first line to StopRunLog: every line
// is still one write reaching the file at once, so a reader sees each whole line as
// soon as it is logged, without opening the file again for each.
QFile &openLog() {
    static QFile file;
    return file;
}

bool failed(QFile &f, QString *error) {
    if (error)
        *error = f.errorString();
    f.close();
    return false;
}

bool writeLine(const QString &line, bool create, QString *error) {
    if (RunLogFile.isEmpty())
        return true;
    QFile &f = openLog();
    if (create || !f.isOpen() || f.fileName() != RunLogFile) {
        f.close();
        f.setFileName(RunLogFile);
        const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                         (create ? QIODevice::Truncate : QIODevice::Append);
        if (!f.open(mode))
            return failed(f, error);
    }
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (f.write(bytes) != bytes.size())
        return failed(f, error);
    return true;
}

} // namespace

IProgressView *StatusMemo() {
    if (g_inRun)
        return g_runMemo ? g_runMemo() : nullptr;
    IProgressView *form = ProgressForm();
    return form && Config.ShowMess ? form : nullptr;
}

StatusMemoScope::StatusMemoScope(std::function<IProgressView *()> memo)
    : m_previous(std::move(g_runMemo)), m_hadPrevious(g_inRun) {
    g_runMemo = std::move(memo);
    g_inRun = true;
}

StatusMemoScope::~StatusMemoScope() {
    g_runMemo = std::move(m_previous);
    g_inRun = m_hadPrevious;
}

QString LogTimestamp() {
    // A run logs many lines a second; the text changes only with the second. The
    // cached text is used only within a second of making it, so that a local second
    // repeated when the clocks go back gets its own zone name.
    static QDate lastDate;
    static int lastSecond = -1;
    static uint32_t madeAt = 0;
    static QString last;
    const QDateTime now = CurrentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const int second = time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
    const uint32_t tick = TickCount();
    if (second >= 0 && second == lastSecond && date == lastDate && tick - madeAt < 1000u)
        return last;
    const QLocale locale = QLocale::system();
    last = locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(time, QLocale::LongFormat);
    lastDate = date;
    lastSecond = second;
    madeAt = tick;
    return last;
}

bool log_Create(const QString &line, QString *error) {
    return writeLine(line, true, error);
}

bool log_Append(const QString &line, QString *error) {
    return writeLine(line, false, error);
}

void log_Close() {
    openLog().close();
}

void ShowStatus(const QString &message) {
    TraceStep(QStringLiteral("status: ") + message);
    const QString stamped = LogTimestamp() + QStringLiteral(": ") + message;
    if (RunLogActive) {
        QString error;
        if (!log_Append(stamped, &error)) {
            RunLogActive = false;
            RunLogError = error.isEmpty() ? QStringLiteral("unknown error") : error;
            RunLogErrorFile = RunLogFile;
        }
    }
    if (IProgressView *form = StatusMemo())
        form->addMemoLine(message.isEmpty() ? QString() : stamped);
}

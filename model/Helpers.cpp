#include "model/Helpers.h"

#include "model/Globals.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

QString AddBackslash(const QString &path) {
    if (path.isEmpty())
        return path;
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString FolderPart(const QString &path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsExistingFolder(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void CreateDirPath(const QString &path) {
    QString p = path;
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    // "/" alone and very short texts are roots or nothing to create.
    if (p.size() < 1 || QFileInfo(p).isDir())
        return;
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        CreateDirPath(p.left(slash + 1));
    QDir().mkdir(p);
}

namespace {
QElapsedTimer &sinceEventPass() {
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void ProcessMessages() {
    sinceEventPass().start();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool EventPassDue() {
    const QElapsedTimer &t = sinceEventPass();
    return !t.isValid() || t.elapsed() >= EventPassIntervalMs;
}

bool LongWorkGoesOn() {
    if (EventPassDue())
        ProcessMessages();
    return !BatchCancelled;
}

void WaitWithMessages(int ms) {
    const uint32_t start = TickCount();
    for (;;) {
        if (BatchCancelled)
            return;
        // Short naps keep the window answering; the last one ends on time (ticks are
        // whole milliseconds, so "more than ms" is what makes at least ms).
        const uint32_t waited = TickCount() - start;
        if (ms < 0 || waited > uint32_t(ms))
            return;
        SleepMs(int(std::min<uint32_t>(10, uint32_t(ms) - waited + 1)));
        ProcessMessages();
    }
}

#include "execution/Launcher.h"

#include "model/Globals.h"
#include "model/Messages.h"
#include "platform/DesktopOpen.h"
#include "platform/Process.h"
#include "platform/X11Windows.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int StillActive = 259;
RunFileReport g_report;
bool g_endAwaitedOnBreak = false;

int failWith(const QString &reason) {
    TraceStep(QStringLiteral("io_RunFile failed: ") + reason);
    g_report.failure = reason;
    return -1;
}

// Ends an awaited program whose wait was broken off, when the run is being terminated.
bool endIfTerminating(const ChildProcess &child) {
    if (!g_endAwaitedOnBreak)
        return false;
    TraceStep(QStringLiteral("ending awaited process group %1").arg(child.pid));
    return EndChildGroup(child, SIGTERM, 3000);
}

bool waitBroken() {
    return BatchCancelled || AppClosing;
}

ProcessPriority priorityOf(const QString &text) {
    if (text == QLatin1String("Idle"))
        return ProcessPriority::Idle;
    if (text == QLatin1String("High"))
        return ProcessPriority::High;
    if (text == QLatin1String("RealTime"))
        return ProcessPriority::RealTime;
    return ProcessPriority::Normal;
}

// Blanks and control characters at both ends, as a command line is cleaned.
QString trimmedText(const QString &text) {
    int start = 0;
    int end = text.size();
    while (start < end && text.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(start, end - start);
}

// Sleeps until the child ends or the event loop has handled something, which may be the
// click that sets BatchCancelled. No polling: the pidfd wakes the loop when the child ends.
class ChildWaiter {
public:
    explicit ChildWaiter(const ChildProcess &child) : child_(child) {
        if (!QCoreApplication::instance())
            return;
        loop_ = std::make_unique<QEventLoop>();
        if (child.pidfd >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(child.pidfd, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, loop_.get(),
                             [this] { notifier_->setEnabled(false); });
        } else {
            // No pidfd from this kernel: look now and then instead.
            timer_ = std::make_unique<QTimer>();
            timer_->start(50);
        }
    }
    // Returns true once the child has ended (and is reaped).
    bool step() {
        if (ended_ || (ended_ = TryReapChild(child_, &code_)))
            return true;
        if (loop_) {
            loop_->processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            // No event loop to keep alive: sleep on the pidfd, looking at the flags now and
            // then in case a signal handler sets them.
            pollfd p{child_.pidfd, POLLIN, 0};
            if (child_.pidfd >= 0)
                ::poll(&p, 1, 250);
            else
                ::usleep(50000);
        }
        ended_ = TryReapChild(child_, &code_);
        return ended_;
    }
    // Looks without waiting.
    bool check() { return ended_ || (ended_ = TryReapChild(child_, &code_)); }
    bool ended() const { return ended_; }
    int exitCode() const { return code_; }

private:
    ChildProcess child_;
    std::unique_ptr<QEventLoop> loop_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> timer_;
    bool ended_ = false;
    int code_ = StillActive;
};

// Closes the pidfd of a child whose end was read, or hands the child to the reaper.
void release(const ChildProcess &child, bool ended) {
    if (!ended) {
        ReapInBackground(child);
        return;
    }
    if (child.pidfd >= 0)
        ::close(child.pidfd);
}

int runExecutable(const QString &program, const QString &workingDir, const QString &parameter,
                  const QString &priority, bool maximised, bool minimised, bool wait) {
    ChildProcess child;
    QString error;
    if (!SpawnProgram(program, QProcess::splitCommand(parameter), workingDir, priorityOf(priority),
                      &child, &error, !wait))
        return failWith(error);
    X11ApplyWindowStateLater(quint32(child.pid), maximised, minimised);
    if (!wait) {
        release(child, false);
        return StillActive;
    }
    ChildWaiter waiter(child);
    if (!waitBroken()) {
        for (;;) {
            TraceStep(QStringLiteral("~~~ wait object ~~~"));
            const int r = waiter.step() ? 0 : 1;
            TraceStep(QStringLiteral("got response:%1 expected: 0").arg(r));
            if (waitBroken()) {
                TraceStep(QStringLiteral("user break"));
                break;
            }
            if (r != 0) {
                TraceStep(QStringLiteral("peekmessage"));
                TraceStep(QStringLiteral("peekmessage done"));
            }
            TraceStep(QStringLiteral("____ until _____"));
            if (r == 0)
                break;
        }
    } else {
        TraceStep(QStringLiteral("user break"));
    }
    // A child that ended in the same moment as the break still tells its result.
    const bool ended = waiter.check();
    if (!ended && endIfTerminating(child)) {
        if (child.pidfd >= 0)
            ::close(child.pidfd);
        return StillActive;
    }
    release(child, ended);
    if (ended) {
        g_report.ended = true;
        g_report.exitCode = waiter.exitCode();
    }
    return ended ? waiter.exitCode() : StillActive;
}

int openDocument(const QString &path, const QString &workingDir, bool maximised, bool minimised,
                 bool wait) {
    ChildProcess child;
    QString error, application;
    if (!OpenWithDefaultApplication(path, workingDir, &child, &error, !wait, &application)) {
        // The application's own words alone ("Unable to find terminal required for
        // application") hide that the job's file was taken for a document at all.
        const QFileInfo info(path);
        const bool notExecutable = info.isFile() && !info.isExecutable();
        if (application.isEmpty()) {
            if (notExecutable && error.startsWith(QLatin1String("No application")))
                error = QStringLiteral(
                            "%1 is not executable, and no application is set to open it (%2)")
                            .arg(path, error);
        } else if (notExecutable) {
            error = QStringLiteral("%1 is not executable, so it was opened as a document with %2, "
                                   "which failed: %3")
                        .arg(path, application, error);
        } else {
            error = QStringLiteral("%1 was opened with %2, which failed: %3")
                        .arg(path, application, error);
        }
        return failWith(error);
    }
    if (child.pid <= 0)
        return StillActive; // reached without a process of ours (D-Bus activation)
    X11ApplyWindowStateLater(quint32(child.pid), maximised, minimised);
    if (!wait) {
        release(child, false);
        return StillActive;
    }
    TraceStep(QStringLiteral("WAIT"));
    ChildWaiter waiter(child);
    for (;;) {
        if (waitBroken()) {
            if (endIfTerminating(child)) {
                if (child.pidfd >= 0)
                    ::close(child.pidfd);
            } else {
                release(child, false);
            }
            return failWith(QStringLiteral("The wait for %1 was broken off").arg(path));
        }
        if (waiter.ended()) {
            TraceStep(QStringLiteral("CODE:%1").arg(waiter.exitCode()));
            TraceStep(QStringLiteral("AFTER_WAIT"));
            release(child, true);
            g_report.ended = true;
            g_report.exitCode = waiter.exitCode();
            return waiter.exitCode();
        }
        TraceStep(QStringLiteral("CODE:%1").arg(StillActive));
        TraceStep(QStringLiteral("sleeping"));
        waiter.step();
    }
}

} // namespace

const RunFileReport &LastRunFileReport() {
    return g_report;
}

void SetEndAwaitedOnBreak(bool on) {
    g_endAwaitedOnBreak = on;
}

int io_RunFile(const QString &fileName, const QString &workingDir, const QString &parameter,
               const QString &priority, bool maximised, bool minimised, bool wait) {
    g_report = RunFileReport();
    const QString name = trimmedText(fileName);
    TraceStep(QStringLiteral("io_RunFile: ") + name);
    if (name.isEmpty())
        return failWith(QStringLiteral("No program or document was given"));
    if (!workingDir.isEmpty() && !QFileInfo(workingDir).isDir())
        return failWith(QStringLiteral("The working folder %1 does not exist").arg(workingDir));
    const bool hasFolder = name.contains(QLatin1Char('/'));
    const QString program =
        hasFolder ? (IsExecutableFile(name) ? name : QString()) : FindOnPath(name);
    if (!program.isEmpty())
        return runExecutable(program, workingDir, trimmedText(parameter), priority, maximised,
                             minimised, wait);
    // Never hand a missing file to an application: it would report an error of its own,
    // or open an empty document, while the job counts as a success.
    const QFileInfo document(name);
    if (!document.exists()) {
        if (!hasFolder)
            return failWith(
                QStringLiteral("No program %1 was found in the PATH folders").arg(name));
        const qsizetype blank = name.indexOf(QLatin1Char(' '));
        if (blank > 0 && IsExecutableFile(name.left(blank)))
            return failWith(
                QStringLiteral("%1 does not exist (arguments belong in the parameter field)")
                    .arg(name));
        return failWith(QStringLiteral("%1 does not exist").arg(name));
    }
    return openDocument(name, workingDir, maximised, minimised, wait);
}

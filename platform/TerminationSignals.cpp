/*
 * Routes SIGTERM, SIGINT and SIGHUP to a callback on the event-loop thread. The handler stores the
 * first signal number and writes one byte to a non-blocking pipe. A QSocketNotifier watches the
 * pipe's read end, drains it and calls the callback there. CatchTerminationSignals first calls
 * ReleaseTerminationSignals, so a second call replaces the pipe, notifier and callback. Release
 * restores the default actions before it closes the pipe.
 */
#include "platform/TerminationSignals.h"

#include "platform/Process.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_caught = 0;
int g_pipe[2] = {-1, -1};
QSocketNotifier *g_notifier = nullptr;
std::function<void(int)> g_onSignal;
constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

void handler(int sig) {
    // Any later signal restores the default action and raises the signal again, so the process
    // ends as if nothing were caught.
    if (g_caught != 0) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_caught = sig;
    // write may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const char byte = char(sig);
    if (g_pipe[1] >= 0)
        (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void CatchTerminationSignals(std::function<void(int)> onSignal) {
    ReleaseTerminationSignals();
    g_caught = 0;
    g_onSignal = std::move(onSignal);
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        // Reads until the pipe is empty, when the non-blocking read fails, so the notifier does
        // not fire again for bytes already seen.
        while (::read(g_pipe[0], &byte, 1) > 0) {
        }
        if (g_caught != 0 && g_onSignal)
            g_onSignal(int(g_caught));
    });
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : Signals)
        ::sigaction(sig, &sa, nullptr);
    SignalDispositionsChanged();
}

void ReleaseTerminationSignals() {
    for (int sig : Signals)
        ::signal(sig, SIG_DFL);
    SignalDispositionsChanged();
    delete g_notifier;
    g_notifier = nullptr;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    g_onSignal = nullptr;
}

int CaughtTerminationSignal() {
    return int(g_caught);
}

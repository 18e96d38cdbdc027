/*
 * Drives a CLOCK_REALTIME timerfd set to an absolute time with TFD_TIMER_CANCEL_ON_SET, and a
 * QSocketNotifier calls onReadable when it is readable. setAlarm stores the time and arms the
 * timer. onReadable re-arms after an expiry or after a clock change; on an expiry it first clears
 * the time, so each alarm fires once.
 */
#include "platform/WallClockAlarm.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

TWallClockAlarm::TWallClockAlarm(QObject *parent) : QObject(parent) {
    m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TWallClockAlarm::onReadable);
    arm();
}

TWallClockAlarm::~TWallClockAlarm() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void TWallClockAlarm::setAlarm(const QDateTime &at) {
    m_at = at;
    arm();
}

void TWallClockAlarm::arm() {
    if (m_fd < 0)
        return;
    itimerspec when{};
    if (m_at.isValid()) {
        const qint64 ms = m_at.toMSecsSinceEpoch();
        when.it_value.tv_sec = ms / 1000;
        when.it_value.tv_nsec = long(ms % 1000) * 1000000L;
        // An instant of exactly the epoch would give a zero it_value, which disarms the timer; one
        // nanosecond keeps it armed and already due.
        if (when.it_value.tv_sec <= 0 && when.it_value.tv_nsec == 0)
            when.it_value.tv_nsec = 1;
    } else {
        // Far away: only the clock-change cancellation wakes us.
        when.it_value.tv_sec = INT32_MAX;
    }
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
}

void TWallClockAlarm::onReadable() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
    // ECANCELED means the clock was set. The timer must be armed again to keep watching, whether
    // or not an alarm time is pending.
    if (n < 0 && errno == ECANCELED) {
        arm();
        emit clockChanged();
        return;
    }
    if (n == sizeof expirations && expirations > 0) {
        m_at = QDateTime();
        arm();
        emit fired();
    }
}

#pragma once

#include <QDateTime>
#include <QObject>

class QSocketNotifier;

// One alarm on the wall clock (CLOCK_REALTIME) that sleeps in the kernel until
// its time: no polling. It also wakes when the clock is set (a changed clock, a
// time-synchronisation step), so the owner can recompute; after a suspend it
// fires on resume if its time has passed while the machine slept.
class TWallClockAlarm : public QObject {
    Q_OBJECT
public:
    explicit TWallClockAlarm(QObject *parent = nullptr);
    ~TWallClockAlarm() override;

    bool valid() const { return m_fd >= 0; }
    // Replaces any earlier alarm; an invalid time only watches for clock changes.
    void setAlarm(const QDateTime &at);

signals:
    void fired();
    void clockChanged();

private:
    void onReadable();
    void arm();

    int m_fd = -1;
    QDateTime m_at;
    QSocketNotifier *m_notifier = nullptr;
};

#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Holds a connection to the session's display (X11 through DISPLAY, else the
// Wayland socket) and reports when that display goes away.
class TDisplayWatch : public QObject {
    Q_OBJECT
public:
    explicit TDisplayWatch(QObject *parent = nullptr);
    ~TDisplayWatch() override;

    // False when the environment names no display or it cannot be reached: there
    // is then nothing to watch.
    bool start();
    QString name() const { return m_name; }

signals:
    void displayGone();

private:
    void onReadable();

    void *m_xcb = nullptr; // xcb_connection_t
    int m_waylandFd = -1;
    QString m_name;
    QSocketNotifier *m_notifier = nullptr;
};

#pragma once

#include "platform/X11Windows.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// An X server of the test's own (Xvfb), with openbox on it when asked, named by DISPLAY
// while the object lives. Tests that need a window manager, the input focus or key presses
// use one, so that they neither depend on what another test left in a shared server nor
// disturb a test running beside them on it. Both programs are ended politely (SIGTERM,
// then a wait), so openbox can take its properties off the root window.
class TestDesktop {
public:
    TestDesktop() = default;
    TestDesktop(const TestDesktop &) = delete;
    TestDesktop &operator=(const TestDesktop &) = delete;
    ~TestDesktop() { stop(); }

    // Starts the server, and openbox when windowManager is true. Returns why the test
    // cannot go on, or an empty text. The waits end with the event they wait for; their
    // limits only keep a broken installation from hanging the test.
    QString start(bool windowManager = true) {
        if (m_server.state() == QProcess::NotRunning) {
            const QString xvfb = QStandardPaths::findExecutable("Xvfb");
            if (xvfb.isEmpty())
                return "needs Xvfb (package xvfb)";
            m_server.setStandardErrorFile(QProcess::nullDevice()); // keyboard map remarks
            // -noreset: the server stays as it is when its last client leaves.
            m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                                  "tcp", "-noreset"});
            if (!m_server.waitForStarted(30000))
                return "Xvfb did not start: " + m_server.errorString();
            const QDeadlineTimer limit(60000);
            while (!m_server.canReadLine() && m_server.state() == QProcess::Running &&
                   !limit.hasExpired())
                m_server.waitForReadyRead(int(qMax<qint64>(1, limit.remainingTime())));
            const QByteArray number = m_server.readLine().trimmed();
            if (number.isEmpty()) {
                stop();
                return "Xvfb did not report its display";
            }
            m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
            m_oldDisplay = qgetenv("DISPLAY");
            qputenv("DISPLAY", ":" + number);
            m_displaySet = true;
        }
        if (!windowManager || X11WindowManagerRuns())
            return QString();
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (openbox.isEmpty())
            return "needs a window manager: openbox is not installed";
        m_wm.start(openbox, {"--sm-disable"});
        if (!m_wm.waitForStarted(30000))
            return "openbox did not start: " + m_wm.errorString();
        const QDeadlineTimer limit(60000);
        while (m_wm.state() == QProcess::Running && !limit.hasExpired()) {
            if (X11WindowManagerRuns())
                return QString();
            m_wm.waitForFinished(20); // wakes at once should openbox give up
        }
        const QString err = QString::fromLocal8Bit(m_wm.readAllStandardError()).trimmed();
        return "needs a window manager: openbox did not start" +
               (err.isEmpty() ? QString() : ": " + err);
    }

    // Ends openbox, then the server, and gives DISPLAY back its former value.
    void stop() {
        end(m_wm);
        end(m_server);
        if (m_displaySet) {
            if (m_hadDisplay)
                qputenv("DISPLAY", m_oldDisplay);
            else
                qunsetenv("DISPLAY");
            m_displaySet = false;
        }
    }

    // Ends the window manager started here, politely, and leaves the server running.
    void stopWindowManager() { end(m_wm); }

    // The window manager started here, for a test that must end it otherwise.
    QProcess &windowManager() { return m_wm; }

private:
    static void end(QProcess &p) {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    QProcess m_server;
    QProcess m_wm;
    bool m_hadDisplay = false;
    bool m_displaySet = false;
    QByteArray m_oldDisplay;
};

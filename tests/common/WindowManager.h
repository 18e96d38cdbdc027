#pragma once

#include "platform/X11Windows.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Makes sure a window manager runs on the test's display, starting openbox in `process`
// when none does. Returns why the test cannot go on, or an empty text.
inline QString StartWindowManager(QProcess &process) {
    if (!qEnvironmentVariableIsSet("DISPLAY") || !X11DisplayAvailable())
        return "needs an X display";
    if (X11WindowManagerRuns())
        return QString();
    const QString exe = QStandardPaths::findExecutable("openbox");
    if (exe.isEmpty())
        return "needs a window manager: openbox is not installed";
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (process.state() == QProcess::NotRunning) {
            process.start(exe, {"--sm-disable"});
            process.waitForStarted(5000);
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && process.state() != QProcess::NotRunning) {
            if (X11WindowManagerRuns())
                return QString();
            QTest::qWait(50);
        }
    }
    return "needs a window manager: openbox did not start";
}

// Ends a window manager the test started.
inline void StopWindowManager(QProcess &process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
}

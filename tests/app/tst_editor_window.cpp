/*
 * Starts the real program on a test display with a relative batch path, finds its editor window
 * among the top-level windows, reads that window's _NET_WM_NAME through xprop, then closes the
 * window and waits for a clean exit. The test skips when the display cannot start or xprop is
 * missing. The title is read and the window closed before any assertion, so the program is always
 * stopped, or killed, before a check can fail.
 */
#include "common/E2E.h"
#include "common/TestSupport.h"
#include "common/WindowManager.h"
#include "platform/X11Windows.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

// The real program's editor window under a window manager: its title as the window
// manager and the task bar read it.
class TestEditorWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/editor-window-XXXXXX"};
    TestDesktop m_desktop;

    static QString property(quint32 window, const char *name) {
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(window), name});
        if (!xprop.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    }

private slots:
    void cleanupTestCase() { m_desktop.stop(); }

    void titleOfTheEditedBatch() {
        const QString why = m_desktop.start();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        if (QStandardPaths::findExecutable("xprop").isEmpty())
            QSKIP("xprop is not installed");
        // The absolute path the title must name. The program itself gets only the relative form.
        const QString batch = qEnvironmentVariable("TW_SOURCE_DIR") + "/examples/demo.twk";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert(
            "TARNWICK_REGISTRY_DIR",
            WriteRegistryFolder(m_dir.filePath("registry"), "2.60.71", m_dir.filePath("velloran")));
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Started with a relative path, as from a shell: the title shows the full one.
        app.setWorkingDirectory(qEnvironmentVariable("TW_SOURCE_DIR"));
        app.start(TarnwickBinary(), {"-edit", "examples/demo.twk"});
        QVERIFY(app.waitForStarted(10000));
        quint32 window = 0;
        const QDeadlineTimer limit(60000); // reached only when the window never shows
        // Polls every 50 ms. A window counts only if it belongs to this process, is visible and is
        // not a tool window. When several match, the last one in the list wins.
        while (!window && !limit.hasExpired()) {
            QVector<X11WindowInfo> windows;
            QString error;
            if (X11TopLevelWindows(&windows, &error))
                for (const X11WindowInfo &w : windows)
                    if (w.pid == quint32(app.processId()) && w.visible && !w.toolWindow)
                        window = w.window;
            if (!window)
                QTest::qWait(50);
        }
        const QString title = window ? property(window, "_NET_WM_NAME") : QString();
        if (window)
            X11CloseWindow(window); // an unchanged batch closes without a question
        // Runs whether or not a window was found, and kills a program that does not end, so no
        // assertion below leaves it running.
        const bool ended = app.waitForFinished(60000);
        if (!ended) {
            app.kill();
            app.waitForFinished(3000);
        }
        QVERIFY2(window, "the editor window did not appear");
        // xprop's whole output line is compared, so its type tag and quotes are part of the
        // expectation.
        QCOMPARE(title,
                 QString("_NET_WM_NAME(UTF8_STRING) = \"Velloran Tarnwick - %1\"").arg(batch));
        QVERIFY(ended);
        QCOMPARE(app.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEditorWindow)
#include "tst_editor_window.moc"

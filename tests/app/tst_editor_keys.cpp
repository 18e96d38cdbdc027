#include "common/E2E.h"
#include "common/TestSupport.h"
#include "common/WindowManager.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

// The real program under a window manager, driven by real key presses: a batch built
// with Ctrl+J and Ctrl+R, saved with Ctrl+S, then closed with changes, the question
// answered first with Esc (nothing closes), then with Enter (saved, closed).
class TestEditorKeys : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/editor-keys-XXXXXX"};
    TestDesktop m_desktop;

    static bool xdotool(const QStringList &args, QString *out = nullptr) {
        QProcess p;
        p.start("xdotool", args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(3000);
            return false;
        }
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitCode() == 0;
    }
    // The first visible window of the process whose title matches, 0 when there is none.
    static quint32 visibleWindow(qint64 pid, const QString &title) {
        QString ids;
        if (xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name",
                     title},
                    &ids) &&
            !ids.isEmpty())
            return ids.split('\n').first().toUInt();
        return 0;
    }
    // The window once it shows, 0 when it does not within a limit that only a broken
    // program reaches.
    static quint32 waitForWindow(qint64 pid, const QString &title) {
        quint32 window = 0;
        QDeadlineTimer limit(60000);
        while (!(window = visibleWindow(pid, title)) && !limit.hasExpired())
            QTest::qWait(50);
        return window;
    }
    // True once no window of the process with that title is visible.
    static bool waitForNoWindow(qint64 pid, const QString &title) {
        QDeadlineTimer limit(60000);
        while (visibleWindow(pid, title) && !limit.hasExpired())
            QTest::qWait(50);
        return !visibleWindow(pid, title);
    }
    // Gives the window the input focus through the window manager, and waits until it has it.
    static bool activate(quint32 window) {
        return xdotool({"windowactivate", "--sync", QString::number(window)});
    }
    static bool keys(const QStringList &keys) {
        return xdotool(QStringList{"key", "--clearmodifiers", "--delay", "120"} + keys);
    }

private slots:
    void cleanupTestCase() { m_desktop.stop(); }

    void buildSaveAndClose() {
        const QString why = m_desktop.start();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("xdotool is not installed");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert(
            "TARNWICK_REGISTRY_DIR",
            WriteRegistryFolder(m_dir.filePath("registry"), "2.60.71", m_dir.filePath("velloran")));
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(TarnwickBinary(), {});
        QVERIFY(app.waitForStarted(10000));
        const auto stop = qScopeGuard([&app] {
            if (app.state() != QProcess::NotRunning) {
                app.kill();
                app.waitForFinished(3000);
            }
        });
        const qint64 pid = app.processId();
        const quint32 main = waitForWindow(pid, "^Velloran Tarnwick");
        QVERIFY2(main, "the editor window did not appear");
        QVERIFY(activate(main));

        QVERIFY(keys({"ctrl+j", "ctrl+r"}));
        QVERIFY(xdotool({"type", "--delay", "40", "Accounts first"}));
        QVERIFY(keys({"ctrl+s"}));
        const quint32 dialog = waitForWindow(pid, "^Save Batch as$");
        QVERIFY2(dialog, "no save dialog");
        QVERIFY(activate(dialog));
        const QString file = m_dir.filePath("built");
        QVERIFY(xdotool({"type", "--delay", "20", file}));
        QVERIFY(keys({"Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file + ".twk"), 60000);

        // A change, then closing: Esc keeps the window and the change.
        QVERIFY(waitForNoWindow(pid, "^Save Batch as$"));
        QVERIFY(activate(main));
        QVERIFY(keys({"ctrl+j"}));
        QVERIFY(X11CloseWindow(main));
        quint32 question = waitForWindow(pid, "^Tarnwick confirmation dialog$");
        QVERIFY2(question, "no question before closing");
        QVERIFY(activate(question));
        QVERIFY(keys({"Escape"}));
        QVERIFY2(waitForNoWindow(pid, "^Tarnwick confirmation dialog$"),
                 "Esc left the question open");
        QCOMPARE(app.state(), QProcess::Running);

        // Enter answers Yes: saved, then closed.
        QVERIFY(X11CloseWindow(main));
        question = waitForWindow(pid, "^Tarnwick confirmation dialog$");
        QVERIFY2(question, "no question the second time");
        QVERIFY(activate(question));
        QVERIFY(keys({"Return"}));
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitCode(), 0);

        QFile saved(file + ".twk");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(saved.readAll()).split("\r\n");
        QCOMPARE(lines.size(), 1 + 3 * 8 + 1); // header, three jobs, the final line break
        QCOMPARE(lines[1], QStringLiteral("RunVelloran"));
        QCOMPARE(lines[9], QStringLiteral("Remark"));
        QCOMPARE(lines[11], QStringLiteral("Accounts first"));
        QCOMPARE(lines[17], QStringLiteral("RunVelloran"));
    }
};

QTEST_GUILESS_MAIN(TestEditorKeys)
#include "tst_editor_keys.moc"

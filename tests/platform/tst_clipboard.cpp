/*
 * Tests TClipboardAccess, which puts text on the X11 or Wayland clipboard through an xclip or
 * wl-copy helper program. A private X server from TestDesktop is started once for the class, and
 * each test saves DISPLAY, WAYLAND_DISPLAY and PATH in init and restores them in cleanup, so rows
 * can unset or redirect them freely. The round-trip test reruns this binary as a child in
 * "--set-clipboard" mode, which main handles before any test runs, then reads the clipboard back
 * with xclip after that child has exited. The global ClipboardAccess set up by data_GetMem and
 * data_FreeMem is checked too.
 */
#include "common/WindowManager.h"
#include "execution/WorkObjects.h"
#include "helpers/HelperProcesses.h"
#include "platform/Clipboard.h"

#include <QtTest>

#include <cstring>

class TestClipboard : public QObject {
    Q_OBJECT
    QByteArray display, wayland, path;
    // The clipboard of an X server of the test's own: the text put there, and the xclip
    // that holds it, go with the server.
    TestDesktop desktop;
    // Non-empty when the server could not be started; it then holds the reason used to skip the
    // round-trip test.
    QString noServer;

private slots:
    void initTestCase() { noServer = desktop.start(false); }
    void cleanupTestCase() { desktop.stop(); }
    void init() {
        display = qgetenv("DISPLAY");
        wayland = qgetenv("WAYLAND_DISPLAY");
        path = qgetenv("PATH");
    }
    void cleanup() {
        auto restore = [](const char *name, const QByteArray &value) {
            // qgetenv gives a null array for an unset variable but an empty one for a variable set
            // to nothing, so isNull decides between unsetting and restoring.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("DISPLAY", display);
        restore("WAYLAND_DISPLAY", wayland);
        restore("PATH", path);
    }

    void unreachable_data() {
        QTest::addColumn<QByteArray>("x11");
        QTest::addColumn<QByteArray>("waylandName");
        QTest::addColumn<bool>("emptyPath");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no display") << QByteArray() << QByteArray() << false << "no display";
        // With PATH pointing at empty-bin the helper isn't found, so the error must name xclip
        // rather than the display; the next row checks the same for wl-copy under Wayland.
        QTest::newRow("xclip missing") << QByteArray(":9999") << QByteArray() << true << "xclip";
        QTest::newRow("wl-copy missing")
            << QByteArray() << QByteArray("wayland-9") << true << "wl-copy";
    }
    void unreachable() {
        QFETCH(QByteArray, x11);
        QFETCH(QByteArray, waylandName);
        QFETCH(bool, emptyPath);
        QFETCH(QString, reason);
        // An empty value in a row means the variable is removed, not set to an empty string.
        x11.isEmpty() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", x11);
        waylandName.isEmpty() ? qunsetenv("WAYLAND_DISPLAY")
                              : qputenv("WAYLAND_DISPLAY", waylandName);
        if (emptyPath)
            qputenv("PATH", helpers::testTmp().toLocal8Bit() + "/empty-bin");
        TClipboardAccess clipboard;
        QString error;
        QVERIFY(!clipboard.SetText("text", &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void displayThatCannotBeOpened() {
        if (QStandardPaths::findExecutable("xclip").isEmpty())
            QSKIP("xclip is not installed");
        qunsetenv("WAYLAND_DISPLAY");
        // With xclip present, a display that cannot be opened makes the helper itself fail, and
        // that must come back as a non-empty error.
        qputenv("DISPLAY", ":9999");
        TClipboardAccess clipboard;
        QString error;
        QVERIFY(!clipboard.SetText("text", &error));
        QVERIFY(!error.isEmpty());
    }

    // The text stays on the clipboard after the process that put it there has ended.
    void outlivesTheSetter_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Hello from Tarnwick";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                        "e \xe2\x9c\x93");
        QTest::newRow("several lines") << "one\ntwo\n";
        // Empty text must round-trip as well, reading back as empty.
        QTest::newRow("empty") << "";
    }
    void outlivesTheSetter() {
        QFETCH(QString, text);
        if (!noServer.isEmpty())
            QSKIP(qPrintable(noServer));
        const QString xclip = QStandardPaths::findExecutable("xclip");
        if (xclip.isEmpty())
            QSKIP("xclip is not installed");
        // Unsetting WAYLAND_DISPLAY makes the child use X11, the clipboard that xclip reads back.
        qunsetenv("WAYLAND_DISPLAY");
        QProcess setter;
        // The child runs this same binary, whose main sees "--set-clipboard" and sets the text;
        // exit code 0 means SetText succeeded.
        setter.start(QCoreApplication::applicationFilePath(), {"--set-clipboard", text});
        QVERIFY(setter.waitForFinished(10000));
        QCOMPARE(setter.exitCode(), 0);
        // xclip's background copy claims the selection a moment after the setter has
        // returned; on a busy machine a reader can still find the previous owner.
        auto read = [&xclip] {
            QProcess reader;
            reader.start(xclip, {"-o", "-selection", "clipboard"});
            reader.waitForFinished(10000);
            return QString::fromUtf8(reader.readAllStandardOutput());
        };
        // QTRY_COMPARE_WITH_TIMEOUT calls read again until the text matches or 5000 ms have
        // passed.
        QTRY_COMPARE_WITH_TIMEOUT(read(), text, 5000);
    }

    void workObjectLifetime() {
        // data_GetMem must create the ClipboardAccess object, and data_FreeMem must set the
        // pointer back to null.
        QVERIFY(data_GetMem());
        QVERIFY(ClipboardAccess != nullptr);
        data_FreeMem();
        QVERIFY(ClipboardAccess == nullptr);
        data_FreeMem(); // twice is safe
    }
};

int main(int argc, char **argv) {
    // Exactly three arguments with this flag select the child mode used by outlivesTheSetter;
    // anything else runs the tests.
    if (argc == 3 && std::strcmp(argv[1], "--set-clipboard") == 0) {
        QCoreApplication app(argc, argv);
        TClipboardAccess clipboard;
        QString error;
        // The text is decoded with the local 8-bit encoding in which QProcess passed the argument.
        const bool ok = clipboard.SetText(QString::fromLocal8Bit(argv[2]), &error);
        if (!ok)
            fprintf(stderr, "%s\n", qPrintable(error));
        return ok ? 0 : 1;
    }
    // A main of its own instead of QTEST_GUILESS_MAIN lets the same binary also act as the
    // clipboard setter.
    QCoreApplication app(argc, argv);
    TestClipboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboard.moc"

/*
 * Data-driven Qt tests pin down three helpers: AddBackslash appending a "/" separator,
 * CreateDirPath building nested directories, and WaitWithMessages, whose wait must keep processing
 * events so that a timer can cancel it.
 */
#include "common/TestSupport.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "platform/Clock.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void addBackslash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("plain") << "/home/a"
                               << "/home/a/";
        QTest::newRow("already") << "/home/a/"
                                 << "/home/a/";
        QTest::newRow("backslash is a character") << "a\\"
                                                  << "a\\/";
    }
    // By the rows above, "/" is appended only to non-empty text that doesn't already end in "/",
    // and a backslash counts as an ordinary character, so "a\" becomes "a\/".
    void addBackslash() {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(AddBackslash(path), result);
    }

    void createDirPath() {
        QTemporaryDir dir(TestTempDir() + "/helpers-XXXXXX");
        const QString deep = dir.path() + "/a/b c/d/";
        CreateDirPath(deep);
        QVERIFY(QFileInfo(deep).isDir());
        CreateDirPath(deep); // existing: nothing happens
        // A parent that is a regular file: the failure is left to the caller.
        QFile f(dir.path() + "/file");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // CreateDirPath returns nothing to check, so the only sign of this failure is that the
        // directory is absent afterwards.
        CreateDirPath(dir.path() + "/file/sub");
        QVERIFY(!QFileInfo(dir.path() + "/file/sub").exists());
    }

    void waitEndsOnCancel() {
        ResetGlobals();
        // The single-shot timer can only fire if WaitWithMessages processes events while it waits;
        // otherwise the full 5000 ms would pass.
        QTimer::singleShot(50, [] { BatchCancelled = true; });
        const uint32_t start = TickCount();
        WaitWithMessages(5000);
        // Unsigned subtraction gives the right elapsed count even if the tick counter wraps
        // between the two reads.
        const uint32_t took = TickCount() - start;
        QVERIFY2(took < 2000, qPrintable(QString("took %1 ms").arg(took)));
        // The lower bound of 40 leaves room for timer and tick imprecision around the 50 ms shot,
        // while the upper bound of 2000 proves the wait ended long before 5000.
        QVERIFY(took >= 40);
    }

    void waitRunsItsTime() {
        ResetGlobals();
        const uint32_t start = TickCount();
        WaitWithMessages(120);
        // With nothing setting BatchCancelled, the wait must run past the whole 120 ms.
        QVERIFY(TickCount() - start > 120);
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"

/*
 * Tests the run history window against logs that makeFixtures writes into a temporary folder. It
 * covers the table of runs, the job timeline of the selected run, the duration chart, opening a
 * log, keyboard focus and accessible names, and the File menu action that opens the window. Each
 * slot builds its own TRunHistoryForm and fills it with showRuns(logDir(), batchFile). An empty
 * batch file lists every run, and a batch path narrows the list to that batch's runs. initTestCase
 * must run first, because the other slots read the fixtures it writes.
 */
#include "EditorSupport.h"
#include "common/HistoryFixtures.h"
#include "common/TestSupport.h"
#include "ui/dialogs/RunHistoryFormUnit.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The run history window over logs that real runs of the program wrote.
using namespace history_fixtures;

// m_dir lives as long as the test object, so fixture files written once in initTestCase stay on
// disk for every slot.
class TestRunHistoryForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/historyform-XXXXXX"};

    // Linear search for the run whose logPath equals logOf(stem), using exact string equality. It
    // returns -1 when no row matches, which rows checks with row >= 0 before using the result.
    int rowOf(TRunHistoryForm &form, const QString &stem) {
        const QString log = logOf(stem);
        for (int row = 0; row < form.model()->rowCount(); ++row)
            if (form.model()->run(row).logPath == log)
                return row;
        return -1;
    }

private slots:
    // Runs once before every other slot: it builds the fixtures in m_dir with the environment from
    // runEnvironment, resets editor state, and points the global LogDir at logDir() so code that
    // reads the global sees the same logs.
    void initTestCase() {
        makeFixtures(m_dir.path(), runEnvironment(m_dir.path()));
        ResetEditorState();
        LogDir = logDir();
    }

    // Every run, newest first, its cells and colour from its result.
    void rows_data() {
        // stem names the fixture batch and its log, result is the expected ColResult text and
        // failed the expected ColFailed count.
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("failed");
        QTest::newRow("succeeded") << "good"
                                   << "succeeded" << 0;
        QTest::newRow("failed jobs") << "bad"
                                     << "failed" << 2;
        QTest::newRow("SIGTERM") << "term"
                                 << "cancelled" << 0;
        QTest::newRow("SIGKILL") << "kill"
                                 << "unfinished" << 0;
        // The non-ASCII stem checks that a log with such a name still lists with a succeeded
        // result.
        QTest::newRow("Windows-1252") << "Café"
                                      << "succeeded" << 0;
    }
    void rows() {
        QFETCH(QString, stem);
        QFETCH(QString, result);
        QFETCH(int, failed);
        TRunHistoryForm form;
        // An empty batch file lists all runs, and the fixtures are expected to give five.
        form.showRuns(logDir(), QString());
        QCOMPARE(form.model()->rowCount(), 5);
        // Checks that rows run newest first: start[0] >= start[1] >= ... >= start[4], each pair
        // compared in turn.
        for (int row = 1; row < form.model()->rowCount(); ++row)
            QVERIFY(form.model()->run(row - 1).start >= form.model()->run(row).start);
        const int row = rowOf(form, stem);
        QVERIFY(row >= 0);
        const QAbstractItemModel *m = form.model();
        QCOMPARE(m->index(row, TRunTableModel::ColResult).data().toString(), result);
        QCOMPARE(m->index(row, TRunTableModel::ColFailed).data().toInt(), failed);
        // The duration cell is blank exactly when the result is unfinished, and filled for every
        // other result.
        QCOMPARE(m->index(row, TRunTableModel::ColDuration).data().toString().isEmpty(),
                 result == "unfinished");
        // The table row uses RunResultColor with false as its second argument, while the timeline
        // and chart bars below use true.
        const QColor background =
            m->index(row, TRunTableModel::ColStart).data(Qt::BackgroundRole).value<QColor>();
        QCOMPARE(background, RunResultColor(form.model()->run(row).result, false));

        // With the batch's file, only its own runs.
        form.showRuns(logDir(), m_dir.filePath(stem + ".twk"));
        // Filtering by the batch's .twk file leaves its single run, and that run is selected, so
        // selectedLog returns its log.
        QCOMPARE(form.model()->rowCount(), 1);
        QCOMPARE(form.selectedLog(), logOf(stem));
    }

    // The selected run's jobs: one bar each, in order, end to end, red where it failed,
    // the command and file in the tooltip.
    void timeline_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QStringList>("bars"); // command and file, "!" in front when it failed
        // sb contains a space, so the expected bar texts check that paths with spaces are shown
        // whole.
        const QString sb = m_dir.filePath("sand box");
        QTest::newRow("succeeded")
            << "good"
            << QStringList{"Remark nightly start", "Copy " + sb + "/in/*.txt", "Run /bin/true",
                           "MakeDir " + sb + "/made"};
        QTest::newRow("failed jobs")
            << "bad"
            << QStringList{"!Run /no/such/program", "Remark between",
                           "!Rename " + sb + "/missing.txt", "Run Velloran"};
        QTest::newRow("SIGKILL") << "kill" << QStringList{"Remark first", "Run /bin/sleep"};
        QTest::newRow("Windows-1252") << "Café" << QStringList{"Remark naïve", "Run /bin/true"};
    }
    void timeline() {
        QFETCH(QString, stem);
        QFETCH(QStringList, bars);
        TRunHistoryForm form;
        // The window is sized, shown and exposed so that the timeline has a real width to check
        // barRect geometry against.
        form.resize(800, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showRuns(logDir(), QString());
        form.selectRun(rowOf(form, stem));
        TRunTimeline *t = form.timeline();
        QCOMPARE(t->barCount(), bars.size());
        for (int i = 0; i < bars.size(); ++i) {
            // A leading '!' marks a failed job. It is stripped before matching, and the text only
            // needs to be contained in barText.
            const bool failed = bars[i].startsWith('!');
            const QString text = failed ? bars[i].mid(1) : bars[i];
            QVERIFY2(t->barText(i).contains(text), qPrintable(t->barText(i) + " / " + text));
            QCOMPARE(t->barColor(i),
                     RunResultColor(failed ? RunResult::Failed : RunResult::Succeeded, true));
            // Each bar must be at least one pixel wide, lie within the widget, and start no
            // earlier than the bar before it. Hit-testing its centre must find it, though bars
            // under two pixels wide are exempt from that check.
            const QRectF r = t->barRect(i);
            QVERIFY(r.width() >= 1);
            QVERIFY(r.left() >= 0 && r.right() <= t->width());
            if (i > 0)
                QVERIFY(r.left() >= t->barRect(i - 1).left());
            QCOMPARE(t->jobAt(r.center().toPoint()) == i || r.width() < 2, true);
        }
        // Keyboard: the picked job is what a screen reader hears.
        t->setFocus();
        // End picks the last job and Home the first. remove(0, bool) drops one character only when
        // startsWith is true, so a failed bar's '!' is left out of the expected description.
        QTest::keyClick(t, Qt::Key_End);
        QCOMPARE(t->currentJob(), bars.size() - 1);
        QVERIFY(t->accessibleDescription().contains(
            QString(bars.last()).remove(0, bars.last().startsWith('!'))));
        QTest::keyClick(t, Qt::Key_Home);
        QCOMPARE(t->currentJob(), 0);
    }

    // The delay is part of its job: the bar of the delayed job is about a second long.
    void delayedJobBarIsLong() {
        // The form is never shown here. Filtering on good.twk selects its one run, which has four
        // jobs, and bar 2 must come out wider than bars 0 and 1.
        TRunHistoryForm form;
        form.resize(800, 600);
        form.showRuns(logDir(), m_dir.filePath("good.twk"));
        TRunTimeline *t = form.timeline();
        QCOMPARE(t->barCount(), 4);
        QVERIFY(t->barRect(2).width() > t->barRect(0).width());
        QVERIFY(t->barRect(2).width() > t->barRect(1).width());
    }

    // Durations of the last runs, oldest on the left, coloured by result; a chosen bar
    // selects its run in the table.
    void chart() {
        TRunHistoryForm form;
        form.resize(800, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showRuns(logDir(), QString());
        TRunChart *c = form.chart();
        // Five bars are expected, one per fixture run.
        QCOMPARE(c->barCount(), 5);
        qint64 longest = 0;
        int tallest = -1;
        for (int i = 0; i < c->barCount(); ++i) {
            QCOMPARE(c->barColor(i), RunResultColor(c->barRun(i).result, true));
            // Bar i matches table row rowCount-1-i, so the chart runs oldest to newest while the
            // table runs newest first. With five rows, bar 0 is row 4 and bar 4 is row 0.
            QCOMPARE(c->barRun(i).logPath,
                     form.model()->run(form.model()->rowCount() - 1 - i).logPath);
            if (i > 0)
                QVERIFY(c->barRect(i).left() > c->barRect(i - 1).left());
            // Strict > keeps the first of several equally long runs. Every bar is then checked to
            // be no taller than that one.
            if (c->barRun(i).durationSecs > longest) {
                longest = c->barRun(i).durationSecs;
                tallest = i;
            }
        }
        for (int i = 0; i < c->barCount(); ++i)
            QVERIFY(c->barRect(i).height() <= c->barRect(tallest).height());

        c->setFocus();
        // Home picks the oldest bar and Return selects its run, which is the last row of the
        // table.
        QTest::keyClick(c, Qt::Key_Home);
        QTest::keyClick(c, Qt::Key_Return);
        QCOMPARE(form.selectedLog(), c->barRun(0).logPath);
        QCOMPARE(form.table()->currentIndex().row(), form.model()->rowCount() - 1);
    }

    // Only the newest 30 runs are drawn, the newest at the right.
    void chartKeepsLastThirty() {
        QVector<TRunInfo> runs;
        // Builds 45 runs one minute apart with durationSecs equal to the index. Every seventh run
        // (0, 7, 14, 21, 28, 35, 42) fails.
        for (int i = 0; i < 45; ++i) {
            TRunInfo r;
            r.start = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(60 * i);
            r.durationSecs = i;
            r.result = i % 7 == 0 ? RunResult::Failed : RunResult::Succeeded;
            r.logPath = QString("/logs/%1.txt").arg(i);
            runs << r;
        }
        TRunChart c;
        c.resize(620, 150);
        c.setRuns(runs);
        // Only the newest MaxRuns are kept. With 45 runs and 30 kept, bar 0 is run 15 and bar 29
        // is run 44, which makes bar 6 run 21 and bar 7 run 22.
        QCOMPARE(c.barCount(), TRunChart::MaxRuns);
        QCOMPARE(c.barRun(0).logPath, QString("/logs/15.txt"));
        QCOMPARE(c.barRun(TRunChart::MaxRuns - 1).logPath, QString("/logs/44.txt"));
        QCOMPARE(c.barColor(6), RunResultColor(RunResult::Failed, true)); // run 21
        // Twice as long stands twice as tall.
        QVERIFY(qAbs(c.barRect(29).height() - 2 * c.barRect(7).height()) < 2); // 44 s and 22 s
    }

    void openLog_data() {
        // opens decides what the replacement openLog returns: true for success, or false with an
        // error message filled in.
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("no application") << false;
    }
    void openLog() {
        QFETCH(bool, opens);
        MessageRecorder boxes;
        TRunHistoryForm form;
        form.showRuns(logDir(), m_dir.filePath("bad.twk"));
        QStringList opened;
        // The lambda captures opens and opened by reference, so it records every requested path in
        // this slot's list.
        form.openLog = [&](const QString &path, QString *error) {
            opened << path;
            if (!opens)
                *error = "no application for text/plain";
            return opens;
        };
        QVERIFY(form.openLogButton()->isEnabled());
        // One click must request the selected run's log exactly once. On failure, one message box
        // must name both the log path and the error text; on success, none may appear.
        QTest::mouseClick(form.openLogButton(), Qt::LeftButton);
        QCOMPARE(opened, QStringList{logOf("bad")});
        QCOMPARE(boxes.texts().size(), opens ? 0 : 1);
        if (!opens)
            QVERIFY(boxes.texts().value(0).contains(logOf("bad")) &&
                    boxes.texts().value(0).contains("no application for text/plain"));
        // Without a run there is nothing to open.
        form.showRuns(logDir(), m_dir.filePath("never-ran.twk"));
        // A batch file with no runs leaves nothing selected, so the button must be disabled.
        QVERIFY(!form.openLogButton()->isEnabled());
    }

    // Named for screen readers and reached with Tab in order.
    void keyboardAndNames() {
        TRunHistoryForm form;
        form.showRuns(logDir(), QString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // order is the expected Tab sequence, from the table to the button.
        QList<QWidget *> order{form.table(), form.chart(), form.timeline(), form.openLogButton()};
        for (QWidget *w : order) {
            // Each widget needs an accessible name, except that the button may rely on its visible
            // text instead. Each widget must also accept Tab focus.
            QVERIFY2(!w->accessibleName().isEmpty() ||
                         !qobject_cast<QPushButton *>(w)->text().isEmpty(),
                     w->metaObject()->className());
            QVERIFY(w->focusPolicy() & Qt::TabFocus);
        }
        // Starting from the table, each Tab press must move focus to the next widget in order.
        form.table()->setFocus();
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    // File > Run History... (Ctrl+H) opens the window over the editor, for its batch.
    void menuOpensWindowForTheBatch() {
        TTarnwickF w;
        // The editor's batch gets good.twk as its file name, so the window is expected to open
        // already filtered to that batch's one run and to select it.
        w.batch()->setFileName(m_dir.filePath("good.twk"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The action is found by its object name and must carry the menu text and Ctrl+H, and it
        // must sit in the main_file menu.
        QAction *item = w.findChild<QAction *>("file_history");
        QVERIFY(item);
        QCOMPARE(item->text(), QString("Run History..."));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QVERIFY(w.main_file->actions().contains(item));
        item->trigger();
        // The form must be visible and be a top-level window of its own, while still being
        // parented to the editor.
        auto *form = w.findChild<TRunHistoryForm *>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QString("Velloran Tarnwick Run History"));
        QCOMPARE(form->parentWidget(), &w);
        QVERIFY(form->isWindow());
        QCOMPARE(form->model()->rowCount(), 1);
        QCOMPARE(form->selectedLog(), logOf("good"));
    }
};

// QTEST_MAIN supplies a main() that creates the application object the widgets need. The moc
// include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRunHistoryForm)
#include "tst_runhistoryform.moc"

/*
 * Tests the job model's text rules: the command name table and its mapping to TJobCommand values,
 * the "X" flag and integer parsing of job fields, the remark colour default, and how TBatch counts
 * enabled jobs, optionally within a selection.
 */
#include "model/Batch.h"
#include "model/Job.h"

#include <QtTest>

class TestJob : public QObject {
    Q_OBJECT
private slots:
    void commandNamesInPickerOrder() {
        const QStringList expected = {
            "Run Velloran", "Run",     "Copy",        "Rename",       "MakeDir",
            "Delete",       "DelTree", "End Process", "Kill Process", "Text to Clipboard",
            "Remark"};
        QCOMPARE(CommandNames(), expected);
        // The index in the picker list must equal the enum value, so reordering either side breaks
        // this loop.
        for (int i = 0; i < expected.size(); ++i) {
            TJobCommand c;
            QVERIFY(CommandFromName(expected[i], &c));
            QCOMPARE(int(c), i);
        }
        // Lookup is exact: a different letter case or a trailing blank fails, and a null
        // out-pointer is accepted when nothing matches.
        QVERIFY(!CommandFromName("run", nullptr)); // exact letter case
        // Values just past the end and below zero both yield an empty name.
        QCOMPARE(CommandName(TJobCommand(JobCommandCount)), QString());
        QCOMPARE(CommandName(TJobCommand(-1)), QString());
        QVERIFY(!CommandFromName("Run ", nullptr));
    }

    void textRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("number");
        QTest::newRow("X") << "X" << true << 0;
        QTest::newRow("lower x") << "x" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("500") << "500" << false << 500;
        QTest::newRow("abc") << "abc" << false << 0;
        QTest::newRow("negative") << "-20" << false << -20;
        // Only a whole signed integer parses, so a fraction like "1.5" gives 0 rather than 1.
        QTest::newRow("fraction") << "1.5" << false << 0;
    }
    void textRules() {
        QFETCH(QString, text);
        QFETCH(bool, flag);
        QFETCH(int, number);
        // Only the upper-case "X" turns a flag on.
        QCOMPARE(FlagOn(text), flag);
        QCOMPARE(NumberOrZero(text), number);
    }

    void remarkColourZeroMeansLightGreen() {
        TBatchJob j;
        j.Command = TJobCommand::Remark;
        // A fresh job's Color reads as 0, which RemarkColor turns into 13434828; any non-zero
        // colour, such as 255, passes through unchanged.
        QCOMPARE(RemarkColor(j), 13434828);
        j.Color = 255;
        QCOMPARE(RemarkColor(j), 255);
    }

    void checkedCountHonoursSelection() {
        TBatch b;
        for (int i = 0; i < 4; ++i) {
            TBatchJob j;
            j.Enabled = i != 2;
            b.appendJob(j);
        }
        QCOMPARE(b.ItemsCheckedCount(), 3);
        // Job 2 is disabled, so of the selected jobs 1 and 2 only job 1 counts; an empty selection
        // counts nothing instead of falling back to all jobs.
        QCOMPARE(b.ItemsCheckedCount(true, {1, 2}), 1);
        QCOMPARE(b.ItemsCheckedCount(true, {}), 0);
    }
};

QTEST_GUILESS_MAIN(TestJob)
#include "tst_job.moc"

#include "scheduling/NextRun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString Minute = QStringLiteral("yyyy-MM-dd HH:mm");

TTaskTrigger trigger(const QString &kind, const QString &start, int repetition = 0) {
    const QDateTime s = QDateTime::fromString(start, Qt::ISODate);
    TTaskTrigger t;
    t.startDate = s.date();
    t.startTime = s.time();
    t.repetitionMinutes = repetition;
    if (kind == "weekly") {
        t.type = TTriggerType::Weekly;
        t.daysOfWeek = 1u << (s.date().dayOfWeek() % 7);
    } else if (kind == "monthly") {
        t.type = TTriggerType::MonthlyDate;
        t.daysOfMonth = 1u << (s.date().day() - 1);
        t.months = 0x0FFF;
    }
    return t;
}

QStringList runsAfter(const TTaskTrigger &t, const QString &after, int count) {
    QStringList out;
    QDateTime at = QDateTime::fromString(after, Qt::ISODate);
    for (int i = 0; i < count; ++i) {
        at = NextRunAfter(t, at);
        if (!at.isValid())
            break;
        out << at.toString(Minute);
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(TTaskTrigger)

class TestNextRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The daylight-saving rows are written for this zone (set by the test's environment).
        QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void nextRuns_data() {
        QTest::addColumn<TTaskTrigger>("trigger");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("daily, before its start") << trigger("daily", "2026-03-10T08:00") << "2026-01-01T00:00"
                                                 << QStringList{"2026-03-10 08:00", "2026-03-11 08:00"};
        QTest::newRow("daily, at its time runs the next day")
            << trigger("daily", "2026-03-10T08:00") << "2026-03-12T08:00"
            << QStringList{"2026-03-13 08:00", "2026-03-14 08:00"};
        QTest::newRow("seconds dropped") << trigger("daily", "2026-03-10T08:00:45") << "2026-03-12T08:00:10"
                                         << QStringList{"2026-03-13 08:00"};
        QTest::newRow("90 minutes from the start")
            << trigger("daily", "2026-03-10T08:00", 90) << "2026-03-10T07:00"
            << QStringList{"2026-03-10 08:00", "2026-03-10 09:30", "2026-03-10 11:00"};
        // The chain of one day runs on until the next day's start time, which begins a new one.
        QTest::newRow("90 minutes across the next start")
            << trigger("daily", "2026-03-10T08:00", 90) << "2026-03-11T06:00"
            << QStringList{"2026-03-11 06:30", "2026-03-11 08:00", "2026-03-11 09:30"};
        QTest::newRow("7 minutes across the next start")
            << trigger("daily", "2026-03-10T08:00", 7) << "2026-03-11T07:50"
            << QStringList{"2026-03-11 07:55", "2026-03-11 08:00", "2026-03-11 08:07"};
        QTest::newRow("7 minutes late in the evening")
            << trigger("daily", "2026-03-10T08:00", 7) << "2026-03-10T23:58"
            << QStringList{"2026-03-10 23:59", "2026-03-11 00:06"};
        TTaskTrigger wednesday = trigger("weekly", "2026-03-11T08:00");
        QCOMPARE(wednesday.daysOfWeek, 0x08u);
        QTest::newRow("weekly on Wednesday 0x08") << wednesday << "2026-03-11T09:00"
                                                  << QStringList{"2026-03-18 08:00", "2026-03-25 08:00"};
        TTaskTrigger thirtyFirst = trigger("monthly", "2026-01-31T06:00");
        QCOMPARE(thirtyFirst.daysOfMonth, 0x40000000u);
        QTest::newRow("day 31 across a year")
            << thirtyFirst << "2026-01-31T07:00"
            << QStringList{"2026-03-31 06:00", "2026-05-31 06:00", "2026-07-31 06:00", "2026-08-31 06:00",
                           "2026-10-31 06:00", "2026-12-31 06:00", "2027-01-31 06:00"};
        TTaskTrigger leapDay = trigger("monthly", "2024-02-29T06:00");
        QTest::newRow("29 February every month, leap years only in February")
            << leapDay << "2027-12-31T00:00" << QStringList{"2028-01-29 06:00", "2028-02-29 06:00", "2028-03-29 06:00"};
        leapDay.months = 0x0002;
        QTest::newRow("29 February in February only")
            << leapDay << "2024-02-29T07:00" << QStringList{"2028-02-29 06:00", "2032-02-29 06:00"};
        TTaskTrigger none = trigger("monthly", "2026-01-31T06:00");
        none.months = 0x0002;
        none.daysOfMonth = 0x40000000;
        QTest::newRow("31 February never comes") << none << "2026-01-01T00:00" << QStringList{};
        // Europe/Berlin: 29 March 2026 02:00 becomes 03:00; 25 October 03:00 becomes 02:00.
        QTest::newRow("in the spring gap: first minute after it")
            << trigger("daily", "2026-03-27T02:30") << "2026-03-28T03:00"
            << QStringList{"2026-03-29 03:00", "2026-03-30 02:30"};
        QTest::newRow("repeated through the spring gap")
            << trigger("daily", "2026-03-27T12:00", 20) << "2026-03-29T01:30"
            << QStringList{"2026-03-29 01:40", "2026-03-29 03:00", "2026-03-29 03:20"};
        QTest::newRow("the hour that comes twice runs once")
            << trigger("daily", "2026-10-23T02:30") << "2026-10-24T03:00"
            << QStringList{"2026-10-25 02:30", "2026-10-26 02:30"};
        QTest::newRow("repeated through the autumn change")
            << trigger("daily", "2026-10-23T12:00", 30) << "2026-10-25T01:45"
            << QStringList{"2026-10-25 02:00", "2026-10-25 02:30", "2026-10-25 03:00", "2026-10-25 03:30"};
    }

    void nextRuns() {
        QFETCH(TTaskTrigger, trigger);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        QCOMPARE(runsAfter(trigger, after, expected.size() + (expected.isEmpty() ? 1 : 0)), expected);
    }

    void gapRunIsOneInstant() {
        const QDateTime run = LocalRunInstant(QDate(2026, 3, 29), QTime(2, 30));
        QCOMPARE(run.toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC));
    }

    // The daily, weekly and monthly kinds against an independent calendar engine.
    void agreesWithSystemdCalendar_data() {
        QTest::addColumn<TTaskTrigger>("trigger");
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("after");
        QTest::newRow("daily") << trigger("daily", "2026-01-05T08:15") << "*-*-* 08:15" << "2026-02-01T12:00";
        QTest::newRow("weekly Wednesday") << trigger("weekly", "2026-03-11T21:05") << "Wed *-*-* 21:05"
                                          << "2026-03-12T00:00";
        QTest::newRow("monthly 31") << trigger("monthly", "2026-01-31T06:00") << "*-*-31 06:00" << "2026-02-01T00:00";
        QTest::newRow("monthly 29 in February") << [] {
            TTaskTrigger t = trigger("monthly", "2024-02-29T06:00");
            t.months = 0x0002;
            return t;
        }() << "*-02-29 06:00" << "2024-03-01T00:00";
    }

    void agreesWithSystemdCalendar() {
        QFETCH(TTaskTrigger, trigger);
        QFETCH(QString, calendar);
        QFETCH(QString, after);
        const QString tool = QStandardPaths::findExecutable("systemd-analyze");
        if (tool.isEmpty())
            QSKIP("systemd-analyze is not installed; the cross-check is skipped");
        const int n = 12;
        QProcess p;
        p.start(tool, {"calendar", QString("--iterations=%1").arg(n),
                       "--base-time=" + QDateTime::fromString(after, Qt::ISODate).toString("yyyy-MM-dd HH:mm:ss"),
                       calendar});
        QVERIFY(p.waitForFinished(20000));
        if (p.exitCode() != 0)
            QSKIP(qPrintable("systemd-analyze refused the expression: " + QString::fromUtf8(p.readAllStandardError())));
        QStringList theirs;
        static const QRegularExpression line("(?:Next elapse|Iter\\. #\\d+): \\w+ (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d)");
        auto it = line.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
        while (it.hasNext())
            theirs << it.next().captured(1);
        QCOMPARE(theirs.size(), n);
        QCOMPARE(runsAfter(trigger, after, n), theirs);
    }
};

QTEST_GUILESS_MAIN(TestNextRun)
#include "tst_nextrun.moc"

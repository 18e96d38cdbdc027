/*
 * Tests NextRunAfter, which gives a trigger's first run strictly after a given time, in four ways.
 * Hand-written run lists are compared in local minutes. Run lists across the spring gap and the
 * repeated autumn hour are compared as instants with their UTC offset. A sweep asks every 20
 * seconds through both nights of change. A cross-check runs against systemd-analyze calendar. The
 * rows depend on TZ: they are written for Europe/Berlin or America/New_York, and initTestCase
 * fails in a zone whose July offset differs from the one the rows assume.
 */
#include "scheduling/NextRun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Minutes without seconds or offset: enough to compare wall-clock runs, but the two 02:30 of an
// autumn night print alike.
const QString Minute = QStringLiteral("yyyy-MM-dd HH:mm");

// Builds a trigger starting at a local date and time given as ISO text without offset, with
// seconds kept. "weekly" and "monthly" also set the type and the mask from the start date. Any
// other kind leaves type and masks as a default-constructed TTaskTrigger has them.
TTaskTrigger trigger(const QString &kind, const QString &start, int repetition = 0) {
    const QDateTime s = QDateTime::fromString(start, Qt::ISODate);
    TTaskTrigger t;
    t.startDate = s.date();
    t.startTime = s.time();
    t.repetitionMinutes = repetition;
    if (kind == "weekly") {
        t.type = TTriggerType::Weekly;
        // Sunday is bit 0 after % 7. 2026-03-11 is a Wednesday (3), giving the 0x08 checked in the
        // data.
        t.daysOfWeek = 1u << (s.date().dayOfWeek() % 7);
    } else if (kind == "monthly") {
        t.type = TTriggerType::MonthlyDate;
        // Day 31 gives 1 << 30 = 0x40000000, and 0x0FFF enables all twelve months.
        t.daysOfMonth = 1u << (s.date().day() - 1);
        t.months = 0x0FFF;
    }
    return t;
}

// Makes up to count calls, each asking after the run before. An invalid answer means no further
// run, and the list then ends short.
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

// Runs as instants with their offset, so that the two 02:30 of an autumn night differ.
QStringList instantsAfter(const TTaskTrigger &t, const QString &after, int count) {
    QStringList out;
    QDateTime at = QDateTime::fromString(after, Qt::ISODate);
    for (int i = 0; i < count; ++i) {
        at = NextRunAfter(t, at);
        if (!at.isValid())
            break;
        // Fixing the offset makes toString append it, so in Berlin the first 02:30 reads +02:00
        // and the second +01:00.
        out << at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate);
    }
    return out;
}

QString zone() {
    // Empty when TZ is unset. Every zone but America/New_York is then held to the Berlin offsets.
    return qEnvironmentVariable("TZ");
}

} // namespace

Q_DECLARE_METATYPE(TTaskTrigger)

class TestNextRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The rows are written for these zones (set by the test's environment).
        const int summer = zone() == "America/New_York" ? -4 * 3600 : 2 * 3600;
        QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), summer);
    }

    void nextRuns_data() {
        QTest::addColumn<TTaskTrigger>("trigger");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("daily, before its start")
            << trigger("daily", "2026-03-10T08:00") << "2026-01-01T00:00"
            << QStringList{"2026-03-10 08:00", "2026-03-11 08:00"};
        // Asked exactly at a run time, the answer is strictly later: asking at 2026-03-12 08:00
        // gives the 13th.
        QTest::newRow("daily, at its time runs the next day")
            << trigger("daily", "2026-03-10T08:00") << "2026-03-12T08:00"
            << QStringList{"2026-03-13 08:00", "2026-03-14 08:00"};
        // The start's 45 seconds are dropped. The run of the 12th is therefore at 08:00:00,
        // already before 08:00:10, and the next run is on the 13th.
        QTest::newRow("seconds dropped")
            << trigger("daily", "2026-03-10T08:00:45") << "2026-03-12T08:00:10"
            << QStringList{"2026-03-13 08:00"};
        QTest::newRow("90 minutes from the start")
            << trigger("daily", "2026-03-10T08:00", 90) << "2026-03-10T07:00"
            << QStringList{"2026-03-10 08:00", "2026-03-10 09:30", "2026-03-10 11:00"};
        // The chain of one day runs on until the next day's start time, which begins a new one.
        QTest::newRow("90 minutes across the next start")
            << trigger("daily", "2026-03-10T08:00", 90) << "2026-03-11T06:00"
            << QStringList{"2026-03-11 06:30", "2026-03-11 08:00", "2026-03-11 09:30"};
        // A 7-minute chain from 08:00 on the 10th: 07:55 on the 11th is 1435 minutes on (205 × 7),
        // still the old chain. The new day's chain then starts at 08:00.
        QTest::newRow("7 minutes across the next start")
            << trigger("daily", "2026-03-10T08:00", 7) << "2026-03-11T07:50"
            << QStringList{"2026-03-11 07:55", "2026-03-11 08:00", "2026-03-11 08:07"};
        // 23:59 is 959 minutes after 08:00 (137 × 7) and 00:06 is 966 (138 × 7), so the chain
        // carries on across midnight.
        QTest::newRow("7 minutes late in the evening")
            << trigger("daily", "2026-03-10T08:00", 7) << "2026-03-10T23:58"
            << QStringList{"2026-03-10 23:59", "2026-03-11 00:06"};
        TTaskTrigger wednesday = trigger("weekly", "2026-03-11T08:00");
        QCOMPARE(wednesday.daysOfWeek, 0x08u);
        QTest::newRow("weekly on Wednesday 0x08")
            << wednesday << "2026-03-11T09:00"
            << QStringList{"2026-03-18 08:00", "2026-03-25 08:00"};
        TTaskTrigger thirtyFirst = trigger("monthly", "2026-01-31T06:00");
        QCOMPARE(thirtyFirst.daysOfMonth, 0x40000000u);
        // Months without a 31st are passed over: February, April, June, September and November.
        QTest::newRow("day 31 across a year")
            << thirtyFirst << "2026-01-31T07:00"
            << QStringList{"2026-03-31 06:00", "2026-05-31 06:00", "2026-07-31 06:00",
                           "2026-08-31 06:00", "2026-10-31 06:00", "2026-12-31 06:00",
                           "2027-01-31 06:00"};
        TTaskTrigger leapDay = trigger("monthly", "2024-02-29T06:00");
        // Day 29 in all months runs on the 29th of every month. February 29 exists only in leap
        // years such as 2028.
        QTest::newRow("29 February every month, leap years only in February")
            << leapDay << "2027-12-31T00:00"
            << QStringList{"2028-01-29 06:00", "2028-02-29 06:00", "2028-03-29 06:00"};
        // Bit 1 alone means February only, so runs fall four years apart.
        leapDay.months = 0x0002;
        QTest::newRow("29 February in February only")
            << leapDay << "2024-02-29T07:00" << QStringList{"2028-02-29 06:00", "2032-02-29 06:00"};
        TTaskTrigger none = trigger("monthly", "2026-01-31T06:00");
        none.months = 0x0002;
        none.daysOfMonth = 0x40000000;
        // Day 31 in February alone can never occur. nextRuns asks for one run here and expects
        // none back.
        QTest::newRow("31 February never comes") << none << "2026-01-01T00:00" << QStringList{};
        // Europe/Berlin: 29 March 2026 02:00 becomes 03:00; 25 October 03:00 becomes 02:00.
        QTest::newRow("in the spring gap: first minute after it")
            << trigger("daily", "2026-03-27T02:30") << "2026-03-28T03:00"
            << QStringList{"2026-03-29 03:00", "2026-03-30 02:30"};
        // A 20-minute chain from 12:00 reaches 01:40, which is 820 minutes on (41 × 20). The times
        // 02:00, 02:20 and 02:40 fall in the gap and give a single run at 03:00, followed by
        // 03:20. A plain 02:30 start likewise first runs at 03:00 on the 29th.
        QTest::newRow("repeated through the spring gap")
            << trigger("daily", "2026-03-27T12:00", 20) << "2026-03-29T01:30"
            << QStringList{"2026-03-29 01:40", "2026-03-29 03:00", "2026-03-29 03:20"};
        // 02:30 on 25 October occurs twice, and the list shows it once.
        QTest::newRow("the hour that comes twice runs once")
            << trigger("daily", "2026-10-23T02:30") << "2026-10-24T03:00"
            << QStringList{"2026-10-25 02:30", "2026-10-26 02:30"};
        // With a 30-minute chain, 02:00 and 02:30 of the repeated hour each appear once before
        // 03:00.
        QTest::newRow("repeated through the autumn change")
            << trigger("daily", "2026-10-23T12:00", 30) << "2026-10-25T01:45"
            << QStringList{"2026-10-25 02:00", "2026-10-25 02:30", "2026-10-25 03:00",
                           "2026-10-25 03:30"};
    }

    void nextRuns() {
        if (zone() != "Europe/Berlin")
            QSKIP("these rows are written for Europe/Berlin");
        QFETCH(TTaskTrigger, trigger);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        // An empty expectation still asks for one run, so a run that should not exist shows up in
        // the comparison.
        QCOMPARE(runsAfter(trigger, after, expected.size() + (expected.isEmpty() ? 1 : 0)),
                 expected);
    }

    // Starts in the spring gap and in the repeated autumn hour, each kind of trigger:
    // a start in the gap first runs when the gap ends, a repeated minute runs at its
    // first coming whatever the start, and a chain never runs twice at one instant.
    void changeOfTime_data() {
        QTest::addColumn<TTaskTrigger>("trigger");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        // In Berlin, every start inside the gap, from its first minute to its last, first runs at
        // 03:00 +02:00 and on the next day at its own time. In any other zone but New York, no
        // rows are added.
        if (zone() == "Europe/Berlin") {
            // 28 March 2027 02:00 becomes 03:00; 25 October 2026 03:00 becomes 02:00.
            for (const char *start : {"02:00", "02:30", "02:59"})
                QTest::addRow("daily from %s in the gap", start)
                    << trigger("daily", "2027-03-28T" + QString(start)) << "2027-03-27T00:00"
                    << QStringList{"2027-03-28T03:00:00+02:00",
                                   "2027-03-29T" + QString(start) + ":00+02:00"};
            // A start a year earlier only fixes the time of day. On the 2027 gap day, it too runs
            // at 03:00.
            QTest::newRow("daily from a past gap")
                << trigger("daily", "2026-03-29T02:30") << "2027-03-27T12:00"
                << QStringList{"2027-03-28T03:00:00+02:00", "2027-03-29T02:30:00+02:00"};
            QTest::newRow("weekly from the gap")
                << trigger("weekly", "2027-03-28T02:30") << "2027-03-01T00:00"
                << QStringList{"2027-03-28T03:00:00+02:00", "2027-04-04T02:30:00+02:00"};
            QTest::newRow("monthly from the gap")
                << trigger("monthly", "2027-03-28T02:30") << "2027-03-01T00:00"
                << QStringList{"2027-03-28T03:00:00+02:00", "2027-04-28T02:30:00+02:00"};
            // 02:10, 02:30 and 02:50 all lie in the gap and merge into one run at 03:00. The chain
            // then goes on at 03:10 and 03:30.
            QTest::newRow("chain from the gap")
                << trigger("daily", "2027-03-28T02:10", 20) << "2027-03-27T00:00"
                << QStringList{"2027-03-28T03:00:00+02:00", "2027-03-28T03:10:00+02:00",
                               "2027-03-28T03:30:00+02:00"};
            for (const char *start : {"2026-10-20T02:30", "2026-10-25T02:30"})
                QTest::addRow("daily from %s", start)
                    << trigger("daily", start) << "2026-10-24T12:00"
                    << QStringList{"2026-10-25T02:30:00+02:00", "2026-10-26T02:30:00+01:00"};
            // As in the two rows above, the first run is the first 02:30, still at +02:00. A week
            // later the same wall time is at +01:00.
            QTest::newRow("weekly from the repeated hour")
                << trigger("weekly", "2026-10-25T02:30") << "2026-10-01T00:00"
                << QStringList{"2026-10-25T02:30:00+02:00", "2026-11-01T02:30:00+01:00"};
            QTest::newRow("monthly from the repeated hour")
                << trigger("monthly", "2026-10-25T02:30") << "2026-10-01T00:00"
                << QStringList{"2026-10-25T02:30:00+02:00", "2026-11-25T02:30:00+01:00"};
            // An 8-minute chain from 23:30 meets the repeated hour at 02:02 ... 02:58.
            QTest::newRow("chain, asked in the first hour")
                << trigger("daily", "2026-10-20T23:30", 8) << "2026-10-25T01:59:00+02:00"
                << QStringList{"2026-10-25T02:02:00+02:00", "2026-10-25T02:10:00+02:00"};
            // From 23:30 every 8 wall minutes, 02:02 is 152 minutes on (19 × 8) and 03:06 is 216
            // (27 × 8). Asked in the second 02:00 (+01:00), the runs from 02:02 to 02:58 have
            // already happened in the first pass, so the next run is 03:06.
            QTest::newRow("chain, asked as the hour repeats")
                << trigger("daily", "2026-10-20T23:30", 8) << "2026-10-25T02:00:00+01:00"
                << QStringList{"2026-10-25T03:06:00+01:00", "2026-10-25T03:14:00+01:00"};
            // Late in the repeated hour, the answer is still 03:06 +01:00.
            QTest::newRow("chain, asked late in the repeated hour")
                << trigger("daily", "2026-10-20T23:30", 8) << "2026-10-25T02:29:40+01:00"
                << QStringList{"2026-10-25T03:06:00+01:00"};
        } else if (zone() == "America/New_York") {
            // 14 March 2027 02:00 becomes 03:00; 1 November 2026 02:00 becomes 01:00.
            QTest::newRow("daily from the gap")
                << trigger("daily", "2027-03-14T02:30") << "2027-03-13T00:00"
                << QStringList{"2027-03-14T03:00:00-04:00", "2027-03-15T02:30:00-04:00"};
            QTest::newRow("weekly from the gap")
                << trigger("weekly", "2027-03-14T02:00") << "2027-03-01T00:00"
                << QStringList{"2027-03-14T03:00:00-04:00", "2027-03-21T02:00:00-04:00"};
            QTest::newRow("monthly from the gap")
                << trigger("monthly", "2027-03-14T02:59") << "2027-03-01T00:00"
                << QStringList{"2027-03-14T03:00:00-04:00", "2027-04-14T02:59:00-04:00"};
            // A 45-minute chain from 12:00 reaches 01:30, which is 810 minutes on (18 × 45). 02:15
            // falls in the gap and would run at 03:00. 03:00 is itself a chain time (900 = 20 ×
            // 45), and only one run is listed there.
            QTest::newRow("chain through the gap")
                << trigger("daily", "2027-03-10T12:00", 45) << "2027-03-14T01:00"
                << QStringList{"2027-03-14T01:30:00-05:00", "2027-03-14T03:00:00-04:00",
                               "2027-03-14T03:45:00-04:00"};
            for (const char *start : {"2026-10-01T01:30", "2026-11-01T01:30"})
                QTest::addRow("daily from %s", start)
                    << trigger("daily", start) << "2026-10-31T12:00"
                    << QStringList{"2026-11-01T01:30:00-04:00", "2026-11-02T01:30:00-05:00"};
            QTest::newRow("weekly from the repeated hour")
                << trigger("weekly", "2026-11-01T01:15") << "2026-10-01T00:00"
                << QStringList{"2026-11-01T01:15:00-04:00", "2026-11-08T01:15:00-05:00"};
            QTest::newRow("monthly from the repeated hour")
                << trigger("monthly", "2026-11-01T01:45") << "2026-10-01T00:00"
                << QStringList{"2026-11-01T01:45:00-04:00", "2026-12-01T01:45:00-05:00"};
            // 22:30 to 02:06 is 216 minutes (27 × 8). Asked in the second 01:00 hour (-05:00), the
            // chain's times in that hour have already run, so 02:06 comes next.
            QTest::newRow("chain, asked as the hour repeats")
                << trigger("daily", "2026-10-20T22:30", 8) << "2026-11-01T01:29:40-05:00"
                << QStringList{"2026-11-01T02:06:00-05:00"};
        }
    }

    void changeOfTime() {
        QFETCH(TTaskTrigger, trigger);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        // Unlike nextRuns, this asks for exactly as many runs as expected; every row here expects
        // at least one.
        QCOMPARE(instantsAfter(trigger, after, expected.size()), expected);
    }

    // As the asking time goes forward through both nights of change, the next run
    // never goes back and is always later than the asking time.
    void nextRunIsMonotonic_data() {
        QTest::addColumn<TTaskTrigger>("trigger");
        QTest::addColumn<QString>("from");
        const bool ny = zone() == "America/New_York";
        const QString spring = ny ? "2027-03-14" : "2027-03-28";
        const QString autumn = ny ? "2026-11-01" : "2026-10-25";
        // Daily runs at 02:30 and 01:30, and chains of several step lengths, are swept on the
        // zone's spring day and autumn day.
        for (const QString &day : {spring, autumn}) {
            QTest::addRow("%s daily 02:30", qPrintable(day))
                << trigger("daily", "2026-01-01T02:30") << day;
            QTest::addRow("%s daily 01:30", qPrintable(day))
                << trigger("daily", "2026-01-01T01:30") << day;
            for (int every : {1, 7, 8, 20, 90})
                QTest::addRow("%s every %d minutes", qPrintable(day), every)
                    << trigger("daily", "2026-01-01T23:30", every) << day;
        }
    }

    void nextRunIsMonotonic() {
        QFETCH(TTaskTrigger, trigger);
        QFETCH(QString, from);
        QDateTime at = QDateTime(QDate::fromString(from, Qt::ISODate), QTime(0, 0));
        // addSecs counts elapsed time, so the sweep covers five real hours. On a spring day it
        // ends at 06:00 local, on an autumn day at 04:00.
        const QDateTime end = at.addSecs(5 * 3600);
        QDateTime previous;
        // 900 asking times, 20 seconds apart.
        for (; at < end; at = at.addSecs(20)) {
            const QDateTime next = NextRunAfter(trigger, at);
            QVERIFY2(next > at, qPrintable(at.toString(Qt::ISODate)));
            if (previous.isValid())
                QVERIFY2(next >= previous, qPrintable(at.toString(Qt::ISODate) + " gave " +
                                                      next.toString(Qt::ISODate) + " after " +
                                                      previous.toString(Qt::ISODate)));
            previous = next;
        }
    }

    void gapRunIsOneInstant() {
        if (zone() != "Europe/Berlin")
            QSKIP("written for Europe/Berlin");
        const QDateTime run = LocalRunInstant(QDate(2026, 3, 29), QTime(2, 30));
        // 02:30 on 29 March does not exist in Berlin. The run falls on 01:00 UTC, the instant at
        // which the clock jumps to 03:00 local.
        QCOMPARE(run.toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC));
    }

    // The daily, weekly and monthly kinds against an independent calendar engine, as
    // instants. That engine skips a time in the spring gap where ours runs when the
    // gap ends: the run of `gapDay` is left out of ours before comparing.
    void agreesWithSystemdCalendar_data() {
        QTest::addColumn<TTaskTrigger>("trigger");
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("gapDay");
        const bool ny = zone() == "America/New_York";
        // Each row pairs a trigger with the calendar expression expected to give the same times.
        // gapDay names the local date whose run ours makes and the other engine skips, or is
        // empty.
        QTest::newRow("daily") << trigger("daily", "2026-01-05T08:15") << "*-*-* 08:15"
                               << "2026-02-01T12:00"
                               << "";
        QTest::newRow("weekly Wednesday")
            << trigger("weekly", "2026-03-11T21:05") << "Wed *-*-* 21:05"
            << "2026-03-12T00:00"
            << "";
        QTest::newRow("monthly 31") << trigger("monthly", "2026-01-31T06:00") << "*-*-31 06:00"
                                    << "2026-02-01T00:00"
                                    << "";
        // The lambda narrows the leap-day trigger to February before it goes into the row.
        QTest::newRow("monthly 29 in February") <<
            [] {
                TTaskTrigger t = trigger("monthly", "2024-02-29T06:00");
                t.months = 0x0002;
                return t;
            }() << "*-02-29 06:00"
                                                << "2024-03-01T00:00"
                                                << "";
        if (ny) {
            QTest::newRow("daily in the repeated hour")
                << trigger("daily", "2026-10-01T01:30") << "*-*-* 01:30"
                << "2026-10-25T12:00"
                << "";
            QTest::newRow("daily across the gap")
                << trigger("daily", "2027-03-01T02:30") << "*-*-* 02:30"
                << "2027-03-08T12:00"
                << "2027-03-14";
            QTest::newRow("weekly Sunday in the repeated hour")
                << trigger("weekly", "2026-10-04T01:10") << "Sun *-*-* 01:10"
                << "2026-10-20T00:00"
                << "";
        } else {
            QTest::newRow("daily in the repeated hour")
                << trigger("daily", "2026-10-01T02:30") << "*-*-* 02:30"
                << "2026-10-20T12:00"
                << "";
            QTest::newRow("daily across the gap")
                << trigger("daily", "2027-03-01T02:30") << "*-*-* 02:30"
                << "2027-03-22T12:00"
                << "2027-03-28";
            QTest::newRow("monthly 25 in the repeated hour")
                << trigger("monthly", "2026-01-25T02:45") << "*-*-25 02:45"
                << "2026-09-30T00:00"
                << "";
        }
    }

    void agreesWithSystemdCalendar() {
        QFETCH(TTaskTrigger, trigger);
        QFETCH(QString, calendar);
        QFETCH(QString, after);
        QFETCH(QString, gapDay);
        const QString tool = QStandardPaths::findExecutable("systemd-analyze");
        if (tool.isEmpty())
            QSKIP("systemd-analyze is not installed; the cross-check is skipped");
        const int n = 12;
        QProcess p;
        // Twelve iterations are asked for, from the base time written as local time without
        // offset.
        p.start(tool,
                {"calendar", QString("--iterations=%1").arg(n),
                 "--base-time=" +
                     QDateTime::fromString(after, Qt::ISODate).toString("yyyy-MM-dd HH:mm:ss"),
                 calendar});
        QVERIFY(p.waitForFinished(20000));
        if (p.exitCode() != 0)
            QSKIP(qPrintable("systemd-analyze refused the expression: " +
                             QString::fromUtf8(p.readAllStandardError())));
        QStringList theirs;
        // Each iteration's UTC line is captured to the minute. Both sides are then compared as
        // instants, and the repeated hour cannot be confused.
        static const QRegularExpression line(
            "\\(in UTC\\): \\w+ (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d)");
        auto it = line.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
        while (it.hasNext())
            theirs << it.next().captured(1);
        // All twelve UTC lines must be found before the lists are compared.
        QCOMPARE(theirs.size(), n);
        QStringList ours;
        QDateTime at = QDateTime::fromString(after, Qt::ISODate);
        while (ours.size() < n) {
            at = NextRunAfter(trigger, at);
            QVERIFY(at.isValid());
            // The run ours makes on the gap day is dropped. An empty gapDay matches no date, so
            // then nothing is dropped.
            if (at.toLocalTime().date().toString(Qt::ISODate) != gapDay)
                ours << at.toUTC().toString(Minute);
        }
        QCOMPARE(ours, theirs);
    }
};

QTEST_GUILESS_MAIN(TestNextRun)
#include "tst_nextrun.moc"

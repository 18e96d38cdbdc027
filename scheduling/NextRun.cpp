#include "scheduling/NextRun.h"

#include <QLocale>
#include <QTimeZone>

namespace {

constexpr int MinutesPerDay = 24 * 60;

// How far ahead a trigger is searched: a run on 29 February in one month of the
// year may be eight years away (no leap day in 2100).
constexpr int SearchDays = 366 * 9;

QTime wholeMinute(const QTime &t) {
    return QTime(t.hour(), t.minute());
}

// Sunday = bit 0 ... Saturday = bit 6; Qt counts Monday 1 ... Sunday 7.
int weekdayBit(const QDate &d) {
    return d.dayOfWeek() % 7;
}

// The zone's offset from UTC, in seconds, at an instant. Read from the instant
// alone, so the answer never depends on what was asked before; from the zone's
// own tables, which the C library would re-check on disk at every call.
int offsetAt(const QTimeZone &zone, qint64 utcMs) {
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC));
}

// The instant (milliseconds since the epoch) a local date and minute stands for.
qint64 localRunMs(const QTimeZone &zone, const QDate &date, const QTime &time) {
    const QTime minute = wholeMinute(time);
    // The wall clock's reading as if it were UTC; each offset in force near it
    // gives one candidate instant, which stands when the zone agrees there.
    const qint64 wall = QDateTime(date, minute, Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 DayMs = 24LL * 3600 * 1000;
    const int before = offsetAt(zone, wall - DayMs);
    const int after = offsetAt(zone, wall + DayMs);
    if (before == after && offsetAt(zone, wall - qint64(before) * 1000) == before)
        return wall - qint64(before) * 1000;
    qint64 best = 0;
    bool found = false;
    for (const int o : {before, after, offsetAt(zone, wall - qint64(before) * 1000)}) {
        const qint64 candidate = wall - qint64(o) * 1000;
        // A minute that comes twice runs at its first coming.
        if (offsetAt(zone, candidate) == o && (!found || candidate < best)) {
            best = candidate;
            found = true;
        }
    }
    if (found)
        return best;
    // In a gap: the change itself is the first minute after it. It lies between
    // the readings of the wall clock with the old and with the new offset.
    qint64 lo = wall - qint64(qMax(before, after)) * 1000;
    qint64 hi = wall - qint64(qMin(before, after)) * 1000;
    const int late = offsetAt(zone, hi);
    if (offsetAt(zone, lo) == late)
        return lo;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (offsetAt(zone, mid) == late)
            hi = mid;
        else
            lo = mid;
    }
    return (hi + 59999) / 60000 * 60000;
}

} // namespace

QDateTime LocalRunInstant(const QDate &date, const QTime &time) {
    return QDateTime::fromMSecsSinceEpoch(localRunMs(QTimeZone::systemTimeZone(), date, time),
                                          Qt::LocalTime);
}

bool TriggerRunsOn(const TTaskTrigger &t, const QDate &day) {
    switch (t.type) {
    case TTriggerType::Daily: {
        const int interval = qMax(1, t.daysInterval);
        return t.startDate.daysTo(day) % interval == 0;
    }
    case TTriggerType::Weekly: {
        if (!(t.daysOfWeek & (1u << weekdayBit(day))))
            return false;
        const int interval = qMax(1, t.weeksInterval);
        // Weeks are counted from the Sunday that begins the start date's week.
        const QDate firstSunday = t.startDate.addDays(-weekdayBit(t.startDate));
        return (firstSunday.daysTo(day) / 7) % interval == 0;
    }
    case TTriggerType::MonthlyDate:
        return (t.months & (1u << (day.month() - 1))) && (t.daysOfMonth & (1u << (day.day() - 1)));
    }
    return false;
}

QDateTime NextRunAfter(const TTaskTrigger &t, const QDateTime &after) {
    if (!t.startDate.isValid() || !t.startTime.isValid())
        return {};
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const int every = t.repetitionMinutes > 0 ? qMin(t.repetitionMinutes, MinutesPerDay - 1) : 0;
    const int startMinute = t.startTime.hour() * 60 + t.startTime.minute();
    // k * every < one day: a chain ends where the next day's begins.
    const int steps = every > 0 ? (MinutesPerDay + every - 1) / every : 1;
    const qint64 afterMs = after.toMSecsSinceEpoch();
    // A chain that began the day before may still be running.
    QDate day = qMax(t.startDate, after.toLocalTime().date().addDays(-1));
    for (int i = 0; i < SearchDays; ++i, day = day.addDays(1)) {
        if (day < t.startDate || !TriggerRunsOn(t, day))
            continue;
        const auto runAt = [&](int k) {
            const int m = startMinute + k * every;
            return localRunMs(zone, day.addDays(m / MinutesPerDay),
                              QTime(m % MinutesPerDay / 60, m % 60));
        };
        // Runs later on the wall clock never come earlier in time (a minute in the
        // gap runs when the gap ends, a repeated one at its first coming), so the
        // first run after `after` is found by halving.
        if (runAt(steps - 1) <= afterMs)
            continue;
        int lo = 0;
        int hi = steps - 1;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (runAt(mid) > afterMs)
                hi = mid;
            else
                lo = mid + 1;
        }
        return QDateTime::fromMSecsSinceEpoch(runAt(lo), Qt::LocalTime);
    }
    return {};
}

QString TriggerInWords(const TTaskTrigger &t) {
    const QLocale c = QLocale::c();
    const QString at = t.startTime.toString(QStringLiteral("HH:mm"));
    const QString from = t.startDate.toString(Qt::ISODate);
    QString words;
    switch (t.type) {
    case TTriggerType::Daily:
        words = t.daysInterval > 1
                    ? QStringLiteral("every %1 days at %2").arg(t.daysInterval).arg(at)
                    : QStringLiteral("daily at %1").arg(at);
        break;
    case TTriggerType::Weekly: {
        QStringList days;
        for (int bit = 0; bit < 7; ++bit)
            if (t.daysOfWeek & (1u << bit))
                days << c.dayName(bit == 0 ? 7 : bit);
        words = QStringLiteral("weekly on %1 at %2").arg(days.join(QStringLiteral(", ")), at);
        break;
    }
    case TTriggerType::MonthlyDate: {
        QStringList days;
        for (int bit = 0; bit < 31; ++bit)
            if (t.daysOfMonth & (1u << bit))
                days << QString::number(bit + 1);
        words = QStringLiteral("monthly on day %1 at %2").arg(days.join(QStringLiteral(", ")), at);
        if ((t.months & 0x0FFF) != 0x0FFF) {
            QStringList months;
            for (int bit = 0; bit < 12; ++bit)
                if (t.months & (1u << bit))
                    months << c.monthName(bit + 1, QLocale::ShortFormat);
            words += QStringLiteral(" in ") + months.join(QStringLiteral(", "));
        }
        break;
    }
    }
    if (t.repetitionMinutes > 0) {
        if (t.type == TTriggerType::Daily && t.daysInterval <= 1)
            words = QStringLiteral("every %1 minutes from %2 each day")
                        .arg(t.repetitionMinutes)
                        .arg(at);
        else
            words =
                QStringLiteral("every %1 minutes, starting %2").arg(t.repetitionMinutes).arg(words);
    }
    return words + QStringLiteral(", from ") + from;
}

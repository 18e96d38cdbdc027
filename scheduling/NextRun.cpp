#include "scheduling/NextRun.h"

#include <QLocale>

namespace {

constexpr int MinutesPerDay = 24 * 60;

// How far ahead a trigger is searched: a run on 29 February in one month of the
// year may be eight years away (no leap day in 2100).
constexpr int SearchDays = 366 * 9;

QTime wholeMinute(const QTime &t) { return QTime(t.hour(), t.minute()); }

// Sunday = bit 0 ... Saturday = bit 6; Qt counts Monday 1 ... Sunday 7.
int weekdayBit(const QDate &d) { return d.dayOfWeek() % 7; }

} // namespace

QDateTime LocalRunInstant(const QDate &date, const QTime &time) {
    const QTime minute = wholeMinute(time);
    const QDateTime direct(date, minute, Qt::LocalTime);
    if (direct.isValid() && direct.date() == date && direct.time() == minute)
        return direct;
    // In a gap: the first local minute after it that exists.
    const QDateTime wall(date, minute, Qt::UTC); // plain arithmetic on the wall clock
    for (int m = 1; m <= 24 * 60; ++m) {
        const QDateTime step = wall.addSecs(60 * m);
        const QDateTime local(step.date(), step.time(), Qt::LocalTime);
        if (local.isValid() && local.date() == step.date() && local.time() == step.time())
            return local;
    }
    return direct;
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
    const int every = t.repetitionMinutes > 0 ? qMin(t.repetitionMinutes, MinutesPerDay - 1) : 0;
    const int startMinute = t.startTime.hour() * 60 + t.startTime.minute();
    const QDateTime afterLocal = after.toLocalTime();
    const QDateTime afterWall(afterLocal.date(), afterLocal.time(), Qt::UTC);
    // A chain that began the day before may still be running.
    QDate day = qMax(t.startDate, afterLocal.date().addDays(-1));
    for (int i = 0; i < SearchDays; ++i, day = day.addDays(1)) {
        if (day < t.startDate || !TriggerRunsOn(t, day))
            continue;
        const QDateTime chainWall(day, QTime(0, 0), Qt::UTC);
        const QDateTime first = chainWall.addSecs(60LL * startMinute);
        int k = 0;
        if (every > 0) {
            // Jump close to `after`, then step: wall time and instants differ by at
            // most the zone's offset changes.
            const qint64 behind = first.secsTo(afterWall) / 60;
            if (behind > 0)
                k = int(qMax<qint64>(0, behind / every - 3));
        }
        for (; k * every < MinutesPerDay; ++k) {
            const QDateTime wall = first.addSecs(60LL * k * every);
            const QDateTime run = LocalRunInstant(wall.date(), wall.time());
            if (run > after)
                return run;
            if (every == 0)
                break;
        }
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
        words = t.daysInterval > 1 ? QStringLiteral("every %1 days at %2").arg(t.daysInterval).arg(at)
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
            words = QStringLiteral("every %1 minutes from %2 each day").arg(t.repetitionMinutes).arg(at);
        else
            words = QStringLiteral("every %1 minutes, starting %2").arg(t.repetitionMinutes).arg(words);
    }
    return words + QStringLiteral(", from ") + from;
}

/*
 * Expands tokens in text. ExpandPlaceholders puts the current clock, read through CurrentDateTime,
 * in place of the date and time tokens, and the extra command-line arguments in place of %1%, %2%
 * and so on. ExpandEnvironmentStrings puts the named environment variable in place of each %NAME%.
 * ExpandPath substitutes ProgramFilesDir for the program-files tokens, then expands variables and
 * passes the result through TrimBlanks.
 */
#include "model/Placeholders.h"

#include "model/BatchFile.h"
#include "model/Globals.h"
#include "platform/Clock.h"

#include <QLocale>
#include <QProcessEnvironment>

namespace {

// which is the index into the tokens table of ExpandPlaceholders, and any index from 8 up gives
// the seconds. Numbers are zero-padded to two digits (month 7 gives "07"). Month and day names
// come in the system locale's short form.
QString dateToken(int which) {
    const QDateTime now = CurrentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    switch (which) {
    case 0:
        return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    case 1:
        return two(d.year() % 100);
    case 2:
        return two(d.month());
    case 3:
        return QLocale::system().monthName(d.month(), QLocale::ShortFormat);
    case 4:
        return QLocale::system().dayName(d.dayOfWeek(), QLocale::ShortFormat);
    case 5:
        return two(d.day());
    case 6:
        return two(t.hour());
    case 7:
        return two(t.minute());
    default:
        return two(t.second());
    }
}

// The exact name is tried first, then the first key equal to it ignoring case, so %path% still
// finds PATH.
bool lookupVariable(const QProcessEnvironment &env, const QString &name, QString *value) {
    if (env.contains(name)) {
        *value = env.value(name);
        return true;
    }
    const QStringList keys = env.keys();
    for (const QString &k : keys) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            *value = env.value(k);
            return true;
        }
    }
    return false;
}

} // namespace

QString ExpandPlaceholders(const QString &text) {
    static const char *const tokens[] = {"%yyyy%", "%yy%", "%mm%", "%mmm%", "%ddd%",
                                         "%dd%",   "%hh%", "%nn%", "%ss%"};
    QString s = text;
    for (int i = 0; i < 9; ++i) {
        const QLatin1String token(tokens[i]);
        // Tokens match in any case. A token absent from the text never reads the clock.
        if (s.contains(token, Qt::CaseInsensitive))
            s.replace(token, dateToken(i), Qt::CaseInsensitive);
    }
    // Arguments after "-execute" and the batch file: the third argument is %1%.
    const qsizetype extra = CommandLineArgs.size() - 2;
    // With four entries in CommandLineArgs, extra is 2: %1% takes entry [2] and %2% takes entry
    // [3], while %3% is left as written.
    for (qsizetype n = 1; n <= extra; ++n)
        s.replace(QLatin1Char('%') + QString::number(n) + QLatin1Char('%'), CommandLineArgs[n + 1]);
    return s;
}

// A lone % with no closing sign is kept, and so is the empty name in %%, so "a%%b" comes back
// unchanged.
QString ExpandEnvironmentStrings(const QString &text) {
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += QStringView(text).mid(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        QString value;
        // The empty name is never looked up, so "%%" is kept rather than matching a variable.
        if (!name.isEmpty() && lookupVariable(env, name, &value)) {
            out += value;
            i = close + 1;
        } else {
            // An unknown name stays as written, and its closing sign may open the next
            // name: "%a%b%" with only b set gives "%a" and b's value.
            out += QLatin1Char('%') + name;
            i = close;
        }
    }
    return out;
}

QString ExpandPath(const QString &text) {
    QString s = text;
    s.replace(QLatin1String("%programfiles%"), ProgramFilesDir, Qt::CaseInsensitive);
    s.replace(QLatin1String("%program files%"), ProgramFilesDir, Qt::CaseInsensitive);
    return TrimBlanks(ExpandEnvironmentStrings(s));
}

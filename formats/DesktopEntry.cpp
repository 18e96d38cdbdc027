/*
 * Builds words for the Exec line of desktop entries. DesktopExecArgument quotes and escapes one
 * argument, and DesktopExecProgram uses it for the program word, putting env in front when the
 * path holds a percent sign.
 */
#include "formats/DesktopEntry.h"

QString DesktopExecArgument(const QString &arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument always gets quotes, so it becomes "".
    bool needsQuotes = arg.isEmpty();
    for (const QChar c : arg)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString out;
    if (needsQuotes) {
        out += QLatin1Char('"');
        for (const QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    } else {
        out = arg;
    }
    // For a\b the quoting gives "a\\b", and the file-string escape then doubles each backslash
    // again, giving "a\\\\b". "50%" becomes 50%%.
    out.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The value itself is a string of the key file, where these are escaped too.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return out;
}

QString DesktopExecProgram(const QString &programPath) {
    const QString word = DesktopExecArgument(programPath);
    return programPath.contains(QLatin1Char('%')) ? QStringLiteral("env ") + word : word;
}

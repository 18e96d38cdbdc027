/*
 * Answers lookups in the instance lists InstancePaths and InstanceColors, which hold "name=value"
 * lines; a row in one list goes with the same row in the other. Names are matched without regard
 * to case, and the default or empty name is answered without any lookup.
 */
#include "instances/InstanceList.h"

#include "model/Globals.h"

// Returns the text before the first "=", or the whole line when there is none; "a=b=c" gives "a".
QString InstanceLineName(const QString &line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

// Returns the text after the first "=", so "a=b=c" gives "b=c"; a line without "=" gives an empty
// string.
QString InstanceLineValue(const QString &line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Pads colors with FillerColorLine up to the length of paths; surplus colors are kept. When paths
// is empty, both lists are replaced by a single default line each. The return value tells whether
// the two lengths matched before padding.
bool CompleteInstanceLists(QStringList &paths, QStringList &colors) {
    const bool matched = paths.size() == colors.size();
    while (colors.size() < paths.size())
        colors.append(FillerColorLine);
    if (paths.isEmpty()) {
        colors.clear();
        paths.append(DefaultInstanceName + QLatin1Char('=') + DefaultInstancePath);
        colors.append(DefaultInstanceName + QLatin1Char('=') + DefaultInstanceColor);
    }
    return matched;
}

namespace {

// Returns the first matching row of InstancePaths, or -1.
int indexOfName(const QString &name) {
    for (int i = 0; i < InstancePaths.size(); ++i)
        if (InstanceLineName(InstancePaths.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString InstancePathOf(const QString &name) {
    if (name == DefaultInstanceName || name.isEmpty())
        return QString();
    const int i = indexOfName(name);
    return i < 0 ? QString() : InstanceLineValue(InstancePaths.at(i));
}

// Returns nullopt for an unknown name, for a name without a color row, and for a value
// StringToColor rejects, which then fills error.
std::optional<TColor> InstanceColorOf(const QString &name, QString *error) {
    if (name.isEmpty() || name == DefaultInstanceName)
        return clWindow;
    const int i = indexOfName(name);
    if (i < 0 || i >= InstanceColors.size())
        return std::nullopt;
    TColor c;
    if (!StringToColor(InstanceLineValue(InstanceColors.at(i)), &c, error))
        return std::nullopt;
    return c;
}

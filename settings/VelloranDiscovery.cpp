/*
 * Checks that the recorded Velloran version is above the highest refused one, and if so sets the
 * data folder and looks up the program path. Versions are dot-separated digit strings, compared
 * part by part by value. When the version is refused, the user is told what was found and which
 * registry folders were searched.
 */
#include "settings/VelloranDiscovery.h"

#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "platform/RegistryFiles.h"
#include "settings/RegistryUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Rejects empty text, empty parts and any non-digit, so "1..2", "1." and "1.2a" fail and *parts is
// left unchanged.
bool splitVersion(const QString &text, QStringList *parts) {
    if (text.isEmpty())
        return false;
    const QStringList p = text.split(QLatin1Char('.'));
    for (const QString &part : p) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    }
    *parts = p;
    return true;
}

// Digit strings of any length, compared by value.
int compareNumbers(QString a, QString b) {
    // Leading zeros are dropped down to one digit. After that the longer string is the larger
    // number, and strings of equal length compare digit by digit: "010" against "9" becomes 2
    // digits against 1, giving 1.
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

QString existingExe(const QString &installLocation) {
    if (installLocation.isEmpty())
        return QString();
    // The installer keeps the folder with its separator at the end.
    const QString path = installLocation + VelloranExeName;
    const QFileInfo fi(path);
    return fi.isFile() ? path : QString();
}

} // namespace

bool CompareVersions(const QString &a, const QString &b, int *result) {
    QStringList pa, pb;
    if (!splitVersion(a, &pa) || !splitVersion(b, &pb))
        return false;
    // Missing parts count as 0, so "1.2" equals "1.2.0" and "1.10" is above "1.9". *result is set
    // only when both texts parse.
    const int n = int(qMax(pa.size(), pb.size()));
    for (int i = 0; i < n; ++i) {
        const QString x = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString y = i < pb.size() ? pb[i] : QStringLiteral("0");
        const int c = compareNumbers(x, y);
        if (c != 0) {
            *result = c < 0 ? -1 : 1;
            return true;
        }
    }
    *result = 0;
    return true;
}

bool VelloranVersionAcceptable(const QString &version) {
    int c;
    // The version must be strictly above the refused one; text that does not parse is never
    // acceptable.
    return CompareVersions(version, VelloranVersionBelowMinimum, &c) && c > 0;
}

bool Reg_FindVelloran() {
    TraceStep(QStringLiteral("Reg_FindVelloran"));
    const QString recorded =
        Reg_ReadValue(TRegRoot::CurrentUser, VelloranGlobalsKey, VelloranVersionValue);
    // An empty recorded value keeps whatever VelloranVersion already holds.
    if (!recorded.isEmpty())
        VelloranVersion = recorded;
    if (!VelloranVersionAcceptable(VelloranVersion)) {
        // Say what was found and where it was looked for, so the user can mend it.
        const QStringList folders = RegistryFolders();
        bool anyFile = false;
        for (const QString &folder : folders)
            anyFile = anyFile ||
                      !QDir(folder).entryList({QStringLiteral("*.reg")}, QDir::Files).isEmpty();
        QString found;
        if (!anyFile)
            found = QStringLiteral("No registry file was found");
        else if (recorded.isEmpty())
            found = QStringLiteral("No version of Velloran is recorded in the registry files");
        else
            found = QStringLiteral("The registry files record version %1").arg(recorded);
        ShowPlainMessage(VelloranTooOldMessage + QLatin1Char('\n') + found +
                         QStringLiteral(" (folders searched: ") +
                         folders.join(QStringLiteral(", ")) + QLatin1Char(')'));
        return false;
    }
    VelloranDataDir = AddBackslash(Reg_GetSpecialFolder(5)) + QStringLiteral("VelloranData");
    // The first uninstall key's folder is tried, then the second's. If neither holds the program,
    // VelloranExePath is empty and the search still succeeds.
    QString exe = existingExe(
        Reg_ReadValue(TRegRoot::LocalMachine, VelloranUninstallKey1, VelloranInstallLocationValue));
    if (exe.isEmpty())
        exe = existingExe(Reg_ReadValue(TRegRoot::LocalMachine, VelloranUninstallKey2,
                                        VelloranInstallLocationValue));
    VelloranExePath = exe;
    return true;
}

/*
 * Opens the installed manual or the home page through a replaceable opener, falling back to
 * QDesktopServices when none is set.
 */
#include "commands/HelpCommands.h"

#include "model/Messages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>

namespace {
UrlOpener g_opener;

bool openUrl(const QUrl &url) {
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}
} // namespace

void SetUrlOpener(UrlOpener opener) {
    g_opener = std::move(opener);
}

QString ManualPath() {
    return ManualPathIn(QCoreApplication::applicationDirPath());
}

// Example: "/opt/t/bin" gives "/opt/t/share/tarnwick/manual/index.html" in canonical form; a
// missing path or a folder gives an empty string.
QString ManualPathIn(const QString &binDir) {
    const QString path = binDir + QStringLiteral("/../share/tarnwick/manual/index.html");
    const QFileInfo fi(path);
    return fi.isFile() ? fi.canonicalFilePath() : QString();
}

void OpenOnlineHelp() {
    TraceStep(QStringLiteral("help_onlineClick"));
    const QString manual = ManualPath();
    if (!manual.isEmpty())
        openUrl(QUrl::fromLocalFile(manual));
}

void OpenHomePage() {
    TraceStep(QStringLiteral("help_visitClick"));
    openUrl(QUrl(TarnwickHomePage));
}

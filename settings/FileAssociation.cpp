/*
 * Registers the program as the handler of its script type for the current user. It writes a MIME
 * package and two desktop entries, sets two lines of mimeapps.list, then rebuilds the MIME and
 * desktop caches where their tools are installed. RegisterFileAssociation runs these steps in
 * order and stops at the first that fails, leaving the reason in *error. The text builders produce
 * LF-ended UTF-8 through lfLines, and every file goes through writeFile. mimeapps.list is edited
 * line by line with keyValue and setKey, so groups and keys that other software put there are
 * kept.
 */
#include "settings/FileAssociation.h"

#include "formats/TextFile.h"
#include "model/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Follows the freedesktop base-directory rule: an unset or empty XDG_DATA_HOME means
// ~/.local/share, and likewise ~/.config in configHome below.
QString dataHome() {
    const QString v = qEnvironmentVariable("XDG_DATA_HOME");
    return v.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : v;
}

QString configHome() {
    const QString v = qEnvironmentVariable("XDG_CONFIG_HOME");
    return v.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : v;
}

QString createKeyError(const QString &path) {
    return QStringLiteral("Failed to create key %1").arg(path);
}

QString setDataError(const QString &path) {
    return QStringLiteral("Failed to set data for '%1'").arg(path);
}

// Creates the parent folders first, so an account that lacks ~/.local/share/applications still
// gets its files. Either failure sets *error, so error must not be null; the public callers swap a
// null for a local string.
bool writeFile(const QString &path, const QByteArray &data, QString *error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = createKeyError(path);
        return false;
    }
    QString why;
    if (!WriteFileAtomic(path, data, &why)) {
        *error = setDataError(path) + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

// Lines of a desktop-entry style file; LF line ends, as the tools that read these expect.
QByteArray lfLines(const QStringList &lines) {
    // Always ends with a newline after the last line, so an empty list yields a single LF.
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// A group header is a trimmed line in square brackets. Anything else, including "[]", gives an
// empty name and is treated as a key line.
QString groupName(const QString &line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) ? t.mid(1, t.size() - 2)
                                                                          : QString();
}

// The value of key in the group of a freedesktop key file; empty when it has none.
QString keyValue(const QStringList &lines, const QString &group, const QString &key) {
    bool inGroup = false;
    for (const QString &line : lines) {
        const QString g = groupName(line);
        if (!g.isEmpty()) {
            inGroup = g == group;
            continue;
        }
        // eq > 0 skips lines with no '=' and lines that begin with one; keys are compared trimmed
        // and the value is returned trimmed. A group that appears twice is searched in each part,
        // and the first match wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// Sets key=value in the group of a freedesktop key file, keeping everything else.
QStringList setKey(QStringList lines, const QString &group, const QString &key,
                   const QString &value) {
    // start is the group's first header, and end is the next header after it or the end of the
    // list. Only that first part of a repeated group is edited.
    int start = -1;
    int end = int(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString g = groupName(lines[i]);
        if (g.isEmpty())
            continue;
        if (start >= 0) {
            end = i;
            break;
        }
        if (g == group)
            start = i;
    }
    const QString entry = key + QLatin1Char('=') + value;
    // A missing group is appended at the end, after a blank separator line unless the file already
    // ends in one.
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + group + QLatin1Char(']'));
        lines.append(entry);
        return lines;
    }
    // An existing key keeps its place and only its line is replaced; a later duplicate of it in
    // the same group is left as it is.
    for (int i = start + 1; i < end; ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && lines[i].left(eq).trimmed() == key) {
            lines[i] = entry;
            return lines;
        }
    }
    // Otherwise the entry goes after the group's last non-blank line, so blank lines before the
    // next group stay below it. Example: ["[A]", "x=1", "", "[B]"] with key y gives start 0, end 3
    // and at 1, so y lands at index 2, ahead of the blank line.
    int at = start;
    for (int i = start + 1; i < end; ++i)
        if (!lines[i].trimmed().isEmpty())
            at = i;
    lines.insert(at + 1, entry);
    return lines;
}

// Rebuilds a cache with its tool when the tool is installed.
bool runTool(const QString &tool, const QString &folder, QString *error) {
    // A tool that is not installed is not an error: the cache is simply not rebuilt and the step
    // succeeds.
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return true;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(exe, {folder});
    // The wait is bounded at 60 seconds. A timeout, a crash or a non-zero exit code all count as
    // failure: the process is killed, given a second to end, and the folder is named in *error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        *error = setDataError(folder);
        return false;
    }
    return true;
}

} // namespace

QByteArray MimePackageText() {
    return lfLines({
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral(
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"),
        QStringLiteral("  <mime-type type=\"%1\">").arg(TarnwickMimeType),
        QStringLiteral("    <comment>Tarnwick Script</comment>"),
        QStringLiteral("    <icon name=\"%1\"/>").arg(TarnwickIconName),
        QStringLiteral("    <glob pattern=\"*.twk\"/>"),
        QStringLiteral("  </mime-type>"),
        QStringLiteral("</mime-info>"),
    });
}

QByteArray RunDesktopEntryText(const QString &programPath) {
    const QString exec = DesktopExecProgram(programPath);
    return lfLines({
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Tarnwick Execute"),
        QStringLiteral("GenericName=Batch Runner"),
        QStringLiteral("Comment=Run a Tarnwick batch without the editor"),
        QStringLiteral("Exec=%1 -execute %f").arg(exec),
        QStringLiteral("Icon=%1").arg(TarnwickIconName),
        QStringLiteral("MimeType=%1;").arg(TarnwickMimeType),
        QStringLiteral("Terminal=false"),
        QStringLiteral("NoDisplay=true"),
        QStringLiteral("Actions=Edit;"),
        QString(),
        QStringLiteral("[Desktop Action Edit]"),
        QStringLiteral("Name=Edit"),
        QStringLiteral("Exec=%1 -edit %f").arg(exec),
    });
}

// No MimeType key: when the default's program cannot be found (xdg-mime cannot read
// a quoted path), xdg-mime falls back to the first entry mimeinfo.cache lists for
// the type, where the editor would come before the run entry. The editor reaches
// "Open With" through the added associations instead (SetDefaultApplication).
QByteArray EditorDesktopEntryText(const QString &programPath) {
    return lfLines({
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Tarnwick"),
        QStringLiteral("GenericName=Batch Editor"),
        QStringLiteral("Comment=Edit, run and schedule batches of jobs for Velloran"),
        QStringLiteral("Exec=%1 -edit %f").arg(DesktopExecProgram(programPath)),
        QStringLiteral("Icon=%1").arg(TarnwickIconName),
        QStringLiteral("Terminal=false"),
        QStringLiteral("Categories=Utility;"),
        QStringLiteral("Keywords=batch;jobs;scheduler;"),
    });
}

bool SetDefaultApplication(const QString &mimeAppsPath, QString *error) {
    QString dummy;
    if (!error)
        error = &dummy;
    QStringList lists;
    // A missing file starts from no lines. One that exists but cannot be read fails before
    // anything is written, so its content is not replaced.
    if (QFileInfo::exists(mimeAppsPath) && !ReadTextLines(mimeAppsPath, lists)) {
        *error = setDataError(mimeAppsPath);
        return false;
    }
    lists = setKey(lists, QStringLiteral("Default Applications"), TarnwickMimeType,
                   TarnwickDesktopFile);
    const QString added = QStringLiteral("Added Associations");
    // Both entries come first, the run entry leading, and earlier values follow trimmed and
    // without repeats. Example: an old value "other.desktop;tarnwick.desktop;" becomes
    // "tarnwick.desktop;tarnwick-editor.desktop;other.desktop;".
    QStringList apps{TarnwickDesktopFile, TarnwickEditorDesktopFile};
    const QStringList before =
        keyValue(lists, added, TarnwickMimeType).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &app : before)
        if (!apps.contains(app.trimmed()))
            apps << app.trimmed();
    lists = setKey(lists, added, TarnwickMimeType, apps.join(QLatin1Char(';')) + QLatin1Char(';'));
    return writeFile(mimeAppsPath, lfLines(lists), error);
}

bool WriteAssociationFiles(const QString &programPath, const QString &mimePackagesDir,
                           const QString &applicationsDir, QString *error) {
    QString dummy;
    if (!error)
        error = &dummy;
    const QString mimeFile = mimePackagesDir + QStringLiteral("/tarnwick.xml");
    const QString runEntry = applicationsDir + QLatin1Char('/') + TarnwickDesktopFile;
    const QString editorEntry = applicationsDir + QLatin1Char('/') + TarnwickEditorDesktopFile;
    // Each file is replaced whole, so nothing that other software added to the old
    // ones survives, and a failed write leaves the old file as it was.
    return writeFile(mimeFile, MimePackageText(), error) &&
           writeFile(runEntry, RunDesktopEntryText(programPath), error) &&
           writeFile(editorEntry, EditorDesktopEntryText(programPath), error);
}

bool RegisterFileAssociation(const QString &programPath, QString *error) {
    QString dummy;
    if (!error)
        error = &dummy;
    const QString mimeDir = dataHome() + QStringLiteral("/mime");
    const QString appsDir = dataHome() + QStringLiteral("/applications");
    // Made absolute so the Exec lines do not depend on the folder the program was started from.
    const QString program = QFileInfo(programPath).absoluteFilePath();
    if (!WriteAssociationFiles(program, mimeDir + QStringLiteral("/packages"), appsDir, error))
        return false;
    if (!SetDefaultApplication(configHome() + QStringLiteral("/mimeapps.list"), error))
        return false;
    // The MIME tool is given the mime folder, the parent of packages, not the packages folder
    // itself.
    if (!runTool(QStringLiteral("update-mime-database"), mimeDir, error))
        return false;
    return runTool(QStringLiteral("update-desktop-database"), appsDir, error);
}

// Registers the running executable itself. A failure is shown with its error text; success shows
// informational message 1.
bool settings_registerClick() {
    TraceStep(QStringLiteral("file_registerClick"));
    QString error;
    if (!RegisterFileAssociation(QCoreApplication::applicationFilePath(), &error)) {
        ShowErrorText(error);
        return false;
    }
    ShowInfoMessage(1);
    return true;
}

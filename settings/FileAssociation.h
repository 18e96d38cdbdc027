#pragma once

#include <QByteArray>
#include <QString>

inline const QString TarnwickMimeType = QStringLiteral("application/x-tarnwick-script");
// The entry that runs a batch: the type's default, kept out of the menu.
inline const QString TarnwickDesktopFile = QStringLiteral("tarnwick.desktop");
// The editor: in the application menu and in every "Open With" list of the type.
inline const QString TarnwickEditorDesktopFile = QStringLiteral("tarnwick-editor.desktop");
inline const QString TarnwickIconName = QStringLiteral("tarnwick");

// The desktop-entry Exec form of one argument. Quoted only when it holds a
// character the format reserves: Debian 12's xdg-open cannot start a quoted
// program path under a plain window manager. Inside quotes the characters the
// quoting reserves are escaped; "%" is always doubled, and the value is escaped
// again for the file's string syntax.
QString DesktopExecArgument(const QString &arg);

// The start of an Exec value that runs the program at programPath. GIO looks the
// first word up as written, before "%%" becomes "%", and drops an entry whose
// program it cannot find; so a path holding "%" is handed to env as its argument.
QString DesktopExecProgram(const QString &programPath);

// The files of the association, for the program at programPath (LF line ends).
QByteArray MimePackageText();
QByteArray RunDesktopEntryText(const QString &programPath);
QByteArray EditorDesktopEntryText(const QString &programPath);

// Makes the run entry the type's default in the mimeapps.list at path and adds both
// entries, the run entry first, to the type's added associations (so "Open With"
// offers the editor), changing only those two lines and keeping every other group,
// key and application. On failure *error names the file.
bool SetDefaultApplication(const QString &mimeAppsPath, QString *error);

// Writes the MIME package and both desktop entries into the given folders
// (mimePackagesDir/tarnwick.xml, applicationsDir/<entries>).
bool WriteAssociationFiles(const QString &programPath, const QString &mimePackagesDir,
                           const QString &applicationsDir, QString *error);

// Ties "*.twk" files to the program at programPath in the user's folders:
// the MIME package $XDG_DATA_HOME/mime/packages/tarnwick.xml, both desktop
// entries in $XDG_DATA_HOME/applications/, the default application in
// $XDG_CONFIG_HOME/mimeapps.list; then the MIME and desktop databases are rebuilt
// where their tools are installed. Earlier files are removed first, so running it
// again gives the same result. On failure the remaining steps are skipped and
// *error names the file.
bool RegisterFileAssociation(const QString &programPath, QString *error);

// The menu handler: registers the running program file and reports the outcome
// in a box. Returns whether it succeeded.
bool settings_registerClick();

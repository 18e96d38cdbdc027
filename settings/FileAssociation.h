#pragma once

#include "formats/DesktopEntry.h"

#include <QByteArray>
#include <QString>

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

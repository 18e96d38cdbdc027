#pragma once

#include <QString>

// The names and the Exec syntax of the desktop entries the program writes: the
// file association's entries and the scheduler service's autostart entry.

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

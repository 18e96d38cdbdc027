#pragma once

#include "platform/Process.h"

#include <QString>

// Opens an existing document with the desktop's default application for its MIME type,
// in workingDir when not empty. The application runs in a session of its own. *child gets
// the started process when one was started directly (not reaped yet: wait for it or hand
// it to ReapInBackground); pid -1 when the application was reached another way, such as
// D-Bus activation. False with the reason in *error when there is no default application
// or the launch fails. detached: the application gets /dev/null for standard input,
// output and error (nobody waits for it, so it must not hold our caller's pipes).
// *application, when given, names the application chosen ("Name (id.desktop)"), also
// when its launch failed; it stays empty when none was found.
bool OpenWithDefaultApplication(const QString &path, const QString &workingDir, ChildProcess *child,
                                QString *error, bool detached = false,
                                QString *application = nullptr);

// The desktop file id ("tarnwick.desktop") of the default application for the
// file's MIME type; empty when the file cannot be read or has none.
QString DefaultApplicationId(const QString &path);

#pragma once

#include <QString>

// Why path cannot be opened as a file for reading, in the system's words ("No such
// file or directory", "Permission denied", "File name too long", or "it is a folder");
// empty when it can.
QString FileReadProblem(const QString &path);

#pragma once

#include <QStringList>

// "-history [FILE]": the runs found in the log folder, one line each, for scripts.
// Needs no display, no settings and no companion.
bool IsHistoryRequest(const QStringList &args);
// Prints the runs to standard output and returns the exit status: 0, also when
// there is no run; 2 when the log folder cannot be read (one line on standard error).
int RunHistoryCommand(const QStringList &args);
// The log folder as start-up resolves it, without creating anything.
QString HistoryLogFolder();

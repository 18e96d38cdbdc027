#pragma once

#include <QString>

// Empty stays empty; otherwise exactly one "/" at the end.
QString AddBackslash(const QString &path);
// The path up to and including its last "/"; empty when it has none.
QString FolderPart(const QString &path);
// True for a non-empty path that names an existing folder.
bool IsExistingFolder(const QString &path);
// Creates a folder and its missing parents; failures are left for the caller to notice.
void CreateDirPath(const QString &path);
// Waits while keeping the interface responsive; returns early on BatchCancelled.
void WaitWithMessages(int ms);
// Processes pending events of the interface, if there is an event loop to serve.
void ProcessMessages();

// Long file work (copies, deletes) asks this between files and between chunks of a
// large file. Pending events are let through once EventPassIntervalMs have gone by
// since the last pass, so the progress window paints and a Cancel is seen while the
// work goes on; between passes it costs one clock read. False once the run has been
// cancelled: the work stops there.
bool LongWorkGoesOn();
// Whether that much time has gone by since events were last let through.
bool EventPassDue();
// Well under the 50 ms that nothing may hold the event loop, leaving room for the
// chunk of work that runs between two looks at the clock.
constexpr int EventPassIntervalMs = 25;

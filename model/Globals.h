#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Program-wide state: one of each for the whole run. Folder texts end with "/"
// unless noted. Tests reset it with ResetGlobals().

extern QString DataDir;         // the user's documents folder + "TarnwickData/"
extern QString LogDir;          // DataDir + "LogFiles/"
extern QString DesktopDir;      // desktop folder, as resolved (no "/" added)
extern QString SettingsDir;     // folder of Tarnwick.ini
extern QString ProgramFilesDir; // set by the settings store

extern QString VelloranDataDir;
extern QString VelloranExePath;
extern QString VelloranVersion;

extern QStringList CommandLineArgs; // arguments after the program name

extern bool StartingUp;
extern bool AppClosing;
extern bool CloseQueryBusy;
extern bool BatchCancelled;

extern uint32_t SplashShownAt;

// The instance list as "name=value" lines, aligned by position; read with the
// settings, changed by the instance dialog.
extern QStringList InstancePaths;
extern QStringList InstanceColors;

void ResetGlobals();

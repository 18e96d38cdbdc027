/*
 * Defines the program-wide values declared in Globals.h with their starting values; ResetGlobals
 * puts each one back to exactly these.
 */
#include "model/Globals.h"

QString DataDir;
QString LogDir;
QString DesktopDir;
QString SettingsDir;
QString ProgramFilesDir;

QString VelloranDataDir;
QString VelloranExePath;
QString VelloranVersion;

QStringList CommandLineArgs;

// The run begins in start-up mode, during which LoadBatchFile does not call its clearDisplay hook.
bool StartingUp = true;
bool AppClosing = false;
bool CloseQueryBusy = false;
bool BatchCancelled = false;

uint32_t SplashShownAt = 0;

QStringList InstancePaths;
QStringList InstanceColors;

void ResetGlobals() {
    DataDir.clear();
    LogDir.clear();
    DesktopDir.clear();
    SettingsDir.clear();
    ProgramFilesDir.clear();
    VelloranDataDir.clear();
    VelloranExePath.clear();
    VelloranVersion.clear();
    CommandLineArgs.clear();
    StartingUp = true;
    AppClosing = false;
    CloseQueryBusy = false;
    BatchCancelled = false;
    SplashShownAt = 0;
    InstancePaths.clear();
    InstanceColors.clear();
}

/*
 * Moves the program's settings between the shared Config record, the instance lists and an INI
 * file, and reads single values from the read-only registry. Reg_init opens the file into g_ini.
 * Reg_LoadConfig and the Reg_Read* functions parse a fresh copy of it on each call, and
 * Reg_SaveConfig rewrites it through a single TIniFile::Update call. After Reg_Close, reads give
 * defaults and saves do nothing. Window bounds, column widths and recent files are asked for at
 * save time from the provider set with SetFormStateProvider, and problems with the file are
 * reported through tellOnce.
 */
#include "settings/RegistryUnit.h"

#include "instances/InstanceList.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/RegistryFiles.h"
#include "settings/Config.h"
#include "settings/VersionInfo.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <memory>

namespace {

// Null before Reg_init and after Reg_Close. readSettings treats null as an empty file, and
// Reg_SaveConfig returns early on it.
std::unique_ptr<TIniFile> g_ini;
TFormStateProvider g_formState;

const QString Information = QStringLiteral("Information");
const QString Options = QStringLiteral("Options");
const QString Paths = QStringLiteral("Paths");
const QString Form = QStringLiteral("Form");
const QString RecentFiles = QStringLiteral("Recent Files");
const QString InstancePathsSection = QStringLiteral("InstancePaths");
const QString InstanceColorsSection = QStringLiteral("InstanceColors");

// Gives the root's prefix of a registry key path; the final return only covers a value outside the
// enum.
QString rootName(TRegRoot root) {
    switch (root) {
    case TRegRoot::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case TRegRoot::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case TRegRoot::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case TRegRoot::Users:
        return QStringLiteral("HKEY_USERS");
    }
    return QString();
}

// Each problem with the settings file is told once per session: the file is read
// and saved many times, and the same box at every save would help nobody.
void tellOnce(const QString &message) {
    // Keyed by the exact message text, so a read failure with a different reason, or for a
    // different file, is shown again.
    static QStringList told;
    if (told.contains(message))
        return;
    told.append(message);
    ShowErrorText(message);
}

// False (the user told) when the settings file exists but cannot be read.
bool readSettings(TIniDocument &doc) {
    QString why;
    // A closed store counts as read, leaving doc empty so every value takes its default.
    if (!g_ini || g_ini->read(doc, &why))
        return true;
    tellOnce(QStringLiteral("The settings file %1 cannot be read: %2\n"
                            "Default settings are used and no settings are saved.")
                 .arg(g_ini->fileName(), why));
    return false;
}

// The result of readSettings is dropped here: readers fall back to defaults on an unreadable file,
// and only saving has to stop.
TIniDocument currentSettings() {
    TIniDocument doc;
    readSettings(doc);
    return doc;
}

} // namespace

int TodayDayNumber() {
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2. The count uses the local date from
    // CurrentDateTime.
    return int(QDate(1899, 12, 30).daysTo(CurrentDateTime().date()));
}

void SetFormStateProvider(TFormStateProvider provider) {
    g_formState = std::move(provider);
}

QString SettingsFilePath() {
    return SettingsDir + SettingsFileName;
}

TIniFile *SettingsFile() {
    return g_ini.get();
}

QString Reg_ReadValue(TRegRoot root, const QString &key, const QString &name) {
    QString path = key;
    // Leading backslashes are stripped and the root name is put in front, so "\Software\X" under
    // LocalMachine becomes "HKEY_LOCAL_MACHINE\Software\X".
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    QString value;
    // A failed lookup gives an empty string, which callers cannot tell apart from an empty stored
    // value.
    if (!LoadRegistry().readText(rootName(root) + QLatin1Char('\\') + path, name, &value))
        return QString();
    return value;
}

QString Reg_GetSpecialFolder(int folder) {
    TraceStep(QStringLiteral("Reg_GetSpecialFolder: ") + QString::number(folder));
    return SpecialFolderPath(folder);
}

void Reg_init() {
    TraceStep(QStringLiteral("Reg_init"));
    ProgramFilesDir = AddBackslash(Reg_ReadValue(
        TRegRoot::LocalMachine, QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion"),
        QStringLiteral("ProgramFilesDir")));
    // Falls back when the registry gives no folder, that is, when the result is empty.
    if (ProgramFilesDir.isEmpty())
        ProgramFilesDir = QStringLiteral("/opt/");
    if (!QFileInfo(SettingsDir).isDir())
        CreateDirPath(SettingsDir);
    // Replaces any store opened by an earlier Reg_init.
    g_ini = std::make_unique<TIniFile>(SettingsFilePath());
}

void Reg_Close() {
    TraceStep(QStringLiteral("Reg_Close"));
    g_ini.reset();
}

void Reg_LoadConfig() {
    TraceStep(QStringLiteral("Reg_LoadConfig: ") + SettingsFilePath());
    // An unreadable file reads as empty, so every field below takes its default. These defaults
    // match the TConfig initialisers except InstallDate, which defaults to today.
    const TIniDocument ini = currentSettings();
    TConfig &c = Config;

    c.Version = ini.readString(Information, QStringLiteral("Version"), QString());
    c.VersionNumber = ini.readInteger(Information, QStringLiteral("VersionNumber"), 400);
    c.Count = ini.readInteger(Information, QStringLiteral("Count"), 0);
    c.ShowSplash = ini.readBool(Options, QStringLiteral("ShowSplash"), true);
    c.ShowProgress = ini.readBool(Options, QStringLiteral("ShowProgress"), true);
    c.ShowMess = ini.readBool(Options, QStringLiteral("ShowMess"), true);
    c.NotifyOnFailure = ini.readBool(Options, QStringLiteral("NotifyOnFailure"), true);
    // Negative values are clamped to 0, which keeps all logs.
    c.KeepLogsDays = std::max(0, ini.readInteger(Options, QStringLiteral("KeepLogsDays"), 0));
    c.Small = ini.readBool(Options, QStringLiteral("Small"), true);
    c.FirstRun = ini.readBool(Options, QStringLiteral("FirstRun"), true);
    // A file without InstallDate dates the install to today, and Reg_SaveConfig then stores that
    // number.
    c.InstallDate = ini.readInteger(Options, QStringLiteral("InstallDate"), TodayDayNumber());
    c.VelloranExeLocation = ini.readString(Paths, QStringLiteral("VelloranExeLocation"), QString());
    c.DefaultWorkingDir = ini.readString(Paths, QStringLiteral("DefaultWorkingDir"), QString());
    // VelloranDataDir is set by Reg_FindVelloran, so an empty working folder takes whatever value
    // it holds at this call.
    if (c.DefaultWorkingDir.isEmpty())
        c.DefaultWorkingDir = VelloranDataDir;
    c.Left = ini.readInteger(Form, QStringLiteral("Left"), 60);
    c.Top = ini.readInteger(Form, QStringLiteral("Top"), 60);
    c.Width = ini.readInteger(Form, QStringLiteral("Width"), 1119);
    c.Height = ini.readInteger(Form, QStringLiteral("Height"), 698);
    c.Maximized = ini.readBool(Form, QStringLiteral("Maximized"), false);
    c.ProgressLeft = ini.readInteger(Form, QStringLiteral("ProgressLeft"), -1);
    c.ProgressTop = ini.readInteger(Form, QStringLiteral("ProgressTop"), -1);

    // Schedule state belongs to the open batch, not to the settings file. It is reset here, and
    // the kind and interval start from the values last chosen.
    c.Scheduled = false;
    c.ScheduleKindLastUsed = ini.readInteger(Options, QStringLiteral("Schedule_TypeLastUsed"), 1);
    c.ScheduleKind = c.ScheduleKindLastUsed;
    c.ScheduleMinutesLastUsed =
        ini.readInteger(Options, QStringLiteral("Schedule_MinutesLastUsed"), 60);
    c.ScheduleMinutes = c.ScheduleMinutesLastUsed;
    c.ScheduleStartDate = 0;
    c.ScheduleStartTime = 0;

    InstancePaths = ini.readSectionValues(InstancePathsSection);
    InstanceColors = ini.readSectionValues(InstanceColorsSection);
    // When CompleteInstanceLists returns false, error message 9 is shown and loading goes on.
    if (!CompleteInstanceLists(InstancePaths, InstanceColors))
        ShowErrorMessage(9);
}

void Reg_SaveConfig() {
    TraceStep(QStringLiteral("Reg_SaveConfig"));
    if (!g_ini) {
        TraceStep(QStringLiteral("Reg_SaveConfig end"));
        return;
    }
    const TConfig &c = Config;
    TFormState form;
    // Without a provider the bounds are saved back from Config and the column and recent-file
    // lists stay empty, so no Column or Recent Files keys are written.
    if (g_formState) {
        form = g_formState();
    } else {
        form.maximized = c.Maximized;
        form.left = c.Left;
        form.top = c.Top;
        form.width = c.Width;
        form.height = c.Height;
    }
    // A timestamp in the system locale's short date and long time formats; nothing in this
    // document reads it back.
    const QLocale locale = QLocale::system();
    const QDateTime now = CurrentDateTime();
    const QString time = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(now.time(), QLocale::LongFormat);
    const TVersionInfo &v = VersionInfo;

    // Saving over a file that cannot be read would lose every setting it holds.
    TIniDocument current;
    if (!readSettings(current)) {
        TraceStep(QStringLiteral("Reg_SaveConfig end"));
        return;
    }
    QString error;
    const bool saved = g_ini->Update(
        [&](TIniDocument &ini) {
            ini.writeString(
                Information, QStringLiteral("Version"),
                QStringLiteral("%1 %2 - %3").arg(v.ProductName, v.ProductVersion, v.FileVersion));
            ini.writeInteger(Information, QStringLiteral("VersionNumber"), SettingsVersionNumber);
            ini.writeString(Information, QStringLiteral("GetTarnwickAt"), GetTarnwickAt);
            ini.writeString(Information, QStringLiteral("Time"), time);
            ini.writeInteger(Information, QStringLiteral("Count"), c.Count);
            ini.writeBool(Options, QStringLiteral("ShowSplash"), c.ShowSplash);
            ini.writeBool(Options, QStringLiteral("ShowProgress"), c.ShowProgress);
            ini.writeBool(Options, QStringLiteral("ShowMess"), c.ShowMess);
            ini.writeBool(Options, QStringLiteral("Small"), c.Small);
            // Written as false at every save, so the first save ends the first-run state.
            ini.writeBool(Options, QStringLiteral("FirstRun"), false);
            ini.writeInteger(Options, QStringLiteral("InstallDate"), c.InstallDate);
            ini.writeString(Paths, QStringLiteral("VelloranExeLocation"), c.VelloranExeLocation);
            ini.writeString(Paths, QStringLiteral("DefaultWorkingDir"), c.DefaultWorkingDir);
            // A maximized window writes only Maximized and leaves the earlier Left, Top, Width and
            // Height in the file, so a later load still finds the last normal bounds.
            if (form.maximized) {
                ini.writeBool(Form, QStringLiteral("Maximized"), true);
            } else {
                ini.writeInteger(Form, QStringLiteral("Left"), form.left);
                ini.writeInteger(Form, QStringLiteral("Top"), form.top);
                ini.writeInteger(Form, QStringLiteral("Width"), form.width);
                ini.writeInteger(Form, QStringLiteral("Height"), form.height);
                ini.writeBool(Form, QStringLiteral("Maximized"), false);
            }
            ini.writeInteger(Form, QStringLiteral("ProgressLeft"), c.ProgressLeft);
            ini.writeInteger(Form, QStringLiteral("ProgressTop"), c.ProgressTop);
            // One Column<i> key per width the provider gives, numbered from 0.
            for (int i = 0; i < form.columnWidths.size(); ++i)
                ini.writeInteger(Form, QStringLiteral("Column") + QString::number(i),
                                 form.columnWidths[i]);
            ini.writeInteger(Options, QStringLiteral("Schedule_TypeLastUsed"),
                             c.ScheduleKindLastUsed);
            ini.writeInteger(Options, QStringLiteral("Schedule_MinutesLastUsed"),
                             c.ScheduleMinutesLastUsed);

            // Keys of a longer earlier list stay; the reader skips files that are gone.
            for (int i = 0; i < form.recentFiles.size(); ++i)
                ini.writeString(RecentFiles, QString::number(i), form.recentFiles[i]);

            // Both instance sections are erased and rebuilt, so entries removed from the lists
            // disappear. A colour is written only for an index that also has a path.
            ini.eraseSection(InstancePathsSection);
            ini.eraseSection(InstanceColorsSection);
            QList<QPair<QString, QString>> paths, colors;
            for (int i = 0; i < InstancePaths.size(); ++i) {
                const QString &p = InstancePaths.at(i);
                paths.append({InstanceLineName(p), InstanceLineValue(p)});
                if (i < InstanceColors.size()) {
                    const QString &col = InstanceColors.at(i);
                    colors.append({InstanceLineName(col), InstanceLineValue(col)});
                }
            }
            ini.writeKeys(InstancePathsSection, paths);
            ini.writeKeys(InstanceColorsSection, colors);
        },
        &error);
    // Write failures also go through tellOnce, so repeated saves show the same error only once.
    if (!saved)
        tellOnce(error);
    TraceStep(QStringLiteral("Reg_SaveConfig end"));
}

QList<int> Reg_ReadColumnWidths(const QList<int> &designWidths) {
    const TIniDocument ini = currentSettings();
    // Example: design widths {120, 80} with only Column0=150 in the file give {150, 80}. The
    // result always has as many entries as designWidths.
    QList<int> widths;
    for (int i = 0; i < designWidths.size(); ++i)
        widths.append(
            ini.readInteger(Form, QStringLiteral("Column") + QString::number(i), designWidths[i]));
    return widths;
}

QStringList Reg_ReadRecentFiles() {
    const TIniDocument ini = currentSettings();
    QStringList files;
    // Only keys 8 down to 0 are read, so at most nine files come back. Empty values, missing paths
    // and folders are skipped.
    for (int i = 8; i >= 0; --i) {
        const QString path = ini.readString(RecentFiles, QString::number(i), QString());
        const QFileInfo fi(path);
        if (!path.isEmpty() && fi.exists() && !fi.isDir())
            files.append(path);
    }
    return files;
}

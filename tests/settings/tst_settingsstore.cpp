/*
 * Tests for the settings store. Reg_LoadConfig fills the global Config and the instance path and
 * colour lists from the settings file, Reg_SaveConfig writes them back, and Reg_init and Reg_Close
 * open and close the store. Before each case, init gives it a fresh settings folder, a fixed clock
 * and no form state provider, and cleanup undoes these, so globals left by one case never reach
 * the next. At save time the form state provider supplies window bounds, column widths and recent
 * files. The cases check defaults, key order in a new file, round trips, repair of mismatched or
 * malformed input, and that a save keeps keys it did not write.
 */
#include "common/TestSupport.h"
#include "formats/TextFile.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "platform/Clock.h"
#include "settings/Config.h"
#include "settings/RegistryUnit.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A fixed clock keeps InstallDate and other values taken from the current time the same on every
// run.
QDateTime fixedNow() {
    return QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0));
}
} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/store-XXXXXX"};
    // These are references to the global lists, so the tests assign and compare the globals
    // directly.
    QStringList &m_paths = InstancePaths;
    QStringList &m_colors = InstanceColors;
    // Counts cases so that each one gets a new numbered settings folder under m_dir.
    int m_case = 0;

    // SettingsDir ends in a slash, so the file name is appended directly.
    QString iniPath() const { return SettingsDir + "Tarnwick.ini"; }

    // Writes exact bytes without going through the store; a failing QVERIFY here returns from this
    // helper only.
    void writeIni(const QByteArray &text) {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // ReadTextLines gives the file's lines without their CR LF ends, so the expected lists hold
    // bare text.
    QStringList iniLines() {
        QStringList lines;
        ReadTextLines(iniPath(), lines);
        return lines;
    }

private slots:
    // Runs before every case, leaving the store reopened on a new, empty folder.
    void init() {
        ResetGlobals();
        ResetTrace();
        Config = TConfig();
        Config.ShowSplash = false; // show that loading sets every field
        Config.Left = 1;
        m_paths.clear();
        m_colors.clear();
        // Every save and load in the case sees the same current time.
        SetDateTimeSource(fixedNow);
        SetFormStateProvider(nullptr);
        // Points the registry folder variable at a path the tests never create.
        qputenv("TARNWICK_REGISTRY_DIR", m_dir.filePath("no-registry").toUtf8());
        // A new folder per case, so no file from an earlier case is seen.
        SettingsDir = m_dir.filePath(QString("case%1/VelloranTarnwick/").arg(++m_case));
        VelloranDataDir = "/home/u/Documents/VelloranData";
        // Called last, once SettingsDir is set; the next case shows that it creates that folder.
        Reg_init();
    }
    // Closes the store, then clears the lists and both hooks so nothing carries into the next
    // case.
    void cleanup() {
        Reg_Close();
        InstancePaths.clear();
        InstanceColors.clear();
        SetDateTimeSource(nullptr);
        SetFormStateProvider(nullptr);
    }

    // With no file, loading shows no message and fills every field with its default.
    void firstStartWithoutFile() {
        QVERIFY(QFileInfo(SettingsDir).isDir()); // Reg_init made it
        MessageRecorder boxes;
        Reg_LoadConfig();
        QVERIFY(boxes.boxes.isEmpty());
        // The trace records the load together with the path of the file it read.
        QCOMPARE(LastSteps[0], "Reg_LoadConfig: " + iniPath());
        const TConfig &c = Config;
        QVERIFY(c.ShowSplash && c.ShowProgress && c.ShowMess && c.Small && c.FirstRun);
        QVERIFY(!c.Maximized);
        QCOMPARE(c.Left, 60);
        QCOMPARE(c.Top, 60);
        QCOMPARE(c.Width, 1119);
        QCOMPARE(c.Height, 698);
        QCOMPARE(c.ProgressLeft, -1);
        QCOMPARE(c.ProgressTop, -1);
        QCOMPARE(c.VersionNumber, 400);
        QCOMPARE(c.Count, 0);
        QCOMPARE(c.InstallDate, 45352); // 1 March 2024
        QCOMPARE(c.ScheduleKind, 1);
        QCOMPARE(c.ScheduleMinutes, 60);
        QCOMPARE(c.DefaultWorkingDir, VelloranDataDir);
        // With no instance sections, one default path entry and one default colour entry are
        // supplied.
        QCOMPARE(m_paths, QStringList{"Velloran as last logged in=default"});
        QCOMPARE(m_colors, QStringList{"Velloran as last logged in=clWhite"});
        QVERIFY(!QFile::exists(iniPath())); // reading creates nothing
    }

    void newFileHasTheKeysInWriteOrder() {
        Reg_LoadConfig();
        Config.Count = 7;
        // Saving into a missing file creates it.
        Reg_SaveConfig();
        QCOMPARE(LastSteps[0], QString("Reg_SaveConfig end"));
        // Sections and keys appear in the order the save writes them into a new file. FirstRun
        // becomes 0 once saved, and VersionNumber is written as 430 although 400 was read.
        const QStringList expected = {"[Information]",
                                      "Version=Tarnwick 1.5 - 1.5.0.9",
                                      "VersionNumber=430",
                                      "GetTarnwickAt=https://tarnwick.example.org/download",
                                      "Time=*",
                                      "Count=7",
                                      "[Options]",
                                      "ShowSplash=1",
                                      "ShowProgress=1",
                                      "ShowMess=1",
                                      "Small=1",
                                      "FirstRun=0",
                                      "InstallDate=45352",
                                      "Schedule_TypeLastUsed=1",
                                      "Schedule_MinutesLastUsed=60",
                                      "[Paths]",
                                      "VelloranExeLocation=",
                                      "DefaultWorkingDir=/home/u/Documents/VelloranData",
                                      "[Form]",
                                      "Left=60",
                                      "Top=60",
                                      "Width=1119",
                                      "Height=698",
                                      "Maximized=0",
                                      "ProgressLeft=-1",
                                      "ProgressTop=-1",
                                      "[InstancePaths]",
                                      "Velloran as last logged in=default",
                                      "[InstanceColors]",
                                      "Velloran as last logged in=clWhite"};
        QStringList lines = iniLines();
        // The fifth line is Time=, which holds the save time. It is checked for a value and then
        // masked to * so the comparison does not depend on its format.
        QVERIFY(lines.size() > 4 && lines[4].startsWith("Time=") && lines[4].size() > 10);
        lines[4] = "Time=*";
        QCOMPARE(lines, expected);
        // CR LF on disk.
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The same lines are separated by CR LF on disk.
        QVERIFY(f.readAll().startsWith("[Information]\r\nVersion=Tarnwick 1.5 - 1.5.0.9\r\n"));
    }

    // Values changed after loading, plus the provider's form state, survive a save, a full reset
    // in memory and a reload.
    void saveAndLoadRoundTrip() {
        Reg_LoadConfig();
        Config.ShowSplash = false;
        Config.Small = false;
        Config.VelloranExeLocation = "/opt/velloran/Velloran.exe";
        Config.ScheduleKindLastUsed = 3;
        Config.ScheduleMinutesLastUsed = 15;
        Config.InstallDate = 40000;
        m_paths = {"Prod=/i/prod.reg", "Velloran as last logged in=default"};
        m_colors = {"Prod=$00CCFFCC", "Velloran as last logged in=clWhite"};
        // The provider is called during the save, and its bounds, column widths and recent files
        // are what get stored.
        SetFormStateProvider([] {
            TFormState s;
            s.left = 5;
            s.top = 6;
            s.width = 700;
            s.height = 500;
            s.columnWidths = {10, 20, 30};
            s.recentFiles = {"/b/one.twk", "/b/two.twk"};
            return s;
        });
        Reg_SaveConfig();
        // Clearing everything in memory proves the reloaded values come from disk.
        Config = TConfig();
        m_paths.clear();
        m_colors.clear();
        Reg_LoadConfig();
        QVERIFY(!Config.ShowSplash && !Config.Small && !Config.FirstRun);
        QCOMPARE(Config.VelloranExeLocation, QString("/opt/velloran/Velloran.exe"));
        // Both schedule kinds read 3 and the minutes read 15, so the saved last-used values feed
        // both the current and the last-used fields.
        QCOMPARE(Config.ScheduleKind, 3);
        QCOMPARE(Config.ScheduleKindLastUsed, 3);
        QCOMPARE(Config.ScheduleMinutes, 15);
        QCOMPARE(Config.InstallDate, 40000);
        QCOMPARE(Config.Left, 5);
        QCOMPARE(Config.Height, 500);
        QCOMPARE(m_paths, (QStringList{"Prod=/i/prod.reg", "Velloran as last logged in=default"}));
        QCOMPARE(m_colors, (QStringList{"Prod=$00CCFFCC", "Velloran as last logged in=clWhite"}));
        // Saved widths replace the defaults position by position; the fourth default, 4, stays
        // because only three widths were saved.
        QCOMPARE(Reg_ReadColumnWidths({1, 2, 3, 4}), (QList<int>{10, 20, 30, 4}));
    }

    // When the provider reports maximized, the normal bounds already in the file stay and only
    // Maximized becomes 1; the full-screen size is not written.
    void maximizedKeepsTheSavedBounds() {
        writeIni("[Form]\r\nLeft=11\r\nTop=12\r\nWidth=900\r\nHeight=600\r\nMaximized=0\r\n");
        Reg_LoadConfig();
        SetFormStateProvider([] {
            TFormState s;
            s.maximized = true;
            s.left = s.top = 0;
            s.width = 1920;
            s.height = 1080;
            return s;
        });
        Reg_SaveConfig();
        const QStringList lines = iniLines();
        QVERIFY(lines.contains("Left=11") && lines.contains("Width=900"));
        QVERIFY(lines.contains("Maximized=1"));
        QVERIFY(!lines.contains("Width=1920"));
    }

    // The file starts with recent entries under keys 0 to 8.
    void recentFilesOfALongerListStay() {
        QByteArray text = "[Recent Files]\r\n";
        for (int i = 0; i <= 8; ++i)
            text += QByteArray::number(i) + "=" +
                    m_dir.filePath(QString("old%1.twk").arg(i)).toUtf8() + "\r\n";
        writeIni(text);
        for (int i : {0, 4, 7}) { // only some of the old files still exist
            QFile f(m_dir.filePath(QString("old%1.twk").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile n(m_dir.filePath("new.twk"));
        QVERIFY(n.open(QIODevice::WriteOnly));
        Reg_LoadConfig();
        const QString fresh = n.fileName();
        // The new list has three entries: new.twk, old0.twk and a path that does not exist.
        SetFormStateProvider([fresh, this] {
            TFormState s;
            s.width = 800;
            s.height = 600;
            s.recentFiles = {fresh, m_dir.filePath("old0.twk"), m_dir.filePath("gone.twk")};
            return s;
        });
        Reg_SaveConfig();
        // Keys 0 to 2 take the new list in order, even the missing file. Keys 3 to 8 keep the old
        // entries, so a shorter list leaves the rest of a longer one in place. Reading back walks
        // 8 down to 0 and keeps existing files: 7, 4, then key 1 (old0) and key 0.
        QCOMPARE(SettingsFile()->ReadString("Recent Files", "0", ""), fresh);
        QCOMPARE(SettingsFile()->ReadString("Recent Files", "2", ""), m_dir.filePath("gone.twk"));
        QCOMPARE(SettingsFile()->ReadString("Recent Files", "3", ""), m_dir.filePath("old3.twk"));
        QCOMPARE(SettingsFile()->ReadString("Recent Files", "8", ""), m_dir.filePath("old8.twk"));
        // Offered again: keys "8" down to "0" that still name files.
        QCOMPARE(Reg_ReadRecentFiles(),
                 (QStringList{m_dir.filePath("old7.twk"), m_dir.filePath("old4.twk"),
                              m_dir.filePath("old0.twk"), fresh}));
    }

    // Each row has mismatched instance sections. The load shows one error box and pairs up the
    // lists as the rows show.
    void instanceCountsDiffer_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<int>("savedColors");
        // The two padded colours share the key Name, so the save keeps A and Name: 2 keys.
        QTest::newRow("three paths, one colour")
            << QByteArray("[InstancePaths]\r\nA=/a.reg\r\nB=/b.reg\r\nC=\r\n"
                          "[InstanceColors]\r\nA=clRed\r\n")
            << QStringList{"A=/a.reg", "B=/b.reg", "C="}
            << QStringList{"A=clRed", "Name=clWhite", "Name=clWhite"} << 2; // both "Name"
        // The extra colour B stays in the loaded list, but only one colour is saved.
        QTest::newRow("more colours than paths")
            << QByteArray("[InstancePaths]\r\nA=/a.reg\r\n"
                          "[InstanceColors]\r\nA=clRed\r\nB=clBlue\r\n")
            << QStringList{"A=/a.reg"} << QStringList{"A=clRed", "B=clBlue"} << 1;
        // With no paths at all, both lists fall back to the default pair and the lone colour is
        // dropped.
        QTest::newRow("colours without paths")
            << QByteArray("[InstanceColors]\r\nA=clRed\r\n")
            << QStringList{"Velloran as last logged in=default"}
            << QStringList{"Velloran as last logged in=clWhite"} << 1;
    }
    void instanceCountsDiffer() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, colors);
        QFETCH(int, savedColors);
        writeIni(text);
        MessageRecorder boxes;
        Reg_LoadConfig();
        QCOMPARE(
            boxes.texts(),
            QStringList{"Error during instance reading, path and color count does not match!"});
        // The box uses the error icon, not only the right text.
        QCOMPARE(boxes.boxes.first().icon, MsgIcon::Error);
        QCOMPARE(m_paths, paths);
        QCOMPARE(m_colors, colors);
        // The next save writes pairs only, so surplus colours are gone.
        Reg_SaveConfig();
        QCOMPARE(SettingsFile()->ReadSectionValues("InstanceColors").size(), savedColors);
    }

    // Section and key names match in any case. width=wide and the empty Height fall back to 1119
    // and 698, the negative Left is kept, and the empty DefaultWorkingDir falls back to the data
    // folder.
    void badNumbersReadAsDefaults() {
        writeIni("[form]\r\nwidth=wide\r\nHeight=\r\nLEFT=-20\r\n[OPTIONS]\r\nshowsplash=2\r\n"
                 "Small=0\r\n[Paths]\r\nDefaultWorkingDir=\r\n");
        Reg_LoadConfig();
        QCOMPARE(Config.Width, 1119);
        QCOMPARE(Config.Height, 698);
        QCOMPARE(Config.Left, -20);
        QVERIFY(Config.ShowSplash); // any value but 0 is on
        QVERIFY(!Config.Small);
        QCOMPARE(Config.DefaultWorkingDir, VelloranDataDir);
    }

    // A run without the editor never saves (the program tests show it); a save after
    // the store was closed writes nothing either.
    void neverWrittenWhenClosed() {
        // Load, then close the store; the save that follows must create no file.
        Reg_LoadConfig();
        Reg_Close();
        Reg_SaveConfig();
        QVERIFY(!QFile::exists(iniPath()));
        // Reopens the store before cleanup runs.
        Reg_init();
    }

    void otherInstancesKeysSurviveASave() {
        // What another program instance wrote since our load stays, key by key.
        Reg_LoadConfig();
        // Replaces the file behind the loaded state, so the save has to merge into what is now on
        // disk.
        writeIni("[Information]\r\nCount=99\r\n[Custom]\r\nMine=yes\r\n");
        // The save's own keys overwrite the file's, so Count becomes 0 from the loaded defaults,
        // while keys the save never writes, such as Custom/Mine, stay.
        Reg_SaveConfig();
        QCOMPARE(SettingsFile()->ReadString("Custom", "Mine", ""), QString("yes"));
        QCOMPARE(SettingsFile()->ReadInteger("Information", "Count", -1), 0); // ours is written
    }

    // A settings file that exists but cannot be read is never replaced by one holding
    // only the keys of a save; the user is told once and the program goes on.
    void unreadableFileIsNeverReplaced_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder in its place") << "folder";
        QTest::newRow("dangling link") << "link";
        QTest::newRow("no read permission") << "permission";
    }
    // Three ways to leave a path that exists but cannot be read, each followed by one load and two
    // saves.
    void unreadableFileIsNeverReplaced() {
        QFETCH(QString, kind);
        const QByteArray content = "[Form]\r\nWidth=800\r\n[Custom]\r\nMine=yes\r\n";
        if (kind == "folder") {
            // A folder sits at the file's path.
            QVERIFY(QDir().mkpath(iniPath()));
        } else if (kind == "link") {
            // A symbolic link into a folder that does not exist.
            QVERIFY(QFile::link(SettingsDir + "gone/Tarnwick.ini", iniPath()));
        } else {
            writeIni(content);
            // Switching the effective user requires running as root.
            if (::geteuid() != 0)
                QSKIP("dropping to another user needs root");
            // Others may write the file and its folders but not read it.
            QVERIFY(QFile::setPermissions(iniPath(), QFile::WriteOwner | QFile::ReadOwner |
                                                         QFile::WriteOther));
            // Walks from SettingsDir up through its parents while they lie under the test temp
            // folder, opening each to every user, so only the file's missing read bit stops the
            // other user.
            for (QString d = SettingsDir; d.size() > 1 && d.startsWith(TestTempDir());
                 d = QFileInfo(QDir::cleanPath(d)).path() + "/")
                QCOMPARE(::chmod(QFile::encodeName(d).constData(), 0777), 0);
            QCOMPARE(::chmod(QFile::encodeName(TestTempDir()).constData(), 0777), 0);
            // Switches to another effective user ID, which may write the file but not read it.
            QCOMPARE(::seteuid(65534), 0);
        }
        MessageRecorder boxes;
        Reg_LoadConfig();
        Config.Width = 640;
        Reg_SaveConfig();
        // The second save must not show another message, as the single box checked below confirms.
        Reg_SaveConfig();
        // Returns to root before the checks so the file can be read back.
        if (kind == "permission")
            QCOMPARE(::seteuid(0), 0);
        QCOMPARE(Config.ShowSplash, true); // read as defaults
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.contains(iniPath()), qPrintable(boxes.boxes[0].text));
        if (kind == "folder")
            QVERIFY(QFileInfo(iniPath()).isDir());
        else if (kind == "link")
            QVERIFY(!QFileInfo::exists(SettingsDir + "gone"));
        else {
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
        // No temporary file matching *.tw-*, hidden ones included, is left in the settings folder.
        QCOMPARE(QDir(SettingsDir).entryList({"*.tw-*"}, QDir::Hidden | QDir::Files),
                 QStringList());
    }

    // The instance sections are written in one pass: the same lines key by key
    // writes gave, a repeated name keeping its first place and its last value.
    void instanceSectionsRoundTrip() {
        Reg_LoadConfig();
        // PROD repeats Prod in another case. The expected output keeps Prod's place and spelling
        // with PROD's value, and the colours follow the same rule.
        m_paths = QStringList{"Prod=/i/prod.ini", "Test=default", "PROD=/i/other.ini"};
        m_colors = QStringList{"Prod=clRed", "Test=clWhite", "PROD=$0000FF"};
        Reg_SaveConfig();
        const QStringList lines = iniLines();
        const qsizetype at = lines.indexOf("[InstancePaths]");
        QVERIFY(at > 0);
        // Only the instance sections, from their header on, are compared.
        QCOMPARE(lines.mid(at), (QStringList{"[InstancePaths]", "Prod=/i/other.ini", "Test=default",
                                             "[InstanceColors]", "Prod=$0000FF", "Test=clWhite"}));
        // Reloading gives the merged pair list, so the repeated name is gone from memory as well.
        Reg_LoadConfig();
        QCOMPARE(m_paths, (QStringList{"Prod=/i/other.ini", "Test=default"}));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

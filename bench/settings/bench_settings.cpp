// A full save of the settings (9 recent files, 20 instances) into an existing
// file: one locked read, rewrite, sync and rename. Goal: under 10 ms. Then the load
// and the save of a file with 4,000 instances, which must stay linear.
#include "common/Median.h"
#include "model/Globals.h"
#include "settings/Config.h"
#include "settings/RegistryUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // The settings files go under the temporary folder, which is removed with everything in it
    // when dir goes out of scope at the end of main.
    qputenv("TARNWICK_REGISTRY_DIR", dir.filePath("registry").toUtf8());
    SettingsDir = dir.path() + "/";
    QStringList &paths = InstancePaths, &colors = InstanceColors;
    paths.clear();
    colors.clear();
    for (int i = 0; i < 20; ++i) {
        paths << QString("Instance %1=/home/user/instances/instance %1.reg").arg(i);
        // The colour's two hex digits come from i * 7, zero-padded: i = 3 gives 21, written "15",
        // so "Instance 3=$0015CCFF"; i = 19 gives 133, written "85".
        colors << QString("Instance %1=$00%2CCFF").arg(i).arg(i * 7, 2, 16, QLatin1Char('0'));
    }
    // The form state fixes the 9 recent files counted in the report and 10 column widths, 80 to
    // 89.
    SetFormStateProvider([] {
        TFormState s;
        s.left = 60;
        s.top = 60;
        s.width = 1119;
        s.height = 698;
        for (int c = 0; c < 10; ++c)
            s.columnWidths << 80 + c;
        for (int i = 0; i < 9; ++i)
            s.recentFiles
                << QString("/home/user/Documents/TarnwickData/nightly batch %1.twk").arg(i);
        return s;
    });
    Reg_init();
    Reg_SaveConfig(); // the file exists, as it does after the first start

    // An odd count of rounds makes the median the 51st of the sorted times.
    const int rounds = 101;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        Config.Count = i;
        QElapsedTimer t;
        t.start();
        Reg_SaveConfig();
        // nsecsElapsed divided by 1e6 keeps fractions of a millisecond, which matters for saves
        // well under the 10 ms goal.
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    const double m = median(times);
    std::printf("settings store, full save: 9 recent files, 20 instances (median of %d)\n", rounds);
    std::printf("  save: %.2f ms  (goal < 10 ms, %.2f of goal)\n", m, m / 10.0);

    paths.clear();
    colors.clear();
    for (int i = 0; i < 4000; ++i) {
        paths << QString("Instance %1=/home/user/instances/instance %1.reg").arg(i);
        colors << QString("Instance %1=clWhite").arg(i);
    }
    // One save writes the 4,000 instances to the file before timing, so the first load already
    // reads the large file.
    Reg_SaveConfig();
    std::vector<double> loads, saves;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        Reg_LoadConfig();
        loads.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        Reg_SaveConfig();
        saves.push_back(t.nsecsElapsed() / 1e6);
    }
    Reg_Close();
    std::printf("settings store, 4,000 instances (median of 5)\n");
    // paths refers to InstancePaths, so this count is whatever the last load and save left in that
    // list.
    std::printf("  load: %.2f ms  save: %.2f ms  (%lld instances read back)\n", median(loads),
                median(saves), qlonglong(paths.size()));
    return 0;
}

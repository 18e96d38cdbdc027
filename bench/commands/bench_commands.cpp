// Editor commands on big batches, in the real main window, each until the job list has
// painted the result: a dropped folder of 5,000 scenarios (goal < 500 ms) and Move Down
// of 5,000 gapped selected rows in a 10,000-job batch (goal < 200 ms). The bare folder
// listing is printed beside the drop as the floor no editor can beat, and Delete of the
// same gapped rows beside Move Down (it once took seconds, a removal per row).
#include "common/Median.h"
#include "execution/WorkObjects.h"
#include "model/Globals.h"
#include "platform/FileTree.h"
#include "ui/mainwindow/MainFormUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

double msSince(const QElapsedTimer &t) {
    return t.nsecsElapsed() / 1e6;
}

// Until the list has painted what the command changed.
void shown(TTarnwickF &w) {
    QCoreApplication::processEvents();
    w.l1->viewport()->repaint();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!data_GetMem())
        return 1;
    StartingUp = false;
    QTemporaryDir dir;
    const QString folder = dir.filePath("scenarios");
    QDir().mkpath(folder);
    for (int i = 0; i < 5000; ++i) {
        QFile f(folder + QStringLiteral("/scenario_%1.xml").arg(i, 4, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
    }
    const int rounds = 9;

    std::vector<double> listing, drops, moves, deletes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        QList<FolderEntry> entries;
        ListFolder(folder, &entries);
        listing.push_back(msSince(t));

        TTarnwickF w;
        w.show();
        shown(w);
        t.restart();
        w.ExternalFileDragDrop({folder});
        shown(w);
        drops.push_back(msSince(t));
        if (w.batch()->count() != 5001)
            return 1;
    }
    for (int round = 0; round < rounds; ++round) {
        TTarnwickF w;
        QVector<TBatchJob> jobs(10000);
        for (int i = 0; i < jobs.size(); ++i) {
            jobs[i].Command = TJobCommand::Run;
            jobs[i].FileName = QStringLiteral("/data/tool_%1").arg(i);
            jobs[i].Delay = QStringLiteral("0");
        }
        w.batch()->setJobs(jobs);
        QVector<int> every2nd;
        for (int i = 0; i < 10000; i += 2)
            every2nd.append(i);
        w.show();
        w.SelectJobs(every2nd);
        shown(w);
        QElapsedTimer t;
        t.start();
        w.shortcut_updownClick(w.shortcut_down);
        shown(w);
        moves.push_back(msSince(t));
        if (w.SelectedJobs().size() != 5000 || w.SelectedJobs().first() != 5000)
            return 1;
        // The gapped selection again, deleted: one removal per selected row.
        w.SelectJobs(every2nd);
        shown(w);
        t.restart();
        w.edit_deleteClick();
        shown(w);
        deletes.push_back(msSince(t));
        if (w.batch()->count() != 5000)
            return 1;
    }
    data_FreeMem();
    const double l = median(listing), d = median(drops), m = median(moves), x = median(deletes);
    std::printf("editor commands (median of %d, offscreen, until the list has painted)\n", rounds);
    std::printf("  drop a folder of 5000 scenarios: %.1f ms  (goal < 500 ms, %.2f of goal; bare "
                "listing %.1f ms, %.0fx)\n",
                d, d / 500.0, l, l > 0 ? d / l : 0.0);
    std::printf("  Move Down, 5000 of 10000 rows:   %.1f ms  (goal < 200 ms, %.2f of goal)\n", m,
                m / 200.0);
    std::printf(
        "  Delete, 5000 gapped of 10000:    %.1f ms  (no goal; for comparison with Move Down)\n",
        x);
    return (d < 500.0 && m < 200.0) ? 0 : 1;
}

/*
 * Serves "-history": finds the log folder under the documents folder without creating it, asks
 * ListRuns for the runs (or only those of one batch file) and prints each as one tab-separated
 * line on standard output.
 */
#include "app/HistoryCommand.h"

#include "execution/RunHistory.h"
#include "model/Helpers.h"
#include "platform/Folders.h"

#include <cstdio>

// The switch is recognised only as the first argument, in any letter case.
bool IsHistoryRequest(const QStringList &args) {
    return !args.isEmpty() &&
           args.at(0).compare(QLatin1String("-history"), Qt::CaseInsensitive) == 0;
}

QString HistoryLogFolder() {
    return AddBackslash(SpecialFolderPath(FolderDocuments)) +
           QStringLiteral("TarnwickData/LogFiles/");
}

int RunHistoryCommand(const QStringList &args) {
    // args holds the switch plus at most one batch file, so a third word is a usage error.
    if (args.size() > 2) {
        std::fputs("tarnwick: -history takes at most one batch file; try 'tarnwick --help'.\n",
                   stderr);
        return 2;
    }
    const QString folder = HistoryLogFolder();
    QVector<TRunInfo> runs;
    QString error;
    if (!ListRuns(folder, &runs, &error, args.value(1))) {
        std::fputs(qPrintable(QStringLiteral("tarnwick: the log folder %1 cannot be read: %2\n")
                                  .arg(folder, error)),
                   stderr);
        return 2;
    }
    QByteArray out;
    for (const TRunInfo &run : runs) {
        out += run.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + '\t';
        // A negative duration leaves its field empty, so every line keeps six tab-separated
        // fields.
        if (run.durationSecs >= 0)
            out += QByteArray::number(run.durationSecs);
        out += '\t' + RunResultName(run.result).toUtf8() + '\t' +
               QByteArray::number(run.failedJobs) + '\t' + run.batchPath.toUtf8() + '\t' +
               run.logPath.toUtf8() + '\n';
        // Output goes out in chunks once the buffer passes 65,536 bytes, so a long history is
        // never held whole.
        if (out.size() > (1 << 16)) {
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            out.clear();
        }
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

/*
 * Maps job commands to and from their display names, and reads and writes a job's text fields by
 * column number. One table of eleven names, indexed by the enum value, serves CommandName,
 * CommandFromName and CommandNames, so the names must keep TJobCommand's order.
 */
#include "model/Job.h"

#include <array>

namespace {
// Built once on first use; entry i names TJobCommand(i), so index 1 is "Run".
const std::array<QString, JobCommandCount> &names() {
    static const std::array<QString, JobCommandCount> n = {
        QStringLiteral("Run Velloran"), QStringLiteral("Run"),
        QStringLiteral("Copy"),         QStringLiteral("Rename"),
        QStringLiteral("MakeDir"),      QStringLiteral("Delete"),
        QStringLiteral("DelTree"),      QStringLiteral("End Process"),
        QStringLiteral("Kill Process"), QStringLiteral("Text to Clipboard"),
        QStringLiteral("Remark")};
    return n;
}
} // namespace

QString CommandName(TJobCommand command) {
    const int i = int(command);
    // Values outside 0 to 10 give an empty text instead of reading past the table.
    return i >= 0 && i < JobCommandCount ? names()[size_t(i)] : QString();
}

// Case and spacing must match exactly: "Copy" gives Copy, while "copy" or "RunVelloran" give
// false. command may be null to test a name only.
bool CommandFromName(const QString &name, TJobCommand *command) {
    for (int i = 0; i < JobCommandCount; ++i) {
        if (names()[size_t(i)] == name) {
            if (command)
                *command = TJobCommand(i);
            return true;
        }
    }
    return false;
}

QStringList CommandNames() {
    QStringList list;
    for (const QString &n : names())
        list << n;
    return list;
}

// Every field takes part, so jobs differing only in Enabled or Color are unequal.
bool TBatchJob::operator==(const TBatchJob &o) const {
    return Enabled == o.Enabled && Command == o.Command && FileName == o.FileName &&
           WorkingDir == o.WorkingDir && Parameter == o.Parameter && Priority == o.Priority &&
           Max == o.Max && Min == o.Min && Delay == o.Delay && Wait == o.Wait &&
           Instance == o.Instance && Color == o.Color;
}

int NumberOrZero(const QString &text) {
    bool ok = false;
    // A failed base-10 parse counts as 0: "250" gives 250, while "2.5" and "" give 0.
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// Sub-items 0 to 8 are FileName, WorkingDir, Parameter, Priority, Max, Min, Delay, Wait and
// Instance. This is the table's order, not the file's, where Delay comes before Max. Any other
// number gives an empty text.
QString JobSubItem(const TBatchJob &job, int subItem) {
    switch (subItem) {
    case 0:
        return job.FileName;
    case 1:
        return job.WorkingDir;
    case 2:
        return job.Parameter;
    case 3:
        return job.Priority;
    case 4:
        return job.Max;
    case 5:
        return job.Min;
    case 6:
        return job.Delay;
    case 7:
        return job.Wait;
    case 8:
        return job.Instance;
    default:
        return QString();
    }
}

// Uses JobSubItem's numbering; numbers outside 0 to 8 change nothing.
void SetJobSubItem(TBatchJob &job, int subItem, const QString &text) {
    switch (subItem) {
    case 0:
        job.FileName = text;
        break;
    case 1:
        job.WorkingDir = text;
        break;
    case 2:
        job.Parameter = text;
        break;
    case 3:
        job.Priority = text;
        break;
    case 4:
        job.Max = text;
        break;
    case 5:
        job.Min = text;
        break;
    case 6:
        job.Delay = text;
        break;
    case 7:
        job.Wait = text;
        break;
    case 8:
        job.Instance = text;
        break;
    default:
        break;
    }
}

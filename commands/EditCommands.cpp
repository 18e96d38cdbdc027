#include "commands/EditCommands.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

QVector<int> SelectedRows(const QItemSelectionModel *selection) {
    QVector<int> rows;
    if (!selection)
        return rows;
    // Ranges rather than selectedRows(): a few ranges stand for thousands of rows.
    for (const QItemSelectionRange &range : selection->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CurrentJobRow(const QItemSelectionModel *selection) {
    const QVector<int> rows = SelectedRows(selection);
    return rows.isEmpty() ? -1 : rows.first();
}

int FocusedRow(const QItemSelectionModel *selection) {
    if (!selection)
        return -1;
    const QModelIndex current = selection->currentIndex();
    return current.isValid() ? current.row() : -1;
}

namespace {

QItemSelection rowsRange(const QAbstractItemModel *model, int first, int last) {
    return QItemSelection(model->index(first, 0), model->index(last, model->columnCount() - 1));
}

} // namespace

void SelectOnly(QItemSelectionModel *selection, int first, int last) {
    selection->select(rowsRange(selection->model(), first, last),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TBatchJob NewVelloranJob(const QString &instance) {
    TBatchJob job;
    job.Enabled = true;
    job.Command = TJobCommand::RunVelloran;
    job.FileName = VelloranFileName;
    job.WorkingDir = SetByVelloran;
    job.Priority = NormalPriority;
    job.Delay = QStringLiteral("0");
    job.Wait = QStringLiteral("X");
    job.Instance = instance;
    return job;
}

TBatchJob NewRemarkJob() {
    TBatchJob job;
    job.Enabled = true;
    job.Command = TJobCommand::Remark;
    job.Parameter = NewRemarkText;
    job.Color = 0;
    return job;
}

int AppendSelectedJob(TBatch &batch, QItemSelectionModel *selection, const TBatchJob &job) {
    selection->clearSelection();
    batch.appendJob(job);
    const int row = batch.count() - 1;
    selection->setCurrentIndex(batch.index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    batch.setModified(true);
    return row;
}

namespace {

// Where the focus mark goes when `removed` rows go: it stays on its row, or, when that
// row goes too, moves to the nearest row left above it (else below). The row number is
// the one after the removal; -1 when nothing has the mark or nothing is left.
int focusAfterRemoval(const QVector<int> &removed, int focused, int count) {
    if (focused < 0)
        return -1;
    const auto gone = [&](int r) { return std::binary_search(removed.begin(), removed.end(), r); };
    int target = focused;
    if (gone(target)) {
        while (target >= 0 && gone(target))
            --target;
        if (target < 0) {
            target = focused;
            while (target < count && gone(target))
                ++target;
            if (target >= count)
                return -1;
        }
    }
    return target - int(std::lower_bound(removed.begin(), removed.end(), target) - removed.begin());
}

// Removes the rows; then the row with the focus mark, if any, is the only one selected.
void removeRows(TBatch &batch, QItemSelectionModel *selection, const QVector<int> &rows) {
    const int focus = focusAfterRemoval(rows, FocusedRow(selection), batch.count());
    // A selection of many ranges would be carried through the removal for nothing.
    selection->clear();
    batch.removeJobs(rows);
    if (focus >= 0)
        selection->setCurrentIndex(batch.index(focus, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

bool CutOrCopyJobs(TBatch &batch, QItemSelectionModel *selection, TBatch &clipboard, bool cut) {
    const QVector<int> rows = SelectedRows(selection);
    if (rows.isEmpty())
        return false;
    QVector<TBatchJob> copies;
    copies.reserve(rows.size());
    for (int r : rows)
        copies.append(batch.job(r));
    clipboard.setJobs(copies);
    if (cut) {
        removeRows(batch, selection, rows);
        batch.setModified(batch.count() > 0);
        return true;
    }
    const int focused = FocusedRow(selection);
    if (focused >= 0)
        SelectOnly(selection, focused, focused);
    return true;
}

bool PasteJobs(TBatch &batch, QItemSelectionModel *selection, TBatch &clipboard) {
    if (clipboard.count() == 0)
        return false; // a job is pasted once: the clipboard was emptied by the last paste
    const int current = CurrentJobRow(selection);
    batch.insertJobs(current >= 0 ? current : 0, clipboard.jobs());
    clipboard.clear();
    batch.setModified(true);
    return true;
}

bool DeleteJobs(TBatch &batch, QItemSelectionModel *selection) {
    const QVector<int> rows = SelectedRows(selection);
    if (rows.isEmpty())
        return false;
    removeRows(batch, selection, rows);
    batch.setModified(batch.count() > 0);
    return true;
}

void DeleteAllJobs(TBatch &batch) {
    batch.clear();
}

void SelectAllJobs(TBatch &batch, QItemSelectionModel *selection) {
    if (batch.count() > 0)
        selection->select(rowsRange(&batch, 0, batch.count() - 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

namespace {

// The rows not selected keep their order; the selected ones, in theirs, follow the
// first `before` of them as one block, selected.
void gatherBlock(TBatch &batch, QItemSelectionModel *selection, const QVector<int> &selected,
                 int before) {
    QVector<int> order;
    order.reserve(batch.count());
    int s = 0;
    int unselected = 0;
    for (int r = 0; r < batch.count(); ++r) {
        if (s < selected.size() && selected[s] == r) {
            ++s;
            continue;
        }
        if (unselected == before)
            order += selected;
        order.append(r);
        ++unselected;
    }
    if (unselected == before)
        order += selected;
    selection->clearSelection();
    batch.reorderJobs(order);
    SelectOnly(selection, before, before + int(selected.size()) - 1);
    batch.setModified(true);
}

// Unselected rows at or above `row`.
int unselectedUpTo(const QVector<int> &selected, int row) {
    const int selectedAbove =
        int(std::upper_bound(selected.begin(), selected.end(), row) - selected.begin());
    return row + 1 - selectedAbove;
}

} // namespace

bool MoveJobs(TBatch &batch, QItemSelectionModel *selection, bool down) {
    const QVector<int> rows = SelectedRows(selection);
    if (rows.isEmpty())
        return false;
    // Up: the block goes before the row above the current job; down: after the row
    // below the last selected row.
    const int anchor = down ? rows.last() + 1 : rows.first() - 1;
    if (anchor < 0 || anchor >= batch.count())
        return false;
    gatherBlock(batch, selection, rows, down ? unselectedUpTo(rows, anchor) : anchor);
    return true;
}

bool RowDropAccepted(const QItemSelectionModel *selection, int targetRow) {
    if (targetRow < 0)
        return false;
    const int current = CurrentJobRow(selection);
    return targetRow != current && current != targetRow + 1;
}

bool DropJobsAfter(TBatch &batch, QItemSelectionModel *selection, int targetRow) {
    const QVector<int> rows = SelectedRows(selection);
    if (rows.isEmpty() || targetRow < 0 || targetRow >= batch.count())
        return false;
    gatherBlock(batch, selection, rows, unselectedUpTo(rows, targetRow));
    return true;
}

QStringList DroppedLocalFiles(const QMimeData *data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        // Some file managers give folders with a final "/"; the folder's own name follows it.
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

namespace {

inline ushort foldAsciiCase(ushort c) {
    return c >= 'a' && c <= 'z' ? ushort(c - 32) : c;
}

// The last three characters of the extension (from the last full stop of the name).
QString extensionEnd(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return QString();
    return path.mid(dot).right(3).toLower();
}

} // namespace

int CompareDroppedNames(const QString &a, const QString &b) {
    const bool aDot = a.contains(QLatin1Char('.'));
    const bool bDot = b.contains(QLatin1Char('.'));
    if (aDot != bDot)
        return aDot ? -1 : 1;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const ushort ca = foldAsciiCase(a.at(i).unicode());
        const ushort cb = foldAsciiCase(b.at(i).unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void SortDroppedNames(QStringList &paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return CompareDroppedNames(a, b) < 0;
    });
}

void TDroppedJobs::AddDroppedFiles(const QStringList &paths, bool inFolder) {
    for (const QString &path : paths) {
        if (!IsFolder(path)) {
            if (extensionEnd(path) == QLatin1String("xml"))
                AddVelloranJob(path);
            else if (!inFolder)
                AddRunJob(path);
            continue;
        }
        AddFolderRemark(path);
        // A link met inside a dropped folder is never entered, nor is any folder
        // twice (a bind mount of a parent): either would list without end.
        if (inFolder && EntryKindOf(path) == EntryKind::Link)
            continue;
        FileIdentity id;
        if (!IdentityOf(path, &id) || m_visited.contains({id.device, id.inode}))
            continue;
        m_visited.insert({id.device, id.inode});
        QList<FolderEntry> entries;
        ListFolder(path, &entries);
        const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        QStringList children;
        children.reserve(entries.size());
        for (const FolderEntry &e : entries)
            children.append(prefix + e.name);
        SortDroppedNames(children);
        AddDroppedFiles(children, true);
    }
}

void TDroppedJobs::AddVelloranJob(const QString &path) {
    if (path.isEmpty())
        return;
    TBatchJob job = NewVelloranJob(m_instance);
    job.Parameter =
        path.startsWith(QLatin1Char('"')) ? path : QLatin1Char('"') + path + QLatin1Char('"');
    m_jobs.append(job);
}

void TDroppedJobs::AddRunJob(const QString &path) {
    if (path.isEmpty())
        return;
    TBatchJob job;
    job.Enabled = true;
    job.Command = TJobCommand::Run;
    job.FileName = path;
    job.WorkingDir = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    job.Priority = NormalPriority;
    job.Delay = QStringLiteral("0");
    m_jobs.append(job);
}

void TDroppedJobs::AddFolderRemark(const QString &path) {
    if (path.isEmpty())
        return;
    TBatchJob job;
    job.Enabled = true;
    job.Command = TJobCommand::Remark;
    job.Parameter = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    job.Priority = NormalPriority;
    // No delay, as a remark read from a file has none: a delay of "0" would be written
    // and then lost on reading, and the same batch saved twice would differ.
    job.Color = 0;
    m_jobs.append(job);
}

bool AddDroppedPaths(TBatch &batch, QItemSelectionModel *selection, const QStringList &paths,
                     const QString &instance) {
    if (paths.isEmpty())
        return false;
    QStringList sorted = paths;
    SortDroppedNames(sorted);
    TDroppedJobs dropped(instance);
    dropped.AddDroppedFiles(sorted, false);
    batch.appendJobs(dropped.jobs());
    selection->clearSelection();
    batch.setModified(true);
    return true;
}

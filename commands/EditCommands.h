#pragma once

#include "model/Batch.h"
#include "platform/FileTree.h"

#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>

class QItemSelectionModel;
class QMimeData;

// The editing commands of the job list, on the open batch and the list's selection
// model. The current job is the first selected row; the focused row is the
// selection model's current index, which need not be selected. Each command sets the
// modified flag as it should; the caller runs UpdateCommandStates afterwards.

// Selected rows in list order.
QVector<int> SelectedRows(const QItemSelectionModel *selection);
// The first selected row, -1 when none is.
int CurrentJobRow(const QItemSelectionModel *selection);
// The row with the focus mark, -1 when none has it.
int FocusedRow(const QItemSelectionModel *selection);
// Selects rows first..last alone.
void SelectOnly(QItemSelectionModel *selection, int first, int last);

// The rows New Job and New Remark append.
TBatchJob NewVelloranJob(const QString &instance);
TBatchJob NewRemarkJob();
// Appends the row, makes it the only selected row and the focused one; sets Modified.
int AppendSelectedJob(TBatch &batch, QItemSelectionModel *selection, const TBatchJob &job);

// Cut (cut = true) or Copy into the job clipboard. False when no row is selected.
bool CutOrCopyJobs(TBatch &batch, QItemSelectionModel *selection, TBatch &clipboard, bool cut);
// Inserts the clipboard's jobs before the current job, or at the top, and empties it.
// False when the clipboard is empty.
bool PasteJobs(TBatch &batch, QItemSelectionModel *selection, TBatch &clipboard);
// Deletes the selected rows without a question; false when none is selected.
bool DeleteJobs(TBatch &batch, QItemSelectionModel *selection);
// Removes every row; the modified flag stays as it was.
void DeleteAllJobs(TBatch &batch);
void SelectAllJobs(TBatch &batch, QItemSelectionModel *selection);
// Move Up or Move Down; gaps in the selection are gathered into one block. False when
// nothing moved (no selection, or the block already at the edge).
bool MoveJobs(TBatch &batch, QItemSelectionModel *selection, bool down);

// Dragging rows inside the list: whether rows may be dropped on targetRow (-1 for no
// row), and the drop itself, which puts them directly after targetRow.
bool RowDropAccepted(const QItemSelectionModel *selection, int targetRow);
bool DropJobsAfter(TBatch &batch, QItemSelectionModel *selection, int targetRow);

// Files from the file manager: the local paths of a "text/uri-list" drag, in the
// given order; empty when it carries none.
QStringList DroppedLocalFiles(const QMimeData *data);

// The order of dropped paths: a path with a full stop anywhere comes before one
// without; otherwise by character code, ignoring the case of ASCII letters.
int CompareDroppedNames(const QString &a, const QString &b);
void SortDroppedNames(QStringList &paths);

// Turns dropped paths into jobs, without touching the batch, so that the caller adds
// them in one step however deep the folders go.
class TDroppedJobs {
public:
    explicit TDroppedJobs(const QString &instance) : m_instance(instance) {}

    void AddDroppedFiles(const QStringList &paths, bool inFolder);
    void AddVelloranJob(const QString &path);
    void AddRunJob(const QString &path);
    void AddFolderRemark(const QString &path);

    const QVector<TBatchJob> &jobs() const { return m_jobs; }

private:
    QString m_instance;
    QVector<TBatchJob> m_jobs;
    QSet<QPair<quint64, quint64>> m_visited; // device and inode of every folder listed
};

// Appends the jobs for the dropped paths (sorted first), deselects every row and sets
// Modified. False when no path was dropped.
bool AddDroppedPaths(TBatch &batch, QItemSelectionModel *selection, const QStringList &paths,
                     const QString &instance);

/*
 * Serves a vector of jobs to Qt views as a table: each job is one row, and ColumnCount columns
 * show its command and sub-items. Every change is wrapped in the begin/end calls or the
 * dataChanged and layout signals that Qt requires, so attached views and persistent indexes stay
 * in step. Callers pass row numbers that are valid in the current vector. The file name and the
 * modified flag are separate state, and each emits its signal only when its value actually
 * changes.
 */
#include "model/Batch.h"

#include <algorithm>

TBatch::TBatch(QObject *parent) : QAbstractTableModel(parent) {}

// A reset invalidates every index views hold, including persistent ones.
void TBatch::setJobs(const QVector<TBatchJob> &jobs) {
    beginResetModel();
    m_jobs = jobs;
    endResetModel();
}

// The row must exist; a single dataChanged covers all of its columns.
void TBatch::setJob(int row, const TBatchJob &job) {
    m_jobs[row] = job;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TBatch::insertJob(int row, const TBatchJob &job) {
    beginInsertRows(QModelIndex(), row, row);
    m_jobs.insert(row, job);
    endInsertRows();
}

void TBatch::removeJob(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    m_jobs.removeAt(row);
    endRemoveRows();
}

void TBatch::insertJobs(int row, const QVector<TBatchJob> &jobs) {
    // An empty list returns before beginInsertRows, because the range row..row-1 would be invalid.
    // Default jobs are inserted first and then overwritten.
    if (jobs.isEmpty())
        return;
    beginInsertRows(QModelIndex(), row, row + int(jobs.size()) - 1);
    m_jobs.insert(row, jobs.size(), TBatchJob());
    std::copy(jobs.begin(), jobs.end(), m_jobs.begin() + row);
    endInsertRows();
}

// Duplicates and order in rows do not matter. Example: {5,2,3,3} becomes {2,3,5}, which removes
// row 5 and then rows 2..3 in one call.
void TBatch::removeJobs(const QVector<int> &rows) {
    QVector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // From the bottom up, so the rows still to go keep their numbers.
    int i = int(sorted.size()) - 1;
    while (i >= 0) {
        const int last = sorted[i];
        int first = last;
        // The run extends downward while the next lower row is adjacent.
        while (i > 0 && sorted[i - 1] == first - 1)
            first = sorted[--i];
        --i;
        beginRemoveRows(QModelIndex(), first, last);
        m_jobs.erase(m_jobs.begin() + first, m_jobs.begin() + last + 1);
        endRemoveRows();
    }
}

// newOrder[i] is the old row that becomes row i, so it must be a permutation. Example: {2,0,1}
// gives newRowOf [1,2,0], and a persistent index on old row 0 moves to row 1.
void TBatch::reorderJobs(const QVector<int> &newOrder) {
    Q_ASSERT(newOrder.size() == m_jobs.size());
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> newRowOf(newOrder.size());
    QVector<TBatchJob> jobs;
    jobs.reserve(m_jobs.size());
    for (int i = 0; i < newOrder.size(); ++i) {
        newRowOf[newOrder[i]] = i;
        // Each job is moved out of the old vector, which is then replaced as a whole.
        jobs.append(std::move(m_jobs[newOrder[i]]));
    }
    m_jobs = std::move(jobs);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &idx : from)
        to.append(index(newRowOf[idx.row()], idx.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rows outside the vector are skipped. One dataChanged spans the lowest to the highest changed
// row, including unchanged rows between them: rows {7,3} signal 3..7.
void TBatch::updateJobs(const QVector<int> &rows, const std::function<void(TBatchJob &)> &change) {
    int first = -1, last = -1;
    for (int row : rows) {
        if (row < 0 || row >= count())
            continue;
        change(m_jobs[row]);
        if (first < 0 || row < first)
            first = row;
        if (row > last)
            last = row;
    }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

void TBatch::setFileName(const QString &name) {
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged(name);
}

void TBatch::setModified(bool on) {
    if (on == m_modified)
        return;
    m_modified = on;
    emit modifiedChanged(on);
}

// selection holds row numbers; with contains as a linear search, the cost is rows times selection
// size.
int TBatch::ItemsCheckedCount(bool selectedOnly, const QVector<int> &selection) const {
    int n = 0;
    for (int row = 0; row < count(); ++row) {
        if (m_jobs[row].Enabled && (!selectedOnly || selection.contains(row)))
            ++n;
    }
    return n;
}

// A column outside the range gives an empty caption.
QString TBatch::columnCaption(int column) {
    static const char *const captions[ColumnCount] = {"[Enable] Command",
                                                      "Filename",
                                                      "Working Directory",
                                                      "Parameter",
                                                      "Priority",
                                                      "Max",
                                                      "Min",
                                                      "Delay",
                                                      "Wait",
                                                      "Salesforce Instance"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(captions[column]) : QString();
}

// A column outside the range gives 0.
int TBatch::defaultColumnWidth(int column) {
    static const int widths[ColumnCount] = {114, 125, 140, 350, 46, 32, 32, 39, 34, 158};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

int TBatch::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

int TBatch::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TBatch::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    const TBatchJob &j = m_jobs[index.row()];
    // Column 0 shows the command name; column c shows sub-item c-1 of the job.
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? CommandName(j.Command) : JobSubItem(j, index.column() - 1);
    if (role == Qt::CheckStateRole && index.column() == 0)
        return j.Enabled ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

QVariant TBatch::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnCaption(section);
    return QVariant();
}

// Only column 0 is checkable; no cell is editable.
Qt::ItemFlags TBatch::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Only the check state of column 0 can be set. Setting the same state returns true without any
// signal. A real change emits dataChanged and then enabledToggled with the row.
bool TBatch::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.row() >= count() || index.column() != 0 ||
        role != Qt::CheckStateRole)
        return false;
    const bool on = Qt::CheckState(value.toInt()) == Qt::Checked;
    TBatchJob &j = m_jobs[index.row()];
    if (j.Enabled == on)
        return true;
    j.Enabled = on;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit enabledToggled(index.row());
    return true;
}

/*
 * Shows the batch model as a read-only table selected by whole rows, and ties its selection and
 * model signals to the job panel. A delegate asks the form for each cell's colour and draws the
 * keyboard focus as one frame around the current row. Selection changes, resets, removals, moves
 * and layout changes run l1SelectItem, which refreshes the command states and reloads the panel
 * from CurrentJob, the topmost selected row. Data changes reload the panel only when they touch
 * that row and did not come from the panel's own write-back. An event filter turns a plain space
 * bar into a check-state change made through the model.
 */
#include "ui/mainwindow/MainFormUnit.h"

#include "instances/InstanceList.h"
#include "model/Messages.h"
#include "ui/widgets/Colors.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

namespace {

// Paints each cell's background by the row rules; selection is drawn over it as usual.
class JobRowDelegate : public QStyledItemDelegate {
public:
    // Parented to the form, which it asks for cell colours and for the table it paints into.
    explicit JobRowDelegate(TTarnwickF *form) : QStyledItemDelegate(form), m_form(form) {}

protected:
    // An invalid colour from CellColor leaves the style's own background in place.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor c = m_form->CellColor(index.row(), index.column());
        if (c.isValid())
            option->backgroundBrush = c;
    }

    // The keyboard's place in the list is marked around the whole row, as the rows are
    // selected whole: each cell draws its part of one frame.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // The per-cell focus state is removed so the style does not draw its usual rectangle
        // around a single cell.
        QStyleOptionViewItem cell = option;
        cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, cell, index);
        const QTableView *view = m_form->l1;
        // The frame is drawn only while the table has focus and only in cells of the view's
        // current row.
        if (!view || !view->hasFocus() || view->currentIndex().row() != index.row())
            return;
        const int last = index.model()->columnCount() - 1;
        QStyleOptionFocusRect frame;
        // Copies the base QStyleOption part (palette, state, direction, rect) into the focus-rect
        // option.
        frame.QStyleOption::operator=(option);
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
        // The frame is widened past the cell on every side that has a neighbour, then clipped back
        // to the cell, so only the outer edges of the row show. For example, a middle cell at x
        // 100, width 80, gets a frame from 12 to 268; clipped to 100..180, only its top and bottom
        // lines remain. The first and last cells keep their left and right edges.
        frame.rect = option.rect.adjusted(index.column() == 0 ? 0 : -option.rect.width() - 8, 0,
                                          index.column() == last ? 0 : option.rect.width() + 8, 0);
        frame.backgroundColor = option.palette.color(QPalette::Base);
        // The clip is saved and restored so it does not limit the painting of later cells.
        painter->save();
        painter->setClipRect(option.rect);
        view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, view);
        painter->restore();
    }

private:
    TTarnwickF *m_form;
};

} // namespace

// Creates the job table l1 over m_batch and wires its signals. It adds the shortcut actions to the
// table, and the context menu handler opens PopupMenu1.
void TTarnwickF::buildJobList() {
    l1 = new QTableView(this);
    l1->setObjectName(QStringLiteral("l1"));
    l1->setAccessibleName(QStringLiteral("Jobs/Scenarios in Batch"));
    // The table only views m_batch; the form holds the model.
    l1->setModel(&m_batch);
    l1->setItemDelegate(new JobRowDelegate(this));
    l1->setSelectionBehavior(QAbstractItemView::SelectRows);
    l1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No in-place editing: fields change through the job panel, and the check state changes
    // through setData in eventFilter.
    l1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l1->setShowGrid(true);
    l1->setSortingEnabled(false);
    l1->setWordWrap(false);
    // Tab leaves the table instead of walking from cell to cell.
    l1->setTabKeyNavigation(false);
    l1->verticalHeader()->hide();
    // Fixed row heights keep a list of many thousand jobs as quick as a short one.
    l1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's line height plus px(4).
    l1->verticalHeader()->setDefaultSectionSize(l1->fontMetrics().height() + px(4));
    QHeaderView *header = l1->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    // Each column gets the larger of its scaled default width and the width its header caption
    // asks for.
    for (int c = 0; c < TBatch::ColumnCount; ++c)
        l1->setColumnWidth(c, qMax(px(TBatch::defaultColumnWidth(c)), header->sectionSizeHint(c)));

    QPalette pal = l1->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    // The selection stays visible while the focus is in the job panel.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    l1->setPalette(pal);

    for (QAction *a :
         {shortcut_cut, shortcut_copy, shortcut_paste, shortcut_editscenario, shortcut_delete,
          shortcut_startitem, shortcut_selectall, shortcut_up, shortcut_down})
        l1->addAction(a);
    // For a scroll area the signal gives the position in viewport coordinates, hence the mapping
    // through the viewport.
    l1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(l1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(l1->viewport()->mapToGlobal(pos)); });

    // Key presses reach the table itself, while mouse releases reach its viewport, so both are
    // filtered.
    l1->installEventFilter(this);
    l1->viewport()->installEventFilter(this);

    connect(l1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TTarnwickF::l1SelectItem);
    // The focus mark spans the row: both rows are painted again when it moves.
    connect(l1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                // Repaints a full-width strip for the row that gains the focus mark and for the
                // one that loses it; an invalid index (no previous row) is skipped.
                for (const QModelIndex &i : {now, before})
                    if (i.isValid())
                        l1->viewport()->update(0, l1->rowViewportPosition(i.row()),
                                               l1->viewport()->width(), l1->rowHeight(i.row()));
            });
    // A reset or removed rows can change the selection without a selection signal.
    connect(&m_batch, &QAbstractItemModel::modelReset, this, &TTarnwickF::l1SelectItem);
    connect(&m_batch, &QAbstractItemModel::rowsRemoved, this, &TTarnwickF::l1SelectItem);
    // Inserted rows do not change the selected row, so only the command states are refreshed.
    connect(&m_batch, &QAbstractItemModel::rowsInserted, this, [this] { UpdateCommandStates(); });
    connect(&m_batch, &QAbstractItemModel::rowsMoved, this, &TTarnwickF::l1SelectItem);
    connect(&m_batch, &QAbstractItemModel::layoutChanged, this, &TTarnwickF::l1SelectItem);
    // onRowsChanged decides whether a data change needs the panel reloaded.
    connect(&m_batch, &QAbstractItemModel::dataChanged, this, &TTarnwickF::onRowsChanged);
}

// Flattens every selection range into row numbers, then sorts and removes duplicates. For example,
// ranges 5..6 and 2..3 give [2, 3, 5, 6]. Returns an empty vector before the table exists or when
// nothing is selected.
QVector<int> TTarnwickF::SelectedJobs() const {
    QVector<int> rows;
    if (!l1 || !l1->selectionModel())
        return rows;
    const QItemSelection sel = l1->selectionModel()->selection();
    for (const QItemSelectionRange &r : sel)
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TTarnwickF::SelectedCount() const {
    if (!l1 || !l1->selectionModel())
        return 0;
    const QItemSelection sel = l1->selectionModel()->selection();
    // A single range gives the count straight from its height, without building the row vector for
    // a long selection.
    if (sel.size() == 1)
        return sel.first().height();
    return int(SelectedJobs().size());
}

// Returns the smallest top row of all selection ranges, or -1 when nothing is selected. This is
// not the view's current index.
int TTarnwickF::CurrentJob() const {
    if (!l1 || !l1->selectionModel())
        return -1;
    int first = -1;
    for (const QItemSelectionRange &r : l1->selectionModel()->selection())
        if (first < 0 || r.top() < first)
            first = r.top();
    return first;
}

// Replaces the selection with the given rows, merged into runs of consecutive rows. For example,
// [7, 3, 4, 4, 5] sorts to [3, 4, 4, 5, 7], which gives the runs 3..5 and 7..7. Duplicates fall
// into the same run because the test is "at most one more".
void TTarnwickF::SelectJobs(const QVector<int> &rows) {
    QItemSelection sel;
    QVector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    int i = 0;
    while (i < sorted.size()) {
        int j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] <= sorted[j] + 1)
            ++j;
        // A run is dropped as a whole when it starts below 0 or ends past the last row.
        if (sorted[i] >= 0 && sorted[j] < m_batch.count())
            sel.select(m_batch.index(sorted[i], 0),
                       m_batch.index(sorted[j], TBatch::ColumnCount - 1));
        i = j + 1;
    }
    QItemSelectionModel *sm = l1->selectionModel();
    // When no valid rows remain, both the selection and the current index are cleared.
    if (sel.isEmpty()) {
        sm->clearSelection();
        sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    // The current index is set with NoUpdate so it does not change the selection. ClearAndSelect
    // with Rows then replaces the whole selection.
    sm->setCurrentIndex(m_batch.index(sorted.first(), 0), QItemSelectionModel::NoUpdate);
    sm->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TTarnwickF::l1SelectItem() {
    UpdateCommandStates();
    l1Change(CurrentJob());
}

// Refreshes the command states after outside changes, and reloads the panel only when the current
// row lies between the changed range's top and bottom rows.
void TTarnwickF::onRowsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
    // Rows changed by the panel's own write-back are already shown as they are.
    if (m_writingBack || m_inChange)
        return;
    UpdateCommandStates();
    const int current = CurrentJob();
    if (current >= topLeft.row() && current <= bottomRight.row())
        l1Change(current);
}

// The int argument is not used.
void TTarnwickF::onEnabledToggled(int) {
    // The list toggles the check box itself, by mouse or by the space bar; either way
    // the batch has changed.
    SetModified(true);
    UpdateCommandStates();
}

void TTarnwickF::l1MouseUp(QMouseEvent *) {
    // A click on a row's check box is handled where the list reports the toggle
    // (onEnabledToggled), which also covers the keyboard.
}

// Remark rows take their remark colour and all other rows the window colour, both resolved against
// the table's palette. Rows out of range give an invalid colour, which leaves the style default.
QColor TTarnwickF::RowColor(int row) const {
    if (row < 0 || row >= m_batch.count())
        return QColor();
    const TBatchJob &job = m_batch.job(row);
    if (job.Command == TJobCommand::Remark)
        return PaintColor(RemarkColor(job), l1->palette());
    return PaintColor(clWindow, l1->palette());
}

// Only the last column of a Run Velloran row can differ from the row colour, showing its
// instance's colour when one is known and paintable.
QColor TTarnwickF::CellColor(int row, int column) const {
    if (row < 0 || row >= m_batch.count())
        return QColor();
    const TBatchJob &job = m_batch.job(row);
    if (column == TBatch::ColumnCount - 1 && job.Command == TJobCommand::RunVelloran) {
        // An unreadable colour was reported when the instance list was loaded; here
        // it only leaves the cell in the row's colour.
        const std::optional<TColor> c = InstanceColorOf(job.Instance);
        if (c) {
            const QColor painted = PaintColor(*c, l1->palette());
            if (painted.isValid())
                return painted;
        }
    }
    return RowColor(row);
}

bool TTarnwickF::eventFilter(QObject *watched, QEvent *event) {
    // A space bar press with no modifier flips the current row's Enabled flag, by setting the
    // opposite check state on column 0 through the model.
    if (l1 && watched == l1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            const QModelIndex current = l1->currentIndex();
            if (current.isValid()) {
                const bool on = m_batch.job(current.row()).Enabled;
                m_batch.setData(m_batch.index(current.row(), 0), on ? Qt::Unchecked : Qt::Checked,
                                Qt::CheckStateRole);
            }
            // The key is consumed even when there is no current row, so the view never handles a
            // plain space itself.
            return true;
        }
    }
    // Mouse releases are passed on to l1MouseUp and not consumed.
    if (l1 && watched == l1->viewport() && event->type() == QEvent::MouseButtonRelease)
        l1MouseUp(static_cast<QMouseEvent *>(event));
    return QMainWindow::eventFilter(watched, event);
}

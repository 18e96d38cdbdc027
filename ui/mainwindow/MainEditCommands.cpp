/*
 * Routes the main window's drag and drop and carries out its job-list edit commands. A router
 * object, owned by the window, filters mouse and drag events on the window, the list's viewport
 * and each line edit that exists when installCommands runs. A left press on a row that moves past
 * the start-drag distance starts an internal drag whose data only marks it as one; dropping it
 * moves the list's current selection after the row under the cursor. Local files dropped anywhere
 * go to ExternalFileDragDrop. The click handlers pass the batch model and the list's selection
 * model to free functions and refresh the command states only when those report a change.
 */
#include "ui/mainwindow/MainFormUnit.h"

#include "commands/EditCommands.h"
#include "commands/FileCommands.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "ui/widgets/PanelWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTableView>

namespace {

// What a drag of rows inside the job list carries: only that it is one. The rows that
// move are the list's selection at the drop, so a drag never carries row numbers of its
// own that could go stale.
const QString RowDragFormat = QStringLiteral("application/x-tarnwick-job-rows");

// Drag and drop for the whole window: rows dragged inside the job list, and files
// dropped from the file manager anywhere on the window, text fields included, which
// would otherwise paste "file://..." into themselves.
class TDragDropRouter : public QObject {
public:
    // Parented to the form, so the router is destroyed with the window and needs no other owner.
    explicit TDragDropRouter(TTarnwickF *form) : QObject(form), m_form(form) {}

    // The widget now accepts drops, and each of its events passes through eventFilter first.
    void watch(QWidget *w) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }

protected:
    // Returning true swallows the event; returning false lets the watched widget handle it. The
    // first switch passes on all other event types before the form's list is touched.
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return false; // among them those sent while the window is being destroyed
        }
        QWidget *viewport = m_form->l1->viewport();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (watched == viewport) {
                auto *e = static_cast<QMouseEvent *>(event);
                // Only a left press on a row arms a drag. A press on the empty space below the
                // last row gives an invalid index, whose row is -1, so it arms nothing, just as
                // another button does.
                m_pressRow = e->button() == Qt::LeftButton
                                 ? m_form->l1->indexAt(e->position().toPoint()).row()
                                 : -1;
                m_pressPos = e->position().toPoint();
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == viewport)
                m_pressRow = -1;
            break;
        case QEvent::MouseMove:
            // A move counts only while an armed press is remembered. If the button was released
            // where the viewport did not see it, the press is dropped here.
            if (watched == viewport && m_pressRow >= 0) {
                auto *e = static_cast<QMouseEvent *>(event);
                if (!(e->buttons() & Qt::LeftButton)) {
                    m_pressRow = -1;
                    break;
                }
                // Example: with a start distance of 10, a press at (40,20) and a move to (46,24)
                // give 6+4 = 10, so the drag starts.
                if ((e->position().toPoint() - m_pressPos).manhattanLength() >=
                    QApplication::startDragDistance())
                    startRowDrag();
                return true; // the button is held on a row: a drag, not a drawn selection
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDragMoveEvent *>(event);
            // Row drags are accepted only over the viewport, where the form decides through
            // l1DragOver whether the row under the cursor is a valid target.
            if (isRowDrag(e->mimeData(), e->source())) {
                const bool ok =
                    watched == viewport && m_form->l1DragOver(rowAt(e->position().toPoint()));
                // Enter is accepted so that moves over other rows are reported too.
                if (ok || event->type() == QEvent::DragEnter)
                    e->acceptProposedAction();
                else
                    e->ignore();
                // An Enter over a bad target is still accepted, so that later moves arrive, but
                // with no drop action, so the cursor shows no drop.
                if (event->type() == QEvent::DragEnter && !ok)
                    e->setDropAction(Qt::IgnoreAction);
                return true;
            }
            // Local files are taken as a copy on every watched widget, line edits included, so
            // they never reach a field's own drop handling.
            if (!DroppedLocalFiles(e->mimeData()).isEmpty()) {
                e->setDropAction(Qt::CopyAction);
                e->accept();
                return true;
            }
            if (e->mimeData()->hasUrls()) { // only links to other places: not taken
                e->ignore();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            // A row drag dropped outside the viewport is still accepted as a move, but the list is
            // left unchanged.
            if (isRowDrag(e->mimeData(), e->source())) {
                if (watched == viewport)
                    m_form->l1DragDrop(rowAt(e->position().toPoint()));
                e->setDropAction(Qt::MoveAction);
                e->accept();
                return true;
            }
            const QStringList paths = DroppedLocalFiles(e->mimeData());
            if (!paths.isEmpty()) {
                e->setDropAction(Qt::CopyAction);
                e->accept();
                // The event is accepted before the paths are added, so the drag ends as a copy
                // whatever the adding does.
                m_form->ExternalFileDragDrop(paths);
                return true;
            }
            if (e->mimeData()->hasUrls()) {
                e->ignore();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool isRowDrag(const QMimeData *data, const QObject *source) const {
        // The drag counts as internal only when it carries the marker format and its source is
        // this list. A drag from another program has no source object here, so it falls through to
        // the file and URL checks.
        return data && data->hasFormat(RowDragFormat) && source == m_form->l1;
    }
    int rowAt(const QPoint &pos) const { return m_form->l1->indexAt(pos).row(); }

    void startRowDrag() {
        // The press is disarmed first, so moves after the drag ends cannot start a second one.
        m_pressRow = -1;
        auto *drag = new QDrag(m_form->l1);
        auto *data = new QMimeData;
        data->setData(RowDragFormat, QByteArray());
        drag->setMimeData(data);
        // Blocks in a nested event loop until the drop or cancel; only a move is offered.
        drag->exec(Qt::MoveAction, Qt::MoveAction);
    }

    TTarnwickF *m_form;
    int m_pressRow = -1;
    QPoint m_pressPos;
};

} // namespace

// The parameter field takes the focus with its text selected, so that what the user
// types next replaces the placeholder text of a new remark.
void TTarnwickF::focusParameter() {
    QLineEdit *field = edit_parameter->lineEdit();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TTarnwickF::installCommands() {
    // The file commands work on the same batch model the list shows.
    m_fileCommands = std::make_unique<TFileCommands>(m_batch);
    auto *router = new TDragDropRouter(this);
    router->watch(this);
    router->watch(l1->viewport());
    // Only line edits that exist now are watched; one created later gets no file-drop routing.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        router->watch(edit);
}

void TTarnwickF::edit_newjobClick() {
    TraceStep(QStringLiteral("edit_addClick"));
    // Clearing the selection and the panel first leaves the appended job as the only selected row.
    l1->selectionModel()->clearSelection();
    ClearDisplay(true);
    const int row = AppendSelectedJob(m_batch, l1->selectionModel(),
                                      NewVelloranJob(combo_instance->currentText()));
    l1->scrollTo(m_batch.index(row, 0));
    UpdateCommandStates();
    focusParameter();
}

void TTarnwickF::button_remarkClick() {
    TraceStep(QStringLiteral("button_remarkClick"));
    l1->selectionModel()->clearSelection();
    ClearDisplay(true);
    {
        // While the blocker lives, switching the command box to Remark emits no change signals.
        const QSignalBlocker quiet(combo_command);
        combo_command->setCurrentIndex(combo_command->findText(CommandName(TJobCommand::Remark)));
    }
    const int row = AppendSelectedJob(m_batch, l1->selectionModel(), NewRemarkJob());
    l1->scrollTo(m_batch.index(row, 0));
    UpdateCommandStates();
    focusParameter();
}

void TTarnwickF::edit_cutClick(QObject *caller) {
    TraceStep(QStringLiteral("edit_cutClick"));
    // Only these three callers cut; any other caller copies the selection to the job clipboard l2.
    const bool cut = caller == edit_cut || caller == button_cut || caller == shortcut_cut;
    if (CutOrCopyJobs(m_batch, l1->selectionModel(), l2, cut))
        UpdateCommandStates();
}

void TTarnwickF::edit_pasteClick() {
    if (PasteJobs(m_batch, l1->selectionModel(), l2))
        UpdateCommandStates();
}

void TTarnwickF::edit_deleteClick() {
    TraceStep(QStringLiteral("edit_deleteClick"));
    if (DeleteJobs(m_batch, l1->selectionModel()))
        UpdateCommandStates();
}

void TTarnwickF::edit_deleteallClick() {
    TraceStep(QStringLiteral("edit_deleteallClick"));
    DeleteAllJobs(m_batch);
    UpdateCommandStates();
}

void TTarnwickF::shortcut_selectallClick() {
    SelectAllJobs(m_batch, l1->selectionModel());
}

void TTarnwickF::shortcut_updownClick(QObject *caller) {
    TraceStep(QStringLiteral("shortcut_updownClick"));
    // The shortcut_down caller moves the jobs down; any other caller moves them up.
    if (MoveJobs(m_batch, l1->selectionModel(), caller == shortcut_down)) {
        const QVector<int> rows = SelectedJobs();
        if (!rows.isEmpty())
            l1->scrollTo(m_batch.index(caller == shortcut_down ? rows.last() : rows.first(), 0));
        UpdateCommandStates();
    }
}

bool TTarnwickF::l1DragOver(int row) const {
    return RowDropAccepted(l1->selectionModel(), row);
}

void TTarnwickF::l1DragDrop(int row) {
    if (DropJobsAfter(m_batch, l1->selectionModel(), row))
        UpdateCommandStates();
}

void TTarnwickF::ExternalFileDragDrop(const QStringList &paths) {
    TraceStep(QStringLiteral("ExternalFileDragDrop"));
    // When nothing was added, the focus and the command states stay as they were.
    if (!AddDroppedPaths(m_batch, l1->selectionModel(), paths, combo_instance->currentText()))
        return;
    l1->setFocus(Qt::OtherFocusReason);
    UpdateCommandStates();
    TraceStep(QStringLiteral("+ExternalFileDragDrop"));
}

/*
 * Runs the instance management dialog. Showing it fills a two-column table from the parallel
 * InstancePaths and InstanceColors lists of name=value lines; each row's name item also carries
 * the row's colour as an int in Qt::UserRole. Selecting a row copies it into the name, colour and
 * path editors, and editing those writes straight back into the first selected row; m_filling is
 * set while code fills the table or editors, so those write-backs are suppressed. Buttons and
 * in-list drag and drop reorder rows by inserting copies and removing originals. Only OK validates
 * every name, rebuilds both lists and saves.
 */
#include "ui/dialogs/InstanceFormUnit.h"

#include "instances/InstanceList.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "settings/RegistryUnit.h"
#include "ui/widgets/Colors.h"
#include "ui/widgets/PanelWidgets.h"
#include "ui/widgets/Pictures.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr TColor clBlackValue = 0x000000;
constexpr TColor clNavyValue = 0x800000;
constexpr TColor clYellowValue = 0x00FFFF;
const QString NewInstanceName = QStringLiteral("New Instance");
const QString DeleteOne = QStringLiteral("Delete Instance");
const QString DeleteMany = QStringLiteral("Delete Instances");

} // namespace

// The checks run in order and only the first failing one is reported: "a=b" fails on "="; " ;x"
// fails on the leading ";" after trimming; " Alpha" passes those and fails because trimming
// changes it. *reason is written only on failure and only when reason is not null.
bool InstanceNameStorable(const QString &name, QString *reason) {
    QString why;
    if (name.contains(QLatin1Char('=')))
        why = QStringLiteral("it contains \"=\"");
    else if (name.trimmed().startsWith(QLatin1Char(';')) ||
             name.trimmed().startsWith(QLatin1Char('[')))
        why = QStringLiteral("it begins with \"%1\"").arg(name.trimmed().at(0));
    else if (name.trimmed() != name)
        why = QStringLiteral("it begins or ends with a blank");
    if (why.isEmpty())
        return true;
    if (reason)
        *reason = QStringLiteral("The instance name \"%1\" cannot be stored in the settings file "
                                 "because %2; it would read back as a different name.\n"
                                 "Please choose a name without it.")
                      .arg(name, why);
    return false;
}

// ---------------------------------------------------------------- TInstanceList

TInstanceList::TInstanceList(QWidget *parent) : QTableWidget(0, 2, parent) {
    setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Path")});
    // 150 and 340 are the starting widths; FitNameColumn reuses their mean, 245, as the smallest
    // cap on the Name column.
    setColumnWidth(0, 150);
    setColumnWidth(1, 340);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->hide();
    // Row height follows the font: its line height plus six pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are never edited in place; all edits go through the dialog's editors, which write into
    // the items.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Drags are taken only from the list itself, and the drop is carried out by DropSelectedOn
    // rather than by QTableWidget's own item copying.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(true);
    // Tab leaves the list instead of stepping through its cells, following the dialog's tab order.
    setTabKeyNavigation(false);
    // The selection stays visible when the list loses the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void TInstanceList::FitNameColumn() {
    // The margin leaves room for the focus frame on both sides plus 8 pixels.
    const int margin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    int wanted = qMax(150, horizontalHeader()->sectionSizeHint(0));
    for (int r = 0; r < rowCount(); ++r)
        if (const QTableWidgetItem *it = item(r, 0))
            wanted = qMax(wanted, fontMetrics().horizontalAdvance(it->text()) + margin);
    // Example: with a 600-pixel viewport the cap is max(245, 300) = 300, so a name needing 400
    // pixels gets 300; with a 400-pixel viewport the cap is 245.
    setColumnWidth(0, qMin(wanted, qMax((150 + 340) / 2, viewport()->width() / 2)));
}

bool TInstanceList::AcceptsDropOn(int row) const {
    if (row < 0 || row >= rowCount())
        return false;
    // The selection is read through the owning TInstanceForm; without one, or with nothing
    // selected, any existing row accepts.
    const auto *form = qobject_cast<const TInstanceForm *>(window());
    const QVector<int> sel = form ? form->SelectedRows() : QVector<int>();
    if (sel.isEmpty())
        return true;
    // Example: with rows 3 and 5 selected, 2 and 3 are refused; dropping on 4 gives the order 4,
    // 3, 5.
    return row != sel.first() && row != sel.first() - 1;
}

void TInstanceList::DropSelectedOn(int target) {
    auto *form = qobject_cast<TInstanceForm *>(window());
    if (!form || !AcceptsDropOn(target))
        return;
    const QVector<int> sel = form->SelectedRows();
    if (sel.isEmpty())
        return;
    // Items, not row numbers, are kept, because each insert and remove shifts the rows below;
    // it->row() gives an item's current place.
    QVector<QTableWidgetItem *> moving;
    for (int r : sel)
        moving.append(item(r, 0));
    QTableWidgetItem *targetItem = item(target, 0);
    // Clearing first lets only the copies be selected as they are made.
    clearSelection();
    setUpdatesEnabled(false);
    for (QTableWidgetItem *it : moving) {
        const TInstanceForm::Row moved = form->rowAt(it->row());
        // Each row goes directly below the one placed before it, starting below the target, so the
        // selected rows keep their order.
        const int at = targetItem->row() + 1;
        form->addRow(at, moved);
        QTableWidgetItem *copy = item(at, 0);
        // The original is removed only after its copy is in, by its current row, which the insert
        // may have shifted down by one.
        removeRow(it->row());
        selectionModel()->select(indexFromItem(copy),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        targetItem = copy;
    }
    setUpdatesEnabled(true);
}

void TInstanceList::dragEnterEvent(QDragEnterEvent *event) {
    // Drags started in other widgets or programs are refused.
    if (event->source() == this) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TInstanceList::dragMoveEvent(QDragMoveEvent *event) {
    // rowAt gives -1 outside the rows, which AcceptsDropOn refuses.
    const int row = rowAt(event->position().toPoint().y());
    if (event->source() == this && AcceptsDropOn(row)) {
        // The rows are moved by the drop itself; the drag must not remove anything.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TInstanceList::dropEvent(QDropEvent *event) {
    const int row = rowAt(event->position().toPoint().y());
    if (event->source() != this || !AcceptsDropOn(row)) {
        event->ignore();
        return;
    }
    // The base dropEvent is not called, so Qt adds no items of its own; the copy action keeps the
    // drag source from removing the dragged rows afterwards.
    DropSelectedOn(row);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// ---------------------------------------------------------------- TInstanceForm

TInstanceForm::TInstanceForm(QWidget *parent) : QDialog(parent) {
    // A fixed-size dialog: only the close box in its title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Velloran Tarnwick Salesforce Instance Management"));
    setObjectName(QStringLiteral("InstanceForm"));

    toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setAccessibleName(QStringLiteral("Instance commands"));
    // makeTool builds one toolbar button; its accessible name is the caption without surrounding
    // blanks, so "Move up " is read as "Move up".
    auto makeTool = [this](const QString &caption, const QIcon &icon) {
        auto *b = new QToolButton(toolbar);
        b->setText(caption);
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAccessibleName(caption.trimmed());
        toolbar->addWidget(b);
        return b;
    };
    // The main window's pictures: new job, delete, move up, move down.
    button_newinstance = makeTool(QStringLiteral("New Instance"), Picture(PicNewJob));
    // DeleteOne is the starting caption; l2Change switches it to DeleteMany when two or more rows
    // are selected.
    button_deleteinstance = makeTool(DeleteOne, Picture(PicDelete));
    button_moveup = makeTool(QStringLiteral("Move up "), Picture(PicMoveUp));
    button_movedown = makeTool(QStringLiteral("Move down"), Picture(PicMoveDown));

    auto *nameLabel = new QLabel(QStringLiteral("&Name"), this);
    edit_name = new QLineEdit(this);
    edit_name->setAccessibleName(QStringLiteral("Name"));
    nameLabel->setBuddy(edit_name);
    select_color = new TColorButton(this);
    select_color->setFixedSize(22, 22);
    select_color->setColor(clWhite);
    select_color->setToolTip(QStringLiteral("Instance color"));
    select_color->setAccessibleName(QStringLiteral("Instance color"));
    auto *pathLabel = new QLabel(QStringLiteral("&Path"), this);
    edit_path = new TBrowseEdit(QStringLiteral("Path"), this);
    pathLabel->setBuddy(edit_path->lineEdit());

    l2 = new TInstanceList(this);
    l2->setAccessibleName(QStringLiteral("Instances"));
    l2->setMinimumSize(520, 220);

    button_ok = new QPushButton(QStringLiteral("&OK"), this);
    button_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // None of the push buttons is default or auto-default, so Enter in the name or path field does
    // not press OK and close the dialog.
    button_ok->setDefault(false);
    button_ok->setAutoDefault(false);
    button_cancel->setAutoDefault(false);

    auto *editors = new QGridLayout;
    editors->addWidget(nameLabel, 0, 0);
    editors->addWidget(pathLabel, 0, 2);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(edit_name, 1);
    nameRow->addWidget(select_color);
    editors->addLayout(nameRow, 1, 0);
    editors->addWidget(edit_path, 1, 2);
    editors->setColumnStretch(0, 2);
    editors->setColumnStretch(2, 3);
    editors->setColumnMinimumWidth(1, 8);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button_ok);
    buttons->addWidget(button_cancel);

    auto *main = new QVBoxLayout(this);
    main->setMenuBar(toolbar);
    main->addLayout(editors);
    main->addWidget(l2, 1);
    main->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Tab starts at the list, goes through the editors to OK and Cancel, and ends on the toolbar
    // buttons.
    setTabOrder(l2, edit_name);
    setTabOrder(edit_name, select_color);
    setTabOrder(select_color, edit_path->lineEdit());
    setTabOrder(edit_path->lineEdit(), edit_path->button());
    setTabOrder(edit_path->button(), button_ok);
    setTabOrder(button_ok, button_cancel);
    setTabOrder(button_cancel, button_newinstance);
    setTabOrder(button_newinstance, button_deleteinstance);
    setTabOrder(button_deleteinstance, button_moveup);
    setTabOrder(button_moveup, button_movedown);

    connect(button_newinstance, &QToolButton::clicked, this,
            &TInstanceForm::button_newinstanceClick);
    connect(button_deleteinstance, &QToolButton::clicked, this,
            &TInstanceForm::button_deleteinstanceClick);
    connect(button_moveup, &QToolButton::clicked, this, &TInstanceForm::button_moveupClick);
    connect(button_movedown, &QToolButton::clicked, this, &TInstanceForm::button_movedownClick);
    connect(edit_path, &TBrowseEdit::browseClicked, this, &TInstanceForm::edit_pathButtonClick);
    connect(button_ok, &QPushButton::clicked, this, &TInstanceForm::button_okClick);
    connect(button_cancel, &QPushButton::clicked, this, &TInstanceForm::reject);
    // Selection changes refill the editors; editor changes write back into the first selected row
    // unless m_filling is set.
    connect(l2, &QTableWidget::itemSelectionChanged, this, &TInstanceForm::l2Change);
    connect(edit_name, &QLineEdit::textChanged, this, &TInstanceForm::edit_nameChange);
    connect(edit_path->lineEdit(), &QLineEdit::textChanged, this, &TInstanceForm::edit_pathChange);
    connect(select_color, &TColorButton::colorChanged, this, &TInstanceForm::select_colorChange);

    // The editors stay disabled until a selection fills them.
    DisableEditors();
    m_filling = false;
}

// The row must exist; the colour comes back from the int stored in the name item's Qt::UserRole.
TInstanceForm::Row TInstanceForm::rowAt(int row) const {
    Row r;
    r.name = l2->item(row, 0)->text();
    r.path = l2->item(row, 1)->text();
    r.color = TColor(l2->item(row, 0)->data(Qt::UserRole).toInt());
    return r;
}

QVector<TInstanceForm::Row> TInstanceForm::rows() const {
    QVector<Row> all;
    for (int i = 0; i < l2->rowCount(); ++i)
        all.append(rowAt(i));
    return all;
}

// Inserts at `at`, shifting later rows down; the items are selectable and draggable but not
// editable, and setRowColor stores and paints the colour.
void TInstanceForm::addRow(int at, const Row &row) {
    l2->insertRow(at);
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    auto *name = new QTableWidgetItem(row.name);
    auto *path = new QTableWidgetItem(row.path);
    name->setFlags(flags);
    path->setFlags(flags);
    l2->setItem(at, 0, name);
    l2->setItem(at, 1, path);
    setRowColor(at, row.color);
}

void TInstanceForm::setRowColor(int row, TColor color) {
    // The colour is stored even when PaintColor gives nothing valid to paint, so rowAt reads it
    // back either way.
    l2->item(row, 0)->setData(Qt::UserRole, int(color));
    const QColor c = PaintColor(color, l2->palette());
    for (int col = 0; col < 2; ++col) {
        l2->item(row, col)->setBackground(c.isValid() ? QBrush(c) : QBrush());
        // Dark instance colours stay readable.
        if (c.isValid())
            l2->item(row, col)->setForeground(c.lightness() < 110 ? Qt::white : Qt::black);
    }
}

QVector<int> TInstanceForm::SelectedRows() const {
    QVector<int> sel;
    // selectedRows() lists rows in the order they were selected; sorting gives list order, which
    // moving, deleting and dropping rely on.
    for (const QModelIndex &i : l2->selectionModel()->selectedRows())
        sel.append(i.row());
    std::sort(sel.begin(), sel.end());
    return sel;
}

int TInstanceForm::firstSelectedRow() const {
    const QVector<int> sel = SelectedRows();
    // -1 means nothing is selected.
    return sel.isEmpty() ? -1 : sel.first();
}

void TInstanceForm::selectRows(const QVector<int> &rowsToSelect) {
    l2->clearSelection();
    for (int r : rowsToSelect)
        l2->selectionModel()->select(l2->model()->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TInstanceForm::FillInstanceRows() {
    // ClearEditors sets and clears m_filling itself, so it runs before the flag is set here.
    ClearEditors();
    m_filling = true;
    l2->setRowCount(0);
    const int n = int(InstancePaths.size());
    for (int i = 0; i < n; ++i) {
        Row r;
        r.name = InstanceLineName(InstancePaths.at(i));
        r.path = InstanceLineValue(InstancePaths.at(i));
        // The colour is taken by index, so when InstanceColors is shorter the remaining rows get
        // DefaultInstanceColor.
        const QString colorText = i < InstanceColors.size()
                                      ? InstanceLineValue(InstanceColors.at(i))
                                      : DefaultInstanceColor;
        QString error;
        // A colour that cannot be parsed stops the fill: the rows added so far stay, the Name
        // column is not refitted, nothing is selected and the error is shown.
        if (!StringToColor(colorText, &r.color, &error)) {
            m_filling = false;
            ShowErrorText(error);
            return;
        }
        addRow(i, r);
    }
    l2->FitNameColumn();
    // m_filling is cleared before selecting row 0, so that selection runs l2Change fully and fills
    // the editors.
    m_filling = false;
    if (l2->rowCount() > 0) {
        l2->scrollToItem(l2->item(0, 0));
        l2->setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

bool TInstanceForm::StoreInstanceRows() {
    // Every name is checked before anything is written, so a failure leaves both lists untouched;
    // the offending row is selected and the name field focused for correction.
    for (int i = 0; i < l2->rowCount(); ++i) {
        QString reason;
        if (!InstanceNameStorable(l2->item(i, 0)->text(), &reason)) {
            l2->setCurrentCell(i, 0,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            l2->scrollToItem(l2->item(i, 0));
            MessageBoxService().show(windowTitle(), reason, MsgIcon::Warning);
            edit_name->setFocus();
            return false;
        }
    }
    InstancePaths.clear();
    InstanceColors.clear();
    for (int i = 0; i < l2->rowCount(); ++i) {
        // The batch file reader takes "Normal" as naming no instance.
        if (l2->item(i, 0)->text() == QLatin1String("Normal"))
            l2->item(i, 0)->setText(QStringLiteral("normal"));
        // Only exactly "Normal" is renamed; the item itself is changed, so the list shows what is
        // stored.
        const Row r = rowAt(i);
        // Both lists are rebuilt in row order with the same name as key, so index i of each
        // describes the same instance.
        InstancePaths.append(r.name + QLatin1Char('=') + r.path);
        InstanceColors.append(r.name + QLatin1Char('=') + ColorToString(r.color));
    }
    // With every row deleted, the default entry is stored so the lists are never left empty.
    if (InstancePaths.isEmpty()) {
        InstancePaths.append(DefaultInstanceName + QLatin1Char('=') + DefaultInstancePath);
        InstanceColors.append(DefaultInstanceName + QLatin1Char('=') + DefaultInstanceColor);
    }
    return true;
}

void TInstanceForm::ClearEditors() {
    m_filling = true;
    edit_name->clear();
    edit_path->lineEdit()->clear();
    select_color->setColor(clWhite);
    m_filling = false;
}

// The delete and move buttons are usable only together with the editors.
void TInstanceForm::EnableEditors() {
    for (QWidget *w :
         {static_cast<QWidget *>(edit_name), static_cast<QWidget *>(edit_path),
          static_cast<QWidget *>(select_color), static_cast<QWidget *>(button_deleteinstance),
          static_cast<QWidget *>(button_moveup), static_cast<QWidget *>(button_movedown)})
        w->setEnabled(true);
}

void TInstanceForm::DisableEditors() {
    for (QWidget *w :
         {static_cast<QWidget *>(edit_name), static_cast<QWidget *>(edit_path),
          static_cast<QWidget *>(select_color), static_cast<QWidget *>(button_deleteinstance),
          static_cast<QWidget *>(button_moveup), static_cast<QWidget *>(button_movedown)})
        w->setEnabled(false);
}

void TInstanceForm::l2Change() {
    const QVector<int> sel = SelectedRows();
    // The caption is updated on every selection change, even while filling.
    button_deleteinstance->setText(sel.size() < 2 ? DeleteOne : DeleteMany);
    button_deleteinstance->setAccessibleName(button_deleteinstance->text());
    if (m_filling)
        return;
    if (sel.isEmpty()) {
        ClearEditors();
        DisableEditors();
        return;
    }
    // With several rows selected the editors show the first in list order.
    const Row r = rowAt(sel.first());
    m_filling = true;
    edit_name->setText(r.name);
    edit_path->lineEdit()->setText(r.path);
    select_color->setColor(r.color);
    m_filling = false;
    // The row whose path is DefaultInstancePath is shown but locked: its editors and the delete
    // and move buttons are disabled.
    if (edit_path->text() == DefaultInstancePath)
        DisableEditors();
    else
        EnableEditors();
}

void TInstanceForm::edit_nameChange(const QString &text) {
    const int row = firstSelectedRow();
    if (m_filling || row < 0)
        return;
    // Setting the default name re-enters this handler through textChanged with non-empty text,
    // which then writes it into the row.
    if (text.isEmpty()) {
        // An emptied name becomes the default entry's name.
        edit_name->setText(DefaultInstanceName);
        return;
    }
    // Only the first selected row is renamed, even with several selected.
    l2->item(row, 0)->setText(text);
    l2->FitNameColumn();
}

void TInstanceForm::edit_pathChange(const QString &text) {
    const int row = firstSelectedRow();
    if (m_filling || row < 0)
        return;
    l2->item(row, 1)->setText(text);
}

void TInstanceForm::select_colorChange(TColor color) {
    const int row = firstSelectedRow();
    if (m_filling || row < 0)
        return;
    // Only exact black is replaced: the button is set to clNavyValue and this call returns without
    // colouring the row; any other dark colour is kept and gets white text from setRowColor.
    if (color == clBlackValue) {
        // Black would hide the row's text.
        select_color->setColor(clNavyValue);
        return;
    }
    setRowColor(row, color);
    l2->viewport()->update();
}

void TInstanceForm::edit_pathButtonClick() {
    FileDialogRequest req;
    req.kind = FileDialogRequest::OpenFile;
    req.filters = QStringList{QStringLiteral("Instance registry files (*.reg)"),
                              QStringLiteral("All files (*)")};
    req.mustExist = true;
    req.showHidden = true;
    const QString folder = FolderPart(edit_path->text());
    // Starts in the folder of the current path when it exists, else in DataDir; a chosen file goes
    // into the path field as an absolute path.
    req.directory = IsExistingFolder(folder) ? folder : DataDir;
    const QString chosen = ChooseFile(req);
    if (!chosen.isEmpty())
        edit_path->setText(QFileInfo(chosen).absoluteFilePath());
}

void TInstanceForm::button_newinstanceClick() {
    l2->clearSelection();
    ClearEditors();
    const int at = l2->rowCount();
    // The new row goes at the end with NewInstanceName, no path and clYellowValue; selecting it
    // runs l2Change, which loads it into the editors and enables them.
    addRow(at, Row{NewInstanceName, QString(), clYellowValue});
    l2->setCurrentCell(at, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    l2->scrollToItem(l2->item(at, 0));
    edit_name->setFocus();
    edit_name->selectAll(); // typing replaces the placeholder name
}

void TInstanceForm::button_deleteinstanceClick() {
    const QVector<int> sel = SelectedRows();
    if (sel.isEmpty())
        return;
    // A focus mark on a row that stays is kept; on a deleted row it goes with it.
    const QModelIndex current = l2->currentIndex();
    QTableWidgetItem *focused =
        current.isValid() && !sel.contains(current.row()) ? l2->item(current.row(), 0) : nullptr;
    l2->setUpdatesEnabled(false);
    // Rows are removed from the last selected upward, so those still to go keep their numbers;
    // e.g. with rows 1 and 3 selected, 3 goes first, then 1.
    for (int i = int(sel.size()) - 1; i >= 0; --i)
        l2->removeRow(sel.at(i));
    l2->setUpdatesEnabled(true);
    if (focused) {
        l2->setCurrentItem(focused,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        l2->clearSelection();
        // Without a surviving focus row the current index is cleared too, leaving no row selected.
        l2->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // Called directly so the caption and editors match the new selection whatever signals the
    // removals sent.
    l2Change();
}

void TInstanceForm::button_moveupClick() {
    moveRows(true);
}

void TInstanceForm::button_movedownClick() {
    moveRows(false);
}

void TInstanceForm::moveRows(bool up) {
    TraceStep(QStringLiteral("button_smoveupClick"));
    const QVector<int> sel = SelectedRows();
    if (sel.isEmpty())
        return;
    // The neighbour is the row just above the first selected row, or just below the last; at the
    // top or bottom edge nothing moves.
    const int neighbourRow = up ? sel.first() - 1 : sel.last() + 1;
    if (neighbourRow < 0 || neighbourRow >= l2->rowCount())
        return;
    QTableWidgetItem *neighbour = l2->item(neighbourRow, 0);
    QVector<QTableWidgetItem *> moving;
    for (int r : sel)
        moving.append(l2->item(r, 0));
    l2->clearSelection();
    l2->setUpdatesEnabled(false);
    for (QTableWidgetItem *it : moving) {
        const Row moved = rowAt(it->row());
        // Moving up, each row is inserted at the neighbour's current place, pushing the neighbour
        // down past it; moving down, each goes below the neighbour and then becomes the new
        // neighbour. Either way the selected rows keep their order: rows 2 and 3 moving up past
        // row 1 end as 2, 3, 1 from row 1 on.
        const int at = up ? neighbour->row() : neighbour->row() + 1;
        addRow(at, moved);
        QTableWidgetItem *copy = l2->item(at, 0);
        // The original goes only after its copy is in, found by its current row.
        l2->removeRow(it->row());
        l2->selectionModel()->select(l2->model()->index(copy->row(), 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!up)
            neighbour = copy;
    }
    l2->setUpdatesEnabled(true);
}

void TInstanceForm::button_okClick() {
    // A name that cannot be stored keeps the dialog open with the lists unchanged.
    if (!StoreInstanceRows())
        return;
    Reg_SaveConfig();
    accept();
}

void TInstanceForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Shows started by the program reload the rows from the lists, discarding edits from an
    // earlier cancelled showing; shows from the window system keep them.
    if (!event->spontaneous()) {
        FillInstanceRows();
        l2->setFocus();
    }
}

void TInstanceForm::done(int result) {
    QDialog::done(result);
    // m_filling is cleared once the dialog closes, so the next showing starts with the editors'
    // handlers active.
    m_filling = false;
}

#pragma once

#include "instances/ColorText.h"

#include <QDialog>
#include <QTableWidget>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class TBrowseEdit;
class TColorButton;

// The instance rows: dragging moves the selected rows below the row they are
// dropped on.
class TInstanceList : public QTableWidget {
    Q_OBJECT
public:
    explicit TInstanceList(QWidget *parent = nullptr);

    // Whether a drop over this row would change anything; the row the first
    // selected row already sits on, and the one above it, would not.
    bool AcceptsDropOn(int row) const;
    // Gathers the selected rows, in their order, directly below `target`.
    void DropSelectedOn(int target);
    // Widens the Name column to its longest name in the font in use (150 at least),
    // taking the room from the Path column, which keeps at least half the list.
    void FitNameColumn();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// Adds, renames, re-paths, recolours, deletes and reorders the named instances.
// It edits rows filled from InstancePaths/InstanceColors each time it is shown;
// only OK writes them back and saves the settings.
class TInstanceForm : public QDialog {
    Q_OBJECT
public:
    explicit TInstanceForm(QWidget *parent = nullptr);

    // One row as the dialog holds it.
    struct Row {
        QString name;
        QString path;
        TColor color = clWhite;
        bool operator==(const Row &o) const {
            return name == o.name && path == o.path && color == o.color;
        }
    };
    QVector<Row> rows() const;
    // The selected rows in list order.
    QVector<int> SelectedRows() const;
    void selectRows(const QVector<int> &rows);

    void FillInstanceRows();
    // Rebuilds the two lists from the rows. Returns false, and changes nothing,
    // when a name cannot be stored (it would not read back the same).
    bool StoreInstanceRows();
    void ClearEditors();
    void EnableEditors();
    void DisableEditors();

    // Handlers of the buttons, callable as a click would.
    void button_newinstanceClick();
    void button_deleteinstanceClick();
    void button_moveupClick();
    void button_movedownClick();
    void edit_pathButtonClick();
    void button_okClick();

    TInstanceList *l2 = nullptr;
    QToolBar *toolbar = nullptr;
    QToolButton *button_newinstance = nullptr;
    QToolButton *button_deleteinstance = nullptr;
    QToolButton *button_moveup = nullptr;
    QToolButton *button_movedown = nullptr;
    QLineEdit *edit_name = nullptr;
    TColorButton *select_color = nullptr;
    TBrowseEdit *edit_path = nullptr;
    QPushButton *button_ok = nullptr;
    QPushButton *button_cancel = nullptr;

    bool filling() const { return m_filling; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void moveRows(bool up);
    void addRow(int at, const Row &row);
    Row rowAt(int row) const;
    void setRowColor(int row, TColor color);
    int firstSelectedRow() const;
    void l2Change();
    void edit_nameChange(const QString &text);
    void edit_pathChange(const QString &text);
    void select_colorChange(TColor color);

    bool m_filling = false;
    friend class TInstanceList;
};

// Whether an instance name can be written to the settings file and read back
// unchanged; *reason says why not.
bool InstanceNameStorable(const QString &name, QString *reason);

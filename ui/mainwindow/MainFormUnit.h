#pragma once

#include "instances/ColorText.h"
#include "model/Batch.h"

#include <QMainWindow>
#include <QVector>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMouseEvent;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;
class TBrowseEdit;
class TColorButton;
class TDelayField;
class TFileCommands;
class TInstancePicker;
class TScheduleLight;
class TSchedulerForm;
class TTaskScheduler;

// The batch editor: the job list (a view of the open batch), the job panel above it,
// the toolbar, the menus and the job list's context menu.
//
// Controls are public, under the names the rest of the program and the tests use for
// them; the window is split by concern over MainFormUnit.cpp (window, states, placement,
// close), MainMenus.cpp (actions, menus, toolbar, enabled states), JobList.cpp (the
// list), JobPanel.cpp (the job panel and its write-back) and the command files.
class TTarnwickF : public QMainWindow {
    Q_OBJECT
public:
    enum SaveAnswer { AnswerYes, AnswerNo, AnswerCancel };

    explicit TTarnwickF(QWidget *parent = nullptr);
    ~TTarnwickF() override;

    // The open batch (the rows of l1) and the hidden job clipboard l2.
    TBatch *batch() { return &m_batch; }
    TBatch *jobClipboard() { return &l2; }
    QTableView *jobList() { return l1; }

    // What closing asks of the rest of the program; unset hooks do nothing
    // (an unset save question counts as No).
    struct CloseHooks {
        std::function<SaveAnswer()> askSaveChanges;
        std::function<void()> saveBatch;
        std::function<void()> saveSettings; // Reg_SaveConfig
        std::function<void()> closeStore;   // Reg_Close
    };
    CloseHooks closeHooks;

    // --- Window and states (MainFormUnit.cpp) ---
    // Returns whether the window may close.
    bool f1CloseQuery();
    void f1Close();
    void UpdateFormCaption();
    QString windowCaption() const { return m_caption; } // without the unsaved-changes mark
    void ShowOptionChecks();
    // After a run from the editor: the editor (restored when minimised) in front again.
    void BringToFront();
    void f1Create();
    void FormShow();
    // Sets Modified (the batch's flag and the settings record's copy).
    void SetModified(bool on);
    // The work area of the window's screen, in pixels.
    QRect WorkArea() const;
    void CenterMainForm(const QRect &workArea);
    void SetFormBounds(const QRect &workArea);
    // Pixels for a size given at 96 dpi.
    int px(int size96) const;

    // View options
    void show_splashscreenClick();
    void show_progressClick();
    void show_messagesClick();
    void show_toolbarClick();

    // Recent files (menu order, most recent first).
    void mu_AddFile(const QString &path);
    QStringList RecentFiles() const;

    // --- Enabled states and captions (MainMenus.cpp) ---
    void UpdateCommandStates();
    void main_fileClick();
    void main_editClick();
    void PopupMenu1Popup();

    // --- Job list (JobList.cpp) ---
    // Selected rows in list order.
    QVector<int> SelectedJobs() const;
    int SelectedCount() const;
    // The first selected row, -1 when none.
    int CurrentJob() const;
    // Selects exactly these rows (empty: none), as a click would; the first becomes current.
    void SelectJobs(const QVector<int> &rows);
    void l1SelectItem();
    void l1MouseUp(QMouseEvent *event);
    // The background of a cell, as the row painting rules give it.
    QColor RowColor(int row) const;
    QColor CellColor(int row, int column) const;

    // --- Job panel (JobPanel.cpp) ---
    void ClearDisplay(bool reset);
    void EnableJobPanel();
    void DisableJobPanel();
    // row: the row the notification names, -1 for none.
    void l1Change(int row);
    void f1Resize();
    void combo_commandChange();
    void combo_prioChange();
    void combo_runmodeChange();
    void edit_filenameChange();
    void edit_parameterChange();
    void edit_workingdirChange();
    void spin_delayChange();
    void checkbox_waitClick();
    void select_colorChange();
    void select_colorClick();
    // Instance picker
    void FillInstancePicker();
    void combo_instanceChange();
    void button_editinstancesClick();

    // --- Schedule of the open batch (MainSchedule.cpp) ---
    // Opens the task store; a failure is shown and the window goes on being shown.
    void ActivateTaskScheduler();
    void ShowScheduleIndicator();
    void ClearScheduleState();
    void RefreshScheduleState();
    void ReadScheduleState(const QString &taskName);
    bool TaskExists(const QString &taskName);
    void CreateScheduledTask(const QString &taskName, int kind, double startDate, double startTime,
                             int minutes);
    TSchedulerForm *SchedulerForm = nullptr; // created on first use
    // The program's task scheduler component.
    static TTaskScheduler &TaskScheduler();

    // --- Commands of the menus, toolbar, context menu and panel ---
    void file_newClick();
    void file_openClick();
    void file_saveClick();
    void file_saveasClick();
    void file_savedesktopClick();
    void file_executeClick();
    void file_exitClick();
    void file_historyClick(); // the run history window (MainHistory.cpp)
    void f1FileHistorySelect(const QString &path);
    void edit_newjobClick();
    void button_remarkClick();
    void edit_startitemClick();
    // Cut and Copy share one handler; the caller (item or button) tells which.
    void edit_cutClick(QObject *caller);
    void edit_pasteClick();
    void edit_deleteClick();
    void edit_deleteallClick();
    void shortcut_selectallClick();
    // Move Up and Move Down share one handler; the caller tells which.
    void shortcut_updownClick(QObject *caller);
    // Rows dragged inside the job list: whether they may be dropped on `row` (-1: no
    // row under the mouse), and the drop itself.
    bool l1DragOver(int row) const;
    void l1DragDrop(int row);
    // Files dropped on the window from the file manager, as full paths.
    void ExternalFileDragDrop(const QStringList &paths);
    // The save question before changes are given up; true when the caller may go on.
    bool SaveQuestion();
    void shortcut_editscenarioClick();
    void settings_schedulerClick();
    void settings_registerClick();
    void settings_configClick();
    void help_onlineClick();
    void help_visitClick();
    void help_aboutClick();
    void edit_filenameButtonClick();
    void edit_parameterButtonClick();
    void edit_workingdirButtonClick();

    // --- Controls ---
    // Main menu
    QMenu *main_file = nullptr, *main_edit = nullptr, *main_settings = nullptr,
          *main_help = nullptr;
    QAction *file_new = nullptr, *file_open = nullptr, *file_save = nullptr, *file_saveas = nullptr;
    QAction *file_savedesktopSep = nullptr, *file_savedesktop = nullptr, *file_execute = nullptr;
    QMenu *file_recentfiles = nullptr;
    QAction *file_exit = nullptr;
    QAction *file_history = nullptr;
    QAction *edit_newjob = nullptr, *edit_remark = nullptr, *edit_startitem = nullptr;
    QAction *edit_cut = nullptr, *edit_copy = nullptr, *edit_paste = nullptr;
    QAction *edit_delete = nullptr, *edit_deleteall = nullptr, *settings_scheduler = nullptr;
    QMenu *settings_show = nullptr;
    QAction *show_splashscreen = nullptr, *show_progress = nullptr, *show_messages = nullptr,
            *show_toolbar = nullptr;
    QAction *settings_register = nullptr, *settings_config = nullptr;
    QAction *help_online = nullptr, *help_visit = nullptr, *help_about = nullptr, *Debug1 = nullptr;
    // Context menu of the job list
    QMenu *PopupMenu1 = nullptr;
    QAction *shortcut_cut = nullptr, *shortcut_copy = nullptr, *shortcut_paste = nullptr,
            *shortcut_editscenario = nullptr, *shortcut_delete = nullptr,
            *shortcut_startitem = nullptr, *shortcut_selectall = nullptr, *shortcut_up = nullptr,
            *shortcut_down = nullptr;
    // Bands
    QToolBar *panel_top = nullptr;
    QFrame *panel_mid = nullptr;
    QLabel *panel_status = nullptr;
    // Toolbar
    QToolButton *button_new = nullptr, *button_open = nullptr, *button_save = nullptr,
                *button_schedule = nullptr, *button_execute = nullptr, *button_newjob = nullptr,
                *button_remark = nullptr, *button_editscenario = nullptr,
                *button_startitem = nullptr, *button_cut = nullptr, *button_copy = nullptr,
                *button_paste = nullptr, *button_delete = nullptr;
    // Job panel
    QLabel *label_command = nullptr, *label_prio = nullptr, *label_runmode = nullptr,
           *label_filename = nullptr, *label_color = nullptr, *label_parameter = nullptr,
           *label_delay = nullptr, *label_ms = nullptr, *label_workingdir = nullptr,
           *lbInstance = nullptr, *label_Scheduled = nullptr;
    QComboBox *combo_command = nullptr, *combo_prio = nullptr, *combo_runmode = nullptr;
    TInstancePicker *combo_instance = nullptr;
    TBrowseEdit *edit_filename = nullptr, *edit_parameter = nullptr, *edit_workingdir = nullptr;
    TColorButton *select_color = nullptr;
    TDelayField *spin_delay = nullptr;
    QCheckBox *checkbox_wait = nullptr;
    QToolButton *button_editinstances = nullptr, *bit_schedule = nullptr;
    TScheduleLight *led_onoff = nullptr;
    // Job list
    QTableView *l1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Editing and file commands: drag and drop, the file commands' state (MainEditCommands.cpp).
    void installCommands();
    void focusParameter();
    void buildWindow();
    void buildActions();
    void buildMenus();
    void buildToolbar();
    void buildJobList();
    void buildJobPanel();
    void connectJobPanel();
    void layoutPanelColumns();
    QList<QWidget *> jobPanelControls() const;
    // The write-back of a field to the given rows; no-op while Filling or with no selection.
    void writeBack(const QVector<int> &rows, const std::function<void(TBatchJob &)> &change);
    bool panelCanWrite() const;
    QVector<int> selectedNonRemarks() const;
    int fileNameWidth() const;
    void placeWorkingDir();
    // The rules of the File and Edit menus and of the context menu, run when a menu
    // opens and wherever the command states are updated (a shortcut never opens its menu).
    void fileMenuRules();
    void editMenuRules();
    void popupRules();
    bool editScenarioAllowed() const;
    void onRowsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onEnabledToggled(int row);
    void watchWorkArea();

    TBatch m_batch;
    TBatch l2; // the job clipboard, never shown
    std::unique_ptr<TFileCommands> m_fileCommands;
    QString m_caption;
    bool m_shownOnce = false;
    // A run is going on: the editor takes no input, and closing it cancels the run
    // and closes once the run has ended.
    bool m_runGoing = false;
    bool m_closeAfterRun = false;
    void runWithEditorLocked(const std::function<void()> &run);
    bool m_writingBack = false; // a write-back is changing rows: they are not shown again
    bool m_inChange = false;    // l1Change is filling the panel
    QWidget *m_listFrame = nullptr;
};

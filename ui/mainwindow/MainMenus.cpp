/*
 * Builds the window's actions, menus, context menu and toolbar, and keeps their enabled states and
 * captions in step with the open batch, the selection and the job clipboard l2. buildActions
 * creates every QAction with its key and picture and connects it to its handler. buildMenus places
 * those same action pointers into the menu bar and PopupMenu1, so buildActions has to run before
 * it. buildToolbar creates the toolbar buttons from a table. UpdateCommandStates sets the buttons
 * and shared captions, then runs the three menu rule methods, which also run when each menu is
 * about to open.
 */
#include "ui/mainwindow/MainFormUnit.h"

#include "model/Globals.h"
#include "model/Messages.h"
#include "ui/widgets/Pictures.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// Creates an action that owner holds as its Qt parent, which deletes it with the owner. The object
// name lets the action be found by name. An empty key sequence leaves the action without a
// shortcut, and a picture of -1 leaves it without an icon, so callers pass only what they need.
QAction *makeAction(QObject *owner, const char *name, const QString &caption,
                    const QKeySequence &key = {}, int picture = -1) {
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    if (picture >= 0)
        a->setIcon(Picture(picture));
    return a;
}

} // namespace

void TTarnwickF::buildActions() {
    // Builds Ctrl plus one key; for example, ctrl(Qt::Key_N) gives Ctrl+N for New Batch.
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };
    file_new =
        makeAction(this, "file_new", QStringLiteral("New Batch"), ctrl(Qt::Key_N), PicNewBatch);
    file_open = makeAction(this, "file_open", QStringLiteral("Open Batch..."), ctrl(Qt::Key_O),
                           PicOpenBatch);
    file_save =
        makeAction(this, "file_save", QStringLiteral("Save Batch"), ctrl(Qt::Key_S), PicSaveBatch);
    // Save as and Exit also answer the keys a Linux desktop's programs use for them.
    file_saveas = makeAction(this, "file_saveas", QStringLiteral("Save Batch as..."),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Has no key and no picture; buildMenus hides it together with its separator.
    file_savedesktop =
        makeAction(this, "file_savedesktop", QStringLiteral("Save Batch to desktop..."));
    file_execute = makeAction(this, "file_execute", QStringLiteral("Execute Batch"),
                              ctrl(Qt::Key_E), PicExecute);
    file_exit = makeAction(this, "file_exit", QStringLiteral("Exit"), ctrl(Qt::Key_Q));
    file_history =
        makeAction(this, "file_history", QStringLiteral("Run History..."), ctrl(Qt::Key_H));

    edit_newjob =
        makeAction(this, "edit_newjob", QStringLiteral("New Job"), ctrl(Qt::Key_J), PicNewJob);
    edit_remark =
        makeAction(this, "edit_remark", QStringLiteral("New Remark"), ctrl(Qt::Key_R), PicRemark);
    edit_startitem =
        makeAction(this, "edit_startitem", QStringLiteral("Start Job"), ctrl(Qt::Key_T));
    // The Edit menu's Cut, Copy, Paste and Delete get no key here; their keys belong to the
    // shortcut_ actions below, so Ctrl+C and Del in a text field still edit the text instead of
    // the jobs.
    edit_cut = makeAction(this, "edit_cut", QStringLiteral("Cut Job"), {}, PicCut);
    edit_copy = makeAction(this, "edit_copy", QStringLiteral("Copy Job"), {}, PicCopy);
    edit_paste = makeAction(this, "edit_paste", QStringLiteral("Paste Job"), {}, PicPaste);
    edit_delete = makeAction(this, "edit_delete", QStringLiteral("Delete Job"), {}, PicDelete);
    edit_deleteall = makeAction(this, "edit_deleteall", QStringLiteral("Delete all Jobs"));
    settings_scheduler =
        makeAction(this, "settings_scheduler", QStringLiteral("Batch Scheduler..."),
                   ctrl(Qt::Key_B), PicSchedule);

    show_splashscreen = makeAction(this, "show_splashscreen", QStringLiteral("Splashscreen"));
    show_progress =
        makeAction(this, "show_progress", QStringLiteral("Progress when processing batch files"));
    show_messages =
        makeAction(this, "show_messages", QStringLiteral("Messages when processing batch files"));
    show_toolbar = makeAction(this, "show_toolbar", QStringLiteral("Toolbar"));
    // Checkable, so the Show submenu draws a check mark; each trigger still goes to its Click
    // handler.
    for (QAction *a : {show_splashscreen, show_progress, show_messages, show_toolbar})
        a->setCheckable(true);
    settings_register =
        makeAction(this, "settings_register", QStringLiteral("Register Twk file type"));
    settings_config = makeAction(this, "settings_config", QStringLiteral("Configuration..."));
    help_online = makeAction(this, "help_online", QStringLiteral("Online Help"));
    help_visit = makeAction(this, "help_visit", QStringLiteral("Visit Tarnwick Homepage"));
    help_about = makeAction(this, "help_about", QStringLiteral("About"));
    // Hidden by buildMenus, so it never appears in the Help menu.
    Debug1 = makeAction(this, "Debug1", QStringLiteral("Debug"));

    // The context menu's shortcuts belong to the job list: in a text field of the
    // panel the same keys edit the text.
    shortcut_cut =
        makeAction(this, "shortcut_cut", QStringLiteral("Cut Job"), ctrl(Qt::Key_X), PicCut);
    shortcut_copy =
        makeAction(this, "shortcut_copy", QStringLiteral("Copy Job"), ctrl(Qt::Key_C), PicCopy);
    shortcut_paste =
        makeAction(this, "shortcut_paste", QStringLiteral("Paste Job"), ctrl(Qt::Key_V), PicPaste);
    shortcut_editscenario = makeAction(this, "shortcut_editscenario",
                                       QStringLiteral("Edit Scenario"), {}, PicEditScenario);
    shortcut_delete = makeAction(this, "shortcut_delete", QStringLiteral("Delete Job"),
                                 QKeySequence(Qt::Key_Delete), PicDelete);
    shortcut_startitem =
        makeAction(this, "shortcut_startitem", QStringLiteral("Start Job"), {}, PicStartJob);
    shortcut_selectall =
        makeAction(this, "shortcut_selectall", QStringLiteral("Select all"), ctrl(Qt::Key_A));
    shortcut_up =
        makeAction(this, "shortcut_up", QStringLiteral("Move Up"), ctrl(Qt::Key_U), PicMoveUp);
    shortcut_down = makeAction(this, "shortcut_down", QStringLiteral("Move Down"), ctrl(Qt::Key_D),
                               PicMoveDown);
    // With the widget context, a key fires only while the widget that carries the action has
    // focus; under the window-wide default, Ctrl+V in a panel field would paste jobs instead of
    // text.
    for (QAction *a :
         {shortcut_cut, shortcut_copy, shortcut_paste, shortcut_editscenario, shortcut_delete,
          shortcut_startitem, shortcut_selectall, shortcut_up, shortcut_down})
        a->setShortcutContext(Qt::WidgetShortcut);

    // Menu items, context menu items and toolbar buttons that share a command all go to one
    // handler, so a command behaves the same whichever control started it.
    connect(file_new, &QAction::triggered, this, &TTarnwickF::file_newClick);
    connect(file_open, &QAction::triggered, this, &TTarnwickF::file_openClick);
    connect(file_save, &QAction::triggered, this, &TTarnwickF::file_saveClick);
    connect(file_saveas, &QAction::triggered, this, &TTarnwickF::file_saveasClick);
    connect(file_savedesktop, &QAction::triggered, this, &TTarnwickF::file_savedesktopClick);
    connect(file_execute, &QAction::triggered, this, &TTarnwickF::file_executeClick);
    connect(file_exit, &QAction::triggered, this, &TTarnwickF::file_exitClick);
    connect(file_history, &QAction::triggered, this, &TTarnwickF::file_historyClick);
    connect(edit_newjob, &QAction::triggered, this, &TTarnwickF::edit_newjobClick);
    // New Remark from the menu goes to the toolbar button's handler; there is no separate
    // edit_remarkClick.
    connect(edit_remark, &QAction::triggered, this, &TTarnwickF::button_remarkClick);
    connect(edit_startitem, &QAction::triggered, this, &TTarnwickF::edit_startitemClick);
    // Cut and Copy share edit_cutClick; the lambda passes the action itself as caller so the
    // handler can tell which command was asked for.
    connect(edit_cut, &QAction::triggered, this, [this] { edit_cutClick(edit_cut); });
    connect(edit_copy, &QAction::triggered, this, [this] { edit_cutClick(edit_copy); });
    connect(edit_paste, &QAction::triggered, this, &TTarnwickF::edit_pasteClick);
    connect(edit_delete, &QAction::triggered, this, &TTarnwickF::edit_deleteClick);
    connect(edit_deleteall, &QAction::triggered, this, &TTarnwickF::edit_deleteallClick);
    connect(settings_scheduler, &QAction::triggered, this, &TTarnwickF::settings_schedulerClick);
    connect(show_splashscreen, &QAction::triggered, this, &TTarnwickF::show_splashscreenClick);
    connect(show_progress, &QAction::triggered, this, &TTarnwickF::show_progressClick);
    connect(show_messages, &QAction::triggered, this, &TTarnwickF::show_messagesClick);
    connect(show_toolbar, &QAction::triggered, this, &TTarnwickF::show_toolbarClick);
    connect(settings_register, &QAction::triggered, this, &TTarnwickF::settings_registerClick);
    connect(settings_config, &QAction::triggered, this, &TTarnwickF::settings_configClick);
    connect(help_online, &QAction::triggered, this, &TTarnwickF::help_onlineClick);
    connect(help_visit, &QAction::triggered, this, &TTarnwickF::help_visitClick);
    connect(help_about, &QAction::triggered, this, &TTarnwickF::help_aboutClick);
    // The context menu's Cut and Copy pass their own actions, so the handler must accept these
    // callers as well as the Edit menu's and the toolbar's.
    connect(shortcut_cut, &QAction::triggered, this, [this] { edit_cutClick(shortcut_cut); });
    connect(shortcut_copy, &QAction::triggered, this, [this] { edit_cutClick(shortcut_copy); });
    connect(shortcut_paste, &QAction::triggered, this, &TTarnwickF::edit_pasteClick);
    connect(shortcut_editscenario, &QAction::triggered, this,
            &TTarnwickF::shortcut_editscenarioClick);
    connect(shortcut_delete, &QAction::triggered, this, &TTarnwickF::edit_deleteClick);
    connect(shortcut_startitem, &QAction::triggered, this, &TTarnwickF::edit_startitemClick);
    connect(shortcut_selectall, &QAction::triggered, this, &TTarnwickF::shortcut_selectallClick);
    // Move Up and Move Down share one handler; the caller passed tells the direction.
    connect(shortcut_up, &QAction::triggered, this, [this] { shortcut_updownClick(shortcut_up); });
    connect(shortcut_down, &QAction::triggered, this,
            [this] { shortcut_updownClick(shortcut_down); });
}

// Each menu's aboutToShow runs that menu's rules, so the enabled states are fresh whenever the
// menu opens, even if UpdateCommandStates has not run since the last change.
void TTarnwickF::buildMenus() {
    QMenuBar *bar = menuBar();
    main_file = bar->addMenu(QStringLiteral("&File"));
    main_file->setObjectName(QStringLiteral("main_file"));
    main_file->addAction(file_new);
    main_file->addAction(file_open);
    main_file->addSeparator();
    main_file->addAction(file_save);
    main_file->addAction(file_saveas);
    // The separator is kept in a field so that it can be shown or hidden together with Save Batch
    // to desktop; both start hidden.
    file_savedesktopSep = main_file->addSeparator();
    file_savedesktopSep->setVisible(false);
    main_file->addAction(file_savedesktop);
    file_savedesktop->setVisible(false);
    main_file->addSeparator();
    main_file->addAction(file_execute);
    main_file->addAction(file_history);
    // The submenu is created empty, so it starts disabled both as a menu and as the entry in the
    // File menu.
    file_recentfiles = main_file->addMenu(QStringLiteral("Recent Files"));
    file_recentfiles->setObjectName(QStringLiteral("file_recentfiles"));
    file_recentfiles->setEnabled(false);
    file_recentfiles->menuAction()->setEnabled(false);
    main_file->addSeparator();
    main_file->addAction(file_exit);
    connect(main_file, &QMenu::aboutToShow, this, &TTarnwickF::main_fileClick);

    main_edit = bar->addMenu(QStringLiteral("&Edit"));
    main_edit->setObjectName(QStringLiteral("main_edit"));
    main_edit->addAction(edit_newjob);
    main_edit->addAction(edit_remark);
    main_edit->addAction(edit_startitem);
    main_edit->addSeparator();
    main_edit->addAction(edit_cut);
    main_edit->addAction(edit_copy);
    main_edit->addAction(edit_paste);
    main_edit->addSeparator();
    main_edit->addAction(edit_delete);
    main_edit->addAction(edit_deleteall);
    main_edit->addSeparator();
    main_edit->addAction(settings_scheduler);
    connect(main_edit, &QMenu::aboutToShow, this, &TTarnwickF::main_editClick);

    main_settings = bar->addMenu(QStringLiteral("&Settings"));
    main_settings->setObjectName(QStringLiteral("main_settings"));
    settings_show = main_settings->addMenu(QStringLiteral("Show"));
    settings_show->setObjectName(QStringLiteral("settings_show"));
    settings_show->addAction(show_splashscreen);
    settings_show->addAction(show_progress);
    settings_show->addAction(show_messages);
    settings_show->addAction(show_toolbar);
    main_settings->addSeparator();
    main_settings->addAction(settings_register);
    // Register Twk file type is added to the menu but starts hidden.
    settings_register->setVisible(false);
    main_settings->addAction(settings_config);

    main_help = bar->addMenu(QStringLiteral(" &Help"));
    main_help->setObjectName(QStringLiteral("main_help"));
    main_help->addAction(help_online);
    main_help->addSeparator();
    main_help->addAction(help_visit);
    main_help->addSeparator();
    main_help->addAction(help_about);
    main_help->addAction(Debug1);
    Debug1->setVisible(false);

    // Shortcuts of the main menu work wherever the focus is in the window.
    addActions({file_new, file_open, file_save, file_saveas, file_execute, file_exit, edit_newjob,
                edit_remark, edit_startitem, settings_scheduler});

    // The context menu is parented to the window and is not part of the menu bar; when it is about
    // to open, popupRules sets its states and captions.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(shortcut_cut);
    PopupMenu1->addAction(shortcut_copy);
    PopupMenu1->addAction(shortcut_paste);
    PopupMenu1->addAction(shortcut_editscenario);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(shortcut_delete);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(shortcut_startitem);
    PopupMenu1->addAction(shortcut_selectall);
    PopupMenu1->addAction(shortcut_up);
    PopupMenu1->addAction(shortcut_down);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TTarnwickF::PopupMenu1Popup);
}

// The toolbar height is px(47), the 96-dpi size scaled by px, and it cannot be moved or floated,
// so it always sits as one fixed band above the panel.
void TTarnwickF::buildToolbar() {
    panel_top = new QToolBar(QStringLiteral("Toolbar"), this);
    panel_top->setObjectName(QStringLiteral("panel_top"));
    panel_top->setFixedHeight(px(47));
    panel_top->setMovable(false);
    panel_top->setFloatable(false);
    panel_top->setIconSize(QSize(16, 16));
    // The toolbar is shown or hidden by its View option only.
    panel_top->toggleViewAction()->setVisible(false);
    // With no context menu and its toggle action hidden, right-clicking the toolbar offers no way
    // to hide it.
    panel_top->setContextMenuPolicy(Qt::PreventContextMenu);
    // One row per button: the member to fill, the object name, the singular caption, the picture,
    // and whether a separator follows it to end a group.
    struct Def {
        QToolButton **button;
        const char *name;
        const char *caption;
        int picture;
        bool groupEnd;
    };
    const Def defs[] = {
        {&button_new, "button_new", "New Batch", PicNewBatch, false},
        {&button_open, "button_open", "Open Batch", PicOpenBatch, false},
        {&button_save, "button_save", "Save Batch", PicSaveBatch, true},
        {&button_schedule, "button_schedule", "Schedule Batch", PicSchedule, false},
        {&button_execute, "button_execute", "Execute Batch", PicExecute, true},
        {&button_newjob, "button_newjob", "New Job", PicNewJob, false},
        {&button_remark, "button_remark", "New Remark", PicRemark, false},
        {&button_editscenario, "button_editscenario", "Edit Scenario", PicEditScenario, false},
        {&button_startitem, "button_startitem", "Start Job", PicStartJob, true},
        {&button_cut, "button_cut", "Cut Job", PicCut, false},
        {&button_copy, "button_copy", "Copy Job", PicCopy, false},
        {&button_paste, "button_paste", "Paste Job", PicPaste, false},
        {&button_delete, "button_delete", "Delete Job", PicDelete, false},
    };
    // What does not fit a narrow window goes behind the toolbar's extension button.
    const int h = px(41);
    // Buttons are added in table order, so that order is the order shown on the toolbar.
    for (const Def &d : defs) {
        auto *b = new QToolButton(panel_top);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setText(QString::fromLatin1(d.caption));
        b->setIcon(Picture(d.picture));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // Each command has its key in the menus; Tab goes from the list to the panel.
        b->setFocusPolicy(Qt::NoFocus);
        // A caption that needs more room than the design width (a wider font than
        // the one designed for) widens its button instead of being clipped.
        // Measured with the plural caption where a selection of several rows gives one.
        const bool plural = d.button == &button_startitem || d.button == &button_cut ||
                            d.button == &button_copy || d.button == &button_paste ||
                            d.button == &button_delete;
        // The width is measured with the trailing s in place, so the later switch to the plural
        // caption in UpdateCommandStates fits in the fixed size.
        if (plural)
            b->setText(b->text() + QLatin1Char('s'));
        // The width is px(78) or the caption's own need, whichever is larger. For example, if
        // px(78) is 78 and the plural caption's size hint is 84, the button is 84 pixels wide and
        // keeps that width for both captions.
        const int w = qMax(px(78), b->sizeHint().width());
        // The singular caption is restored after measuring; the fixed size set next keeps the
        // button from resizing when UpdateCommandStates changes its text.
        b->setText(QString::fromLatin1(d.caption));
        // The height is at least px(41), or more if the caption under the icon needs it.
        b->setFixedSize(w, qMax(h, b->sizeHint().height()));
        panel_top->addWidget(b);
        *d.button = b;
        if (d.groupEnd)
            panel_top->addSeparator();
    }
    // Each toolbar button calls the handler that its matching menu item also uses; Schedule Batch
    // opens the same handler as Batch Scheduler in the Edit menu.
    connect(button_new, &QToolButton::clicked, this, &TTarnwickF::file_newClick);
    connect(button_open, &QToolButton::clicked, this, &TTarnwickF::file_openClick);
    connect(button_save, &QToolButton::clicked, this, &TTarnwickF::file_saveClick);
    connect(button_schedule, &QToolButton::clicked, this, &TTarnwickF::settings_schedulerClick);
    connect(button_execute, &QToolButton::clicked, this, &TTarnwickF::file_executeClick);
    connect(button_newjob, &QToolButton::clicked, this, &TTarnwickF::edit_newjobClick);
    connect(button_remark, &QToolButton::clicked, this, &TTarnwickF::button_remarkClick);
    connect(button_editscenario, &QToolButton::clicked, this,
            &TTarnwickF::shortcut_editscenarioClick);
    connect(button_startitem, &QToolButton::clicked, this, &TTarnwickF::edit_startitemClick);
    connect(button_cut, &QToolButton::clicked, this, [this] { edit_cutClick(button_cut); });
    connect(button_copy, &QToolButton::clicked, this, [this] { edit_cutClick(button_copy); });
    connect(button_paste, &QToolButton::clicked, this, &TTarnwickF::edit_pasteClick);
    connect(button_delete, &QToolButton::clicked, this, &TTarnwickF::edit_deleteClick);
}

// Edit Scenario needs exactly one selected row, and that row's command must be RunVelloran. With
// two RunVelloran rows selected, the result is still false.
bool TTarnwickF::editScenarioAllowed() const {
    const QVector<int> rows = SelectedJobs();
    return rows.size() == 1 && m_batch.job(rows.first()).Command == TJobCommand::RunVelloran;
}

// button_save is null until buildToolbar has run, so calls made while the window is still being
// built do nothing. After this check, the method also uses the actions created by buildActions.
void TTarnwickF::UpdateCommandStates() {
    if (!button_save)
        return;
    const int selected = SelectedCount();
    const int jobs = m_batch.count();
    const int clip = l2.count();
    // Save is enabled only while the batch has unsaved changes; fileMenuRules gives file_save the
    // same rule.
    button_save->setEnabled(m_batch.modified());
    UpdateFormCaption(); // the unsaved-changes mark follows the Save button
    button_execute->setEnabled(jobs > 0);
    button_cut->setEnabled(selected > 0);
    button_delete->setEnabled(selected > 0);
    button_copy->setEnabled(selected > 0);
    button_paste->setEnabled(clip > 0);
    button_startitem->setEnabled(selected > 0);
    button_editscenario->setEnabled(editScenarioAllowed());

    // Selections of zero or one row keep the singular captions; two or more switch the toolbar,
    // Edit menu and context menu captions to the plural.
    const bool many = selected >= 2;
    const QString start = many ? QStringLiteral("Start Jobs") : QStringLiteral("Start Job");
    const QString del = many ? QStringLiteral("Delete Jobs") : QStringLiteral("Delete Job");
    const QString cut = many ? QStringLiteral("Cut Jobs") : QStringLiteral("Cut Job");
    const QString copy = many ? QStringLiteral("Copy Jobs") : QStringLiteral("Copy Job");
    button_startitem->setText(start);
    edit_startitem->setText(start);
    button_delete->setText(del);
    edit_delete->setText(del);
    for (QAction *a : {edit_cut, shortcut_cut})
        a->setText(cut);
    button_cut->setText(cut);
    for (QAction *a : {edit_copy, shortcut_copy})
        a->setText(copy);
    button_copy->setText(copy);
    // A non-empty clipboard decides the Paste caption by its own count: one job gives Paste Job,
    // two or more give Paste Jobs. An empty clipboard falls back to the selection: with 0
    // clipboard jobs and 3 selected rows the caption is Paste Jobs, and with 1 clipboard job and 3
    // selected rows it is Paste Job.
    const QString paste = clip == 1 || (clip == 0 && selected < 2) ? QStringLiteral("Paste Job")
                                                                   : QStringLiteral("Paste Jobs");
    button_paste->setText(paste);
    edit_paste->setText(paste);
    shortcut_paste->setText(paste);

    // Runs the menu rules here as well, so items whose menus have not been opened still have
    // current states.
    fileMenuRules();
    editMenuRules();
    popupRules();
}

// Execute and Save as need at least one job. Save to desktop also needs DesktopDir to be non-empty
// and to name an existing directory; an empty or missing path disables it.
void TTarnwickF::fileMenuRules() {
    const bool any = m_batch.count() > 0;
    file_execute->setEnabled(any);
    file_save->setEnabled(m_batch.modified());
    file_saveas->setEnabled(any);
    file_savedesktop->setEnabled(any && !DesktopDir.isEmpty() && QFileInfo(DesktopDir).isDir());
}

// New Job, New Remark and Batch Scheduler are always enabled, even in an empty batch; the commands
// that need a selection, the clipboard or any jobs follow those counts.
void TTarnwickF::editMenuRules() {
    const bool selected = SelectedCount() > 0;
    for (QAction *a : {edit_cut, edit_copy, edit_delete, edit_startitem})
        a->setEnabled(selected);
    edit_paste->setEnabled(l2.count() > 0);
    edit_deleteall->setEnabled(m_batch.count() > 0);
    for (QAction *a : {edit_newjob, edit_remark, settings_scheduler})
        a->setEnabled(true);
}

// Select all needs at least one row. The Start and Delete captions of the context menu are set
// here and not in UpdateCommandStates, so they update when the menu opens.
void TTarnwickF::popupRules() {
    const int selected = SelectedCount();
    shortcut_selectall->setEnabled(m_batch.count() > 0);
    for (QAction *a : {shortcut_cut, shortcut_copy, shortcut_delete, shortcut_startitem})
        a->setEnabled(selected > 0);
    shortcut_paste->setEnabled(l2.count() > 0);
    shortcut_editscenario->setEnabled(editScenarioAllowed());
    shortcut_startitem->setText(selected < 2 ? QStringLiteral("Start Job")
                                             : QStringLiteral("Start Jobs"));
    shortcut_delete->setText(selected < 2 ? QStringLiteral("Delete Job")
                                          : QStringLiteral("Delete Jobs"));
    // Only the first selected row, as CurrentJob gives it, is checked. For example, in a batch of
    // 5 jobs with row 0 current, Up is disabled; with row 4 current, Down is disabled. With
    // nothing selected, both are disabled through the selected > 0 test, so the -1 from CurrentJob
    // never reaches the comparisons.
    const int current = CurrentJob();
    shortcut_up->setEnabled(selected > 0 && current != 0);
    shortcut_down->setEnabled(selected > 0 && current != m_batch.count() - 1);
}

// Runs on the File menu's aboutToShow, after the step has been traced.
void TTarnwickF::main_fileClick() {
    TraceStep(QStringLiteral("main_fileClick"));
    fileMenuRules();
}

// Runs on the Edit menu's aboutToShow, so Paste and Delete all reflect the clipboard and batch as
// they are at that moment.
void TTarnwickF::main_editClick() {
    TraceStep(QStringLiteral("main_editClick"));
    editMenuRules();
}

// Runs on the context menu's aboutToShow, before the menu appears at the list.
void TTarnwickF::PopupMenu1Popup() {
    TraceStep(QStringLiteral("PopupMenu1Popup"));
    popupRules();
}

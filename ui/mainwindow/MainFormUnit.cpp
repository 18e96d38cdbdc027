/*
 * Builds and runs the main window. The constructor assembles actions, menus, toolbar, job panel,
 * list and layout. It ties the batch model's signals and the job clipboard model l2 to caption and
 * command-state updates, and fills the global batch-file hooks, which the destructor empties
 * again. f1Create restores size and place from Config; FormShow runs on the first show the program
 * asks for and loads column widths and recent files. Closing goes through closeEvent: during a run
 * it cancels and defers the close, and otherwise f1CloseQuery asks about unsaved changes before
 * f1Close saves settings and frees data.
 */
#include "ui/mainwindow/MainFormUnit.h"

#include "commands/FileCommands.h"
#include "execution/WorkObjects.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "settings/FileAssociation.h"
#include "settings/RegistryUnit.h"
#include "ui/dialogs/QtMessageBox.h"
#include "ui/widgets/PanelWidgets.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QFont editorFont() {
    // Tahoma where it is installed, else the desktop's font; chosen when text is first
    // drawn, without reading the whole font list at start-up.
    QFont f;
    f.setFamilies(
        {QStringLiteral("Tahoma"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    // Eight points, scaled by Qt to the screen's DPI like any point size.
    f.setPointSize(8);
    return f;
}

// Qt reads "[*]" in a title as the place of the modified mark; a path may hold it.
QString literalTitle(QString text) {
    // Example: a title with "a[*]b" becomes "a[*][*]b".
    return text.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

bool canPlaceWindows() {
    // On Wayland sessions a window cannot place itself, so every move and centering is skipped
    // there.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TTarnwickF::TTarnwickF(QWidget *parent) : QMainWindow(parent) {
    TraceStep(QStringLiteral("f1Create"));
    setObjectName(QStringLiteral("TarnwickF"));
    setFont(editorFont());
    // 586 by 330 at 96 DPI, scaled by px for other densities.
    setMinimumSize(px(586), px(330));
    // The menus are the window's top band, on every desktop; asking the session bus for
    // a global menu bar first would cost the start a bus round trip for nothing.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    buildActions();
    buildMenus();
    buildToolbar();
    buildJobPanel();
    buildJobList();
    buildWindow();
    connectJobPanel();

    connect(&m_batch, &TBatch::fileNameChanged, this, &TTarnwickF::UpdateFormCaption);
    // The modified flag is mirrored into Config, and the save commands follow it.
    connect(&m_batch, &TBatch::modifiedChanged, this, [this](bool on) {
        Config.Modified = on;
        UpdateCommandStates();
    });
    connect(&m_batch, &TBatch::enabledToggled, this, &TTarnwickF::onEnabledToggled);
    // The paste commands follow the job clipboard whoever fills or empties it.
    connect(&l2, &QAbstractItemModel::modelReset, this, [this] { UpdateCommandStates(); });
    connect(&l2, &QAbstractItemModel::rowsInserted, this, [this] { UpdateCommandStates(); });
    connect(&l2, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateCommandStates(); });

    // Batch-file code reaches the window only through these callbacks; the destructor sets them to
    // null so they never call into a destroyed window.
    BatchFileHooks &hooks = batchFileHooks();
    hooks.clearDisplay = [this] { ClearDisplay(true); };
    hooks.clearSelection = [this] { SelectJobs({}); };
    hooks.updateCommandStates = [this] { UpdateCommandStates(); };
    hooks.updateFormCaption = [this] { UpdateFormCaption(); };
    hooks.addRecentFile = [this](const QString &path) { mu_AddFile(path); };
    hooks.clearScheduleState = [this] { ClearScheduleState(); };
    hooks.refreshScheduleState = [this] { RefreshScheduleState(); };

    // Message boxes get this window as parent. The destructor resets it only if no other window
    // has taken the role since.
    SetDialogParent(this);
    installCommands();
    // Runs after installCommands, so the file commands and drag routing exist before the batch's
    // file name is set and the picker is filled.
    f1Create();
    UpdateFormCaption();
    UpdateCommandStates();
}

TTarnwickF::~TTarnwickF() {
    BatchFileHooks &hooks = batchFileHooks();
    hooks.clearDisplay = nullptr;
    hooks.clearSelection = nullptr;
    hooks.updateCommandStates = nullptr;
    hooks.updateFormCaption = nullptr;
    hooks.addRecentFile = nullptr;
    hooks.clearScheduleState = nullptr;
    hooks.refreshScheduleState = nullptr;
    if (DialogParent() == this)
        SetDialogParent(nullptr);
}

int TTarnwickF::px(int size96) const {
    const int dpi = logicalDpiX();
    // Example: at 144 DPI, px(586) = 586 × 144 / 96 = 879. A DPI of zero or less is treated as 96.
    return dpi <= 0 || dpi == 96 ? size96 : qRound(size96 * dpi / 96.0);
}

void TTarnwickF::buildWindow() {
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addToolBar(Qt::TopToolBarArea, panel_top);
    // Nothing to choose by a right click beside the menus: the toolbar has its View option.
    setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(panel_mid);

    panel_status = new QLabel(QStringLiteral("--- Jobs/Scenarios in Batch ---"), central);
    panel_status->setObjectName(QStringLiteral("panel_status"));
    panel_status->setAlignment(Qt::AlignCenter);
    QFont statusFont = font();
    statusFont.setPixelSize(px(16));
    panel_status->setFont(statusFont);
    panel_status->setFixedHeight(px(31));
    layout->addWidget(panel_status);

    m_listFrame = new QWidget(central);
    auto *listLayout = new QHBoxLayout(m_listFrame);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    // A 2-pixel strip in the palette's Dark colour along the list's left edge.
    auto *line = new QWidget(m_listFrame);
    line->setFixedWidth(2);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, linePalette.color(QPalette::Dark));
    line->setPalette(linePalette);
    listLayout->addWidget(line);
    listLayout->addWidget(l1, 1);
    layout->addWidget(m_listFrame, 1);
    setCentralWidget(central);

    QStatusBar *s1 = statusBar();
    s1->setObjectName(QStringLiteral("s1"));
    s1->setFixedHeight(px(19));
}

void TTarnwickF::f1Create() {
    // A maximized start ignores the stored size and position.
    if (Config.Maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        resize(Config.Width, Config.Height);
        if (canPlaceWindows())
            move(Config.Left, Config.Top);
    }
    FillInstancePicker();
    // Starts with an unnamed batch; the fileNameChanged connection updates the caption.
    m_batch.setFileName(QString());
    watchWorkArea();
    TraceStep(QStringLiteral("+f1Create"));
}

void TTarnwickF::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, for instance on restoring from minimized.
    // Only the first show the program asks for runs FormShow, once.
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        FormShow();
    }
}

void TTarnwickF::FormShow() {
    TraceStep(QStringLiteral("FormShow"));
    ActivateTaskScheduler();
    select_color->setColor(DefaultRemarkColor);
    // The toolbar panel is shown when Config.Small is set.
    panel_top->setVisible(Config.Small);
    UpdateCommandStates();
    QList<int> widths;
    for (int c = 0; c < TBatch::ColumnCount; ++c)
        widths << l1->columnWidth(c);
    // The list's current widths go in as defaults. If fewer widths come back, the loop stops at
    // the shorter count.
    widths = Reg_ReadColumnWidths(widths);
    for (int c = 0; c < TBatch::ColumnCount && c < widths.size(); ++c)
        l1->setColumnWidth(c, widths.at(c));
    const QStringList recent = Reg_ReadRecentFiles(); // "8" first, "0" last
    // mu_AddFile puts each path on top, so the entry read last ("0") ends first in the menu.
    for (const QString &path : recent)
        mu_AddFile(path);
    ClearDisplay(true);
    // The user starts in the list: arrows and Ctrl+End move through the jobs at once.
    l1->setFocus(Qt::OtherFocusReason);
}

void TTarnwickF::UpdateFormCaption() {
    const QString path = m_batch.fileName();
    // The caption is the program name, followed by " - " and the path when the batch has a file
    // name.
    m_caption = path.isEmpty() ? QStringLiteral("Velloran Tarnwick")
                               : QStringLiteral("Velloran Tarnwick - ") + path;
    QString caption = m_caption;
    // The task bar shows this title, so it carries the unsaved-changes mark too.
    if (button_save && button_save->isEnabled())
        caption += QStringLiteral(" *");
    const QString title = literalTitle(caption);
    if (windowTitle() != title)
        setWindowTitle(title);
}

void TTarnwickF::SetModified(bool on) {
    // The batch and Config are set together; the modifiedChanged connection writes Config again
    // with the same value.
    m_batch.setModified(on);
    Config.Modified = on;
}

void TTarnwickF::ShowOptionChecks() {
    show_splashscreen->setChecked(Config.ShowSplash);
    show_progress->setChecked(Config.ShowProgress);
    show_messages->setChecked(Config.ShowMess);
    show_toolbar->setChecked(Config.Small);
}

void TTarnwickF::show_splashscreenClick() {
    TraceStep(QStringLiteral("show_splashscreenClick"));
    // Each option toggle flips its Config flag, syncs the menu check and saves the configuration
    // at once.
    Config.ShowSplash = !Config.ShowSplash;
    show_splashscreen->setChecked(Config.ShowSplash);
    Reg_SaveConfig();
}

void TTarnwickF::show_progressClick() {
    TraceStep(QStringLiteral("show_progressClick"));
    Config.ShowProgress = !Config.ShowProgress;
    show_progress->setChecked(Config.ShowProgress);
    Reg_SaveConfig();
}

void TTarnwickF::show_messagesClick() {
    TraceStep(QStringLiteral("show_messagesClick"));
    Config.ShowMess = !Config.ShowMess;
    show_messages->setChecked(Config.ShowMess);
    Reg_SaveConfig();
}

void TTarnwickF::show_toolbarClick() {
    TraceStep(QStringLiteral("show_toolbarClick"));
    Config.Small = !Config.Small;
    show_toolbar->setChecked(Config.Small);
    panel_top->setVisible(Config.Small);
    Reg_SaveConfig();
}

void TTarnwickF::mu_AddFile(const QString &path) {
    TraceStep(QStringLiteral("mu_AddFile: ") + path);
    QList<QAction *> entries = file_recentfiles->actions();
    // Trimming to eight comes before the search. Example: with nine entries whose last is this
    // path, that entry is deleted and the path comes back as a new action, so the menu never holds
    // more than nine.
    while (entries.size() >= 9) {
        QAction *last = entries.takeLast();
        file_recentfiles->removeAction(last);
        last->deleteLater();
    }
    QAction *found = nullptr;
    // If the path occurs more than once, the last match is the one moved.
    for (QAction *a : entries)
        if (a->data().toString() == path)
            found = a;
    if (!found) {
        found = new QAction(file_recentfiles);
        // A path is shown as it is: no "&" of it becomes an access key.
        found->setText(QString(path).replace(QLatin1Char('&'), QLatin1String("&&")));
        found->setData(path);
        // The path is read from the action when it is triggered, not captured here.
        connect(found, &QAction::triggered, this,
                [this, found] { f1FileHistorySelect(found->data().toString()); });
    } else {
        file_recentfiles->removeAction(found);
    }
    QList<QAction *> now = file_recentfiles->actions();
    // Inserts before the current first entry, or appends to an empty menu, so the latest path is
    // on top.
    file_recentfiles->insertAction(now.isEmpty() ? nullptr : now.first(), found);
    file_recentfiles->setEnabled(true);
    file_recentfiles->menuAction()->setEnabled(true);
}

QStringList TTarnwickF::RecentFiles() const {
    QStringList paths;
    for (QAction *a : file_recentfiles->actions())
        paths << a->data().toString();
    return paths;
}

QRect TTarnwickF::WorkArea() const {
    QScreen *s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    // With no screen at all, a 1024×768 area is assumed.
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TTarnwickF::CenterMainForm(const QRect &workArea) {
    TraceStep(QStringLiteral("CenterMainForm"));
    if (!canPlaceWindows())
        return;
    const QRect frame = frameGeometry();
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    // Halves the area's right and bottom edges. Example: area (0,0,1920,1040) and a frame of
    // 800×600 give (560,220).
    move((right - frame.width()) / 2, (bottom - frame.height()) / 2);
}

void TTarnwickF::SetFormBounds(const QRect &workArea) {
    if (!canPlaceWindows() || isMaximized())
        return;
    const QRect frame = frameGeometry();
    int left = frame.left(), top = frame.top();
    // Negative coordinates become 10, then the frame is pulled back inside the right and bottom
    // edges. Example: area (0,0,1920,1040) and a 600×400 frame at (1500,-5): top becomes 10, and
    // 1500+600 > 1920 gives left 1320.
    if (left < 0)
        left = 10;
    if (top < 0)
        top = 10;
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    if (left + frame.width() > right) {
        left = right - frame.width();
        TraceStep(QStringLiteral("SetFormBounds Left"));
    }
    if (top + frame.height() > bottom) {
        top = bottom - frame.height();
        TraceStep(QStringLiteral("SetFormBounds Top"));
    }
    // Moves only when a coordinate changed.
    if (left != frame.left() || top != frame.top())
        move(left, top);
}

void TTarnwickF::watchWorkArea() {
    // When the desktop's work area changes (a panel added, a screen resized), the
    // window is kept inside it as at start-up.
    auto follow = [this](QScreen *s) {
        if (s)
            connect(s, &QScreen::availableGeometryChanged, this, [this, s](const QRect &area) {
                // Only a change on the screen that now holds the window moves it, and a hidden
                // window is never moved.
                if (screen() == s && isVisible())
                    SetFormBounds(area);
            });
    };
    for (QScreen *s : QGuiApplication::screens())
        follow(s);
    // Screens plugged in later get the same watch.
    connect(qApp, &QGuiApplication::screenAdded, this, follow);
}

void TTarnwickF::BringToFront() {
    if (!isVisible())
        return;
    // Clears only the minimized bit and keeps maximized or full-screen.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void TTarnwickF::file_exitClick() {
    TraceStep(QStringLiteral("file_exitClick"));
    close();
}

void TTarnwickF::settings_registerClick() {
    ::settings_registerClick();
}

bool TTarnwickF::f1CloseQuery() {
    TraceStep(QStringLiteral("f1CloseQuery"));
    // A re-entry guard. It stays set once closing is allowed, so a second query during the close
    // returns false.
    if (CloseQueryBusy)
        return false;
    CloseQueryBusy = true;
    if (m_batch.modified()) {
        bool close = true;
        // With closeHooks.askSaveChanges set, it decides; without it, the file commands'
        // SaveQuestion decides.
        if (closeHooks.askSaveChanges) {
            const SaveAnswer answer = closeHooks.askSaveChanges();
            close = answer != AnswerCancel;
            if (answer == AnswerYes && closeHooks.saveBatch) {
                closeHooks.saveBatch();
                // After a Yes, the window closes only if the save left the batch unmodified.
                close = !m_batch.modified();
            }
        } else {
            close = SaveQuestion();
        }
        // Cancel, or a Yes whose save did not happen: the window and the changes stay.
        if (!close) {
            CloseQueryBusy = false;
            return false;
        }
    }
    return true;
}

void TTarnwickF::f1Close() {
    TraceStep(QStringLiteral("f1Close"));
    // Teardown runs at most once, however many close paths reach it.
    if (AppClosing)
        return;
    AppClosing = true;
    if (closeHooks.saveSettings)
        closeHooks.saveSettings();
    if (closeHooks.closeStore)
        closeHooks.closeStore();
    data_FreeMem();
    TraceStep(QStringLiteral("+f1Close"));
}

void TTarnwickF::closeEvent(QCloseEvent *event) {
    if (m_runGoing) {
        // The run's work objects must outlive it: cancel, and close when it has ended.
        BatchCancelled = true;
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    // A refused query keeps the window open and the batch unchanged.
    if (!f1CloseQuery()) {
        event->ignore();
        return;
    }
    f1Close();
    event->accept();
}

void TTarnwickF::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // The window's own layout work in f1Resize runs after Qt has resized it.
    f1Resize();
}

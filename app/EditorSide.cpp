#include "app/EditorSide.h"

#include "app/Startup.h"
#include "data/IconArt.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "settings/RegistryUnit.h"
#include "ui/dialogs/ProgressFormUnit.h"
#include "ui/dialogs/QtMessageBox.h"
#include "ui/dialogs/SplashFormUnit.h"
#include "ui/mainwindow/MainFormUnit.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

namespace {

void editRoad(TTarnwickF &mainForm, const QString &batchFile) {
    TraceStep(QStringLiteral("StartupLoad: ") + batchFile);
    TBatch *batch = mainForm.batch();
    // The title, the recent files and later saves need the path wherever the
    // editor was started from, as the desktop passes it.
    batch->setFileName(batchFile.isEmpty() ? batchFile : QFileInfo(batchFile).absoluteFilePath());
    LoadBatchFile(*batch);
    if (!batch->fileName().isEmpty())
        mainForm.mu_AddFile(batch->fileName());
    mainForm.UpdateFormCaption();
    mainForm.UpdateCommandStates();
    mainForm.SelectJobs({});
}

TFormState formStateOf(TTarnwickF &mainForm) {
    TFormState s;
    s.maximized = mainForm.isMaximized();
    const QRect frame = mainForm.frameGeometry();
    s.left = frame.left();
    s.top = frame.top();
    s.width = mainForm.width();
    s.height = mainForm.height();
    if (QTableView *list = mainForm.jobList())
        for (int c = 0; c < TBatch::ColumnCount; ++c)
            s.columnWidths.append(list->columnWidth(c));
    s.recentFiles = mainForm.RecentFiles();
    return s;
}

class TEditorSide : public EditorSide {
public:
    void prepare(QCoreApplication &app) override {
        auto *gui = qobject_cast<QApplication *>(&app);
        if (!gui)
            return;
        // No display name: Qt would append it to every window title.
        gui->setQuitOnLastWindowClosed(true);
        // Once for the whole program: the main window and the progress window take it.
        gui->setWindowIcon(TarnwickIcon());
        InstallMessageBoxService();
        InstallProgressForm();
    }

    bool offscreen() const override { return RunningOffscreen(); }

    int runEditor(QCoreApplication &app, const CommandLineRequest &request) override {
        if (Config.ShowSplash) {
            const QScreen *screen = QGuiApplication::primaryScreen();
            ShowSplash(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
            WaitWithMessages(300);
            TraceStep(QStringLiteral("splash window showed"));
        }

        TraceStep(QStringLiteral("--- createform ---"));
        TTarnwickF mainForm;
        TraceStep(QStringLiteral("--- aftercreate ---"));
        mainForm.ShowOptionChecks();
        mainForm.closeHooks.saveSettings = [] { Reg_SaveConfig(); };
        mainForm.closeHooks.closeStore = [] { Reg_Close(); };
        SetFormStateProvider([&mainForm] { return formStateOf(mainForm); });

        if (request.editMode)
            editRoad(mainForm, request.batchFile);
        if (Config.FirstRun)
            mainForm.CenterMainForm(mainForm.WorkArea());
        else
            mainForm.SetFormBounds(mainForm.WorkArea());
        mainForm.show();
        // Any box shown before this point has already taken the splash away.
        CloseSplash();

        StartingUp = false;
        TraceStep(QStringLiteral("--- run --- "));
        // The editor may already have been closed while the splash was still up;
        // waiting for input then would leave a process without any window.
        if (!AppClosing)
            app.exec();
        TraceStep(QStringLiteral("--- after run ---"));
        SetFormStateProvider(nullptr);
        return ExitSuccess;
    }
};

} // namespace

int RunTarnwickWithEditor(int &argc, char **argv) {
    QApplication app(argc, argv);
    TEditorSide editor;
    return RunTarnwick(app, app.arguments().mid(1), &editor);
}

extern "C" Q_DECL_EXPORT int TarnwickEditorMain(int *argc, char **argv) {
    return RunTarnwickWithEditor(*argc, argv);
}

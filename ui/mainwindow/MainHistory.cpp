#include "ui/mainwindow/MainFormUnit.h"

#include "model/Globals.h"
#include "model/Messages.h"
#include "ui/dialogs/RunHistoryFormUnit.h"

#include <QPointer>
#include <QTableView>

namespace {
QPointer<TRunHistoryForm> g_historyForm;
} // namespace

// Not modal: the history stays open beside the editor, and shows the runs of the
// batch that is open when it is asked for.
void TTarnwickF::file_historyClick() {
    TraceStep(QStringLiteral("file_historyClick"));
    if (!g_historyForm)
        g_historyForm = new TRunHistoryForm(this);
    g_historyForm->showRuns(LogDir, m_batch.fileName());
    g_historyForm->show();
    g_historyForm->raise();
    g_historyForm->activateWindow();
    g_historyForm->table()->setFocus();
}

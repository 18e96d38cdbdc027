#include "ui/mainwindow/MainFormUnit.h"

#include "commands/HelpCommands.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "ui/dialogs/AboutFormUnit.h"
#include "ui/dialogs/ConfigFormUnit.h"
#include "ui/dialogs/InstanceFormUnit.h"
#include "ui/mainwindow/ScenarioCommands.h"
#include "ui/widgets/PanelWidgets.h"

#include <QComboBox>
#include <QPointer>
#include <QTableView>

// The main window's dialogs: created on first use, kept (as children of the
// window) until the program ends.

namespace {

QPointer<TInstanceForm> g_instanceForm;
QPointer<TConfigForm> g_configForm;

// Brings a dialog that is already up to the front; else shows it modally.
void showOrRaise(QDialog *dialog) {
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    dialog->exec();
}

} // namespace

void TTarnwickF::button_editinstancesClick() {
    TraceStep(QStringLiteral("button_editinstancesClick"));
    if (!g_instanceForm)
        g_instanceForm = new TInstanceForm(this);
    const bool wasUp = g_instanceForm->isVisible();
    showOrRaise(g_instanceForm);
    if (wasUp)
        return;
    // Whichever button closed it: the picker lists the instances as they are now,
    // the current job shows its own instance again, and instance cells repaint.
    FillInstancePicker();
    if (SelectedCount() > 0)
        l1Change(CurrentJob());
    l1->viewport()->update();
}

void TTarnwickF::settings_configClick() {
    TraceStep(QStringLiteral("settings_configClick"));
    if (!g_configForm) {
        g_configForm = new TConfigForm(this);
        // The panel takes up the new default working directory. Its fields are
        // refilled, never written back: the selected jobs keep what they hold.
        g_configForm->afterStore = [this] {
            if (SelectedCount() > 0)
                l1Change(CurrentJob());
            else
                ClearDisplay(false);
        };
    }
    showOrRaise(g_configForm);
}

void TTarnwickF::shortcut_editscenarioClick() {
    QVector<TBatchJob> jobs;
    for (int row : SelectedJobs())
        jobs.append(m_batch.job(row));
    EditScenario(jobs);
}

void TTarnwickF::help_aboutClick() {
    TraceStep(QStringLiteral("help_aboutClick"));
    ShowAboutBox(this);
}

void TTarnwickF::help_onlineClick() {
    OpenOnlineHelp();
}

void TTarnwickF::help_visitClick() {
    OpenHomePage();
}

namespace {
TJobPanelFields panelFields(TTarnwickF *f) {
    return TJobPanelFields{f->combo_command->currentText(), f->edit_filename->lineEdit(),
                           f->edit_parameter->lineEdit(), f->edit_workingdir->lineEdit()};
}
} // namespace

void TTarnwickF::edit_filenameButtonClick() {
    BrowseForFileName(panelFields(this));
}

void TTarnwickF::edit_parameterButtonClick() {
    BrowseForParameter(panelFields(this));
}

void TTarnwickF::edit_workingdirButtonClick() {
    BrowseForWorkingDir(panelFields(this));
}

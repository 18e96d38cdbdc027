/*
 * Wires the main window to a task scheduler that it creates once and shares. After activation, the
 * window reads and refreshes the schedule fields of the open batch and keeps a lamp and label
 * showing whether it is scheduled. The scheduler dialog is made on first use and kept, and calls
 * back into the window through hooks. Creating, reading and checking tasks go to free functions of
 * the same names, passed the shared config and scheduler.
 */
#include "ui/mainwindow/MainFormUnit.h"

#include "commands/ScheduleState.h"
#include "model/Messages.h"
#include "scheduling/TaskScheduler.h"
#include "settings/Config.h"
#include "ui/dialogs/OkFormUnit.h"
#include "ui/dialogs/SchedulerFormUnit.h"
#include "ui/widgets/ScheduleLight.h"

#include <QLabel>
#include <QTableView>

// The function-local static is built on the first call and then shared by every caller until the
// program ends, so all schedule work goes through one object.
TTaskScheduler &TTarnwickF::TaskScheduler() {
    static TTaskScheduler scheduler;
    return scheduler;
}

void TTarnwickF::ActivateTaskScheduler() {
    // The editor stays usable without its scheduler: the rest of the window's first
    // showing (columns, recent files, states) must still happen.
    try {
        TaskScheduler().Activate();
    } catch (const std::exception &error) {
        // The early return skips the refresh below, because a scheduler that failed to activate
        // cannot be asked about the batch's task.
        ShowErrorText(SchedulerErrorText(error));
        return;
    }
    // A batch given with -edit was read before the scheduler could be asked about it.
    if (!m_batch.taskName().isEmpty())
        RefreshScheduleState();
}

void TTarnwickF::ShowScheduleIndicator() {
    led_onoff->setOn(Config.Scheduled);
    label_Scheduled->setText(Config.Scheduled ? QStringLiteral("  Scheduled")
                                              : QStringLiteral("Not Scheduled"));
    // Resizes the label to fit whichever of the two texts was just set.
    label_Scheduled->adjustSize();
}

void TTarnwickF::ClearScheduleState() {
    ResetScheduleFields(Config, m_batch);
    ShowScheduleIndicator();
}

void TTarnwickF::RefreshScheduleState() {
    try {
        // If this throws, the indicator below still shows whatever Config.Scheduled holds after
        // the error.
        RefreshScheduleFields(Config, m_batch, TaskScheduler());
    } catch (const std::exception &error) {
        ShowErrorText(SchedulerErrorText(error));
    }
    ShowScheduleIndicator();
}

// The leading :: calls the free function, not this method, which would otherwise call itself.
void TTarnwickF::ReadScheduleState(const QString &taskName) {
    ::ReadScheduleState(Config, TaskScheduler(), taskName);
}

bool TTarnwickF::TaskExists(const QString &taskName) {
    return ::TaskExists(TaskScheduler(), taskName);
}

void TTarnwickF::CreateScheduledTask(const QString &taskName, int kind, double startDate,
                                     double startTime, int minutes) {
    ::CreateScheduledTask(Config, TaskScheduler(), m_batch.fileName(), taskName, kind, startDate,
                          startTime, minutes);
}

void TTarnwickF::settings_schedulerClick() {
    TraceStep(QStringLiteral("settings_schedulerClick"));
    // A batch without a file name has nothing for a task to run, so the dialog is not offered.
    if (m_batch.fileName().isEmpty()) {
        ShowPlainMessage(QStringLiteral("Batch file must be saved before scheduling!"));
        return;
    }
    // Refreshes before opening so that the dialog starts from the scheduler's current state.
    RefreshScheduleState();
    // The form is made once and kept. Its hooks capture this, so the dialog can clear, refresh,
    // save and update commands in the main window.
    if (!SchedulerForm) {
        SchedulerForm = new TSchedulerForm(m_batch, TaskScheduler(), this);
        SchedulerForm->hooks.clearScheduleState = [this] { ClearScheduleState(); };
        SchedulerForm->hooks.refreshScheduleState = [this] { RefreshScheduleState(); };
        SchedulerForm->hooks.updateCommandStates = [this] { UpdateCommandStates(); };
        SchedulerForm->hooks.saveBatch = [this] { file_saveClick(); };
        SchedulerForm->hooks.askSave = [](const QString &question) {
            switch (isok(question)) {
            case TOkForm::AnswerYes:
                return MsgAnswer::Yes;
            case TOkForm::AnswerNo:
                return MsgAnswer::No;
            // Any answer other than Yes or No counts as Cancel.
            default:
                return MsgAnswer::Cancel;
            }
        };
    }
    // A form that is already showing is brought to the front instead of being run a second time.
    if (SchedulerForm->isVisible()) {
        SchedulerForm->raise();
        SchedulerForm->activateWindow();
        return;
    }
    SchedulerForm->exec();
    // The dialog may have created or removed the task, so the state is read again after it closes.
    RefreshScheduleState();
    l1->setFocus();
}

#include "ui/mainwindow/MainFormUnit.h"

#include "commands/FileCommands.h"
#include "execution/Runner.h"

#include <QAction>
#include <QPointer>

// The File menu's commands and the two run commands of the editor.

bool TTarnwickF::SaveQuestion() {
    return m_fileCommands->SaveQuestion();
}

void TTarnwickF::file_newClick() {
    m_fileCommands->file_newClick();
}

void TTarnwickF::file_openClick() {
    m_fileCommands->file_openClick();
}

void TTarnwickF::file_saveClick() {
    m_fileCommands->file_saveClick();
}

void TTarnwickF::file_saveasClick() {
    m_fileCommands->file_saveasClick();
}

void TTarnwickF::file_savedesktopClick() {
    m_fileCommands->file_savedesktopClick();
}

void TTarnwickF::f1FileHistorySelect(const QString &path) {
    m_fileCommands->f1FileHistorySelect(path);
}

// Copies and deletes let events through while they work, so the editor must not take
// input meanwhile: the runner reads each job only when it reaches it and is not built
// to be entered twice. The progress window, a window of its own, and the message boxes
// a run may show stay usable.
void TTarnwickF::runWithEditorLocked(const std::function<void()> &run) {
    if (m_runGoing)
        return;
    m_runGoing = true;
    QList<QPointer<QWidget>> widgets;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isWindow() && w->isEnabled()) {
            w->setEnabled(false);
            widgets.append(w);
        }
    }
    QList<QPointer<QAction>> shortcuts;
    for (QAction *a : actions()) {
        if (a->isEnabled()) {
            a->setEnabled(false);
            shortcuts.append(a);
        }
    }
    run();
    for (const QPointer<QWidget> &w : widgets)
        if (w)
            w->setEnabled(true);
    for (const QPointer<QAction> &a : shortcuts)
        if (a)
            a->setEnabled(true);
    m_runGoing = false;
    UpdateCommandStates();
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        close();
    }
}

void TTarnwickF::file_executeClick() {
    runWithEditorLocked([this] { ::file_executeClick(m_batch, [this] { BringToFront(); }); });
}

void TTarnwickF::edit_startitemClick() {
    runWithEditorLocked(
        [this] { ::edit_startitemClick(m_batch, SelectedJobs(), [this] { BringToFront(); }); });
}

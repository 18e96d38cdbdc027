/*
 * Connects TTarnwickF's file handlers to m_fileCommands, which does their work. The batch or the
 * selected jobs are run through free functions that are given a callback bringing the window to
 * the front.
 */
#include "ui/MainFormUnit.h"

#include "execution/Runner.h"
#include "ui/FileCommands.h"

// The File menu's commands and the two run commands of the editor.

bool TTarnwickF::SaveQuestion() { return m_fileCommands->SaveQuestion(); }

void TTarnwickF::file_newClick() { m_fileCommands->file_newClick(); }

void TTarnwickF::file_openClick() { m_fileCommands->file_openClick(); }

void TTarnwickF::file_saveClick() { m_fileCommands->file_saveClick(); }

void TTarnwickF::file_saveasClick() { m_fileCommands->file_saveasClick(); }

void TTarnwickF::file_savedesktopClick() { m_fileCommands->file_savedesktopClick(); }

void TTarnwickF::f1FileHistorySelect(const QString &path) { m_fileCommands->f1FileHistorySelect(path); }

void TTarnwickF::file_executeClick() {
    ::file_executeClick(m_batch, [this] { BringToFront(); });
    // Done after the run call returns, so the enabled commands match the batch as it now stands.
    UpdateCommandStates();
}

void TTarnwickF::edit_startitemClick() {
    ::edit_startitemClick(m_batch, SelectedJobs(), [this] { BringToFront(); });
    UpdateCommandStates();
}

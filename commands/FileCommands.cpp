/*
 * Carries out the File menu on one batch held by reference: each command first asks about unsaved
 * changes where needed, then loads or writes through LoadBatchFile and SaveBatchFile and tells the
 * editor through optional hooks. The save commands meet in saveUnder, which records the name the
 * dialog returned, checks the name that will really be written, and hands over to file_saveClick;
 * an unnamed batch goes from there to Save As. m_saveDialogName is the only state kept between
 * calls.
 */
#include "commands/FileCommands.h"

#include "commands/ScheduleState.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QFileInfo>

namespace {

// Runs the hook only when one is set, so each editor update here may be left out.
void callHook(const std::function<void()> &hook) {
    if (hook)
        hook();
}

// A set clearScheduleState hook replaces the default reset of the global schedule fields rather
// than running beside it.
void clearScheduleState(TBatch &batch) {
    const BatchFileHooks &hooks = batchFileHooks();
    if (hooks.clearScheduleState)
        hooks.clearScheduleState();
    else
        ClearScheduleState(batch);
}

void addRecentFile(const QString &path) {
    if (batchFileHooks().addRecentFile)
        batchFileHooks().addRecentFile(path);
}

} // namespace

// Compares from the last full stop, so "plan.TWK" is kept, "plan.txt" becomes "plan.txt.twk" and
// "plan" becomes "plan.twk".
QString BatchFileNameWithExtension(const QString &path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? path.mid(dot).toLower() : QString();
    return ext == BatchExtension ? path : path + BatchExtension;
}

bool TFileCommands::SaveQuestion() {
    if (!m_batch.modified())
        return true;
    // Any answer other than Yes or No, such as Cancel, stops the caller.
    switch (AskQuestion(ConfirmationCaption, SaveChangesQuestion, MsgButtons::YesNoCancel)) {
    case MsgAnswer::Yes:
        // Going on after a save that did not happen would lose the changes.
        return file_saveClick() == SaveResult::Saved;
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

bool TFileCommands::file_newClick() {
    TraceStep(QStringLiteral("file_newClick"));
    if (!SaveQuestion())
        return false;
    const BatchFileHooks &hooks = batchFileHooks();
    // Modified is dropped so the emptied batch counts as unchanged; the name is cleared before the
    // caption hook so the caption shows no file.
    m_batch.setModified(false);
    m_batch.clear();
    callHook(hooks.clearDisplay);
    m_batch.setFileName(QString());
    callHook(hooks.updateFormCaption);
    callHook(hooks.updateCommandStates);
    clearScheduleState(m_batch);
    return true;
}

bool TFileCommands::file_openClick() {
    TraceStep(QStringLiteral("file_openClick"));
    if (!SaveQuestion())
        return false;
    FileDialogRequest request;
    request.kind = FileDialogRequest::OpenFile;
    request.caption = QStringLiteral("Open Batch");
    request.filters = {BatchFileFilter};
    const QString folder = FolderPart(m_batch.fileName());
    // The dialog opens in the current batch's folder while it still exists, otherwise in DataDir.
    request.directory = IsExistingFolder(folder) ? folder : DataDir;
    request.mustExist = true;
    request.showHidden = true;
    const QString chosen = ChooseFile(request);
    if (chosen.isEmpty())
        return false;
    m_batch.setFileName(chosen);
    LoadBatchFile(m_batch);
    // Only a name still set after loading goes to the recent files.
    if (!m_batch.fileName().isEmpty())
        addRecentFile(m_batch.fileName());
    const BatchFileHooks &hooks = batchFileHooks();
    callHook(hooks.updateFormCaption);
    callHook(hooks.updateCommandStates);
    callHook(hooks.clearSelection);
    return true;
}

TFileCommands::SaveResult TFileCommands::file_saveClick() {
    TraceStep(QStringLiteral("file_saveClick"));
    if (m_batch.fileName().isEmpty())
        return file_saveasClick();
    // The writer appends ".twk" when needed, reports a failure (error 3) and, on
    // success, adds the path to the recent files and clears Modified.
    return SaveBatchFile(m_batch) ? SaveResult::Saved : SaveResult::Failed;
}

bool TFileCommands::finalNameAllowed(const QString &chosen) {
    const QString finalName = BatchFileNameWithExtension(chosen);
    // Example: the dialog returns "plan", "plan.twk" is what gets written, so an existing
    // "plan.twk" needs a Yes here.
    if (finalName == chosen || !QFileInfo::exists(finalName))
        return true;
    // The dialog only asked (or not) about the name it showed; this one the user never saw.
    return AskQuestion(AppTitle,
                       QStringLiteral("The file \"%1\" already exists.\nDo you want to replace it?")
                           .arg(finalName),
                       MsgButtons::YesNo, MsgIcon::Warning) == MsgAnswer::Yes;
}

TFileCommands::SaveResult TFileCommands::saveUnder(const QString &chosen,
                                                   bool clearScheduleWhenOther) {
    if (chosen.isEmpty())
        return SaveResult::Cancelled;
    // Recorded before the replace question, so even a refused name is proposed by the next Save
    // As.
    m_saveDialogName = chosen;
    if (!finalNameAllowed(chosen))
        return SaveResult::Cancelled;
    // Another file has no schedule of its own. Names that differ only in letter case
    // are other files here.
    if (clearScheduleWhenOther && chosen != m_batch.fileName())
        clearScheduleState(m_batch);
    // The name and caption change before the write, so they keep the new name whatever the write
    // returns.
    m_batch.setFileName(chosen);
    callHook(batchFileHooks().updateFormCaption);
    return file_saveClick();
}

TFileCommands::SaveResult TFileCommands::file_saveasClick() {
    TraceStep(QStringLiteral("file_saveasClick"));
    FileDialogRequest request;
    request.kind = FileDialogRequest::SaveFile;
    request.caption = QStringLiteral("Save Batch as");
    request.filters = {BatchFileFilter};
    // Save As always opens in DataDir, proposing the name the dialog last returned.
    request.directory = DataDir;
    request.fileName = m_saveDialogName;
    request.mustExist = false;
    request.confirmOverwrite = false;
    return saveUnder(ChooseFile(request), true);
}

TFileCommands::SaveResult TFileCommands::file_savedesktopClick() {
    TraceStep(QStringLiteral("file_savedesktopClick"));
    FileDialogRequest request;
    request.kind = FileDialogRequest::SaveFile;
    request.caption = QStringLiteral("Save Batch to desktop");
    request.filters = {BatchFileFilter};
    request.directory = DesktopDir;
    request.fileName = QFileInfo(m_batch.fileName()).fileName();
    request.mustExist = false;
    request.confirmOverwrite = false;
    // The desktop copy proposes the batch's bare file name and keeps the schedule state, as
    // saveUnder is told not to clear it.
    m_saveDialogName = request.fileName;
    return saveUnder(ChooseFile(request), false);
}

bool TFileCommands::f1FileHistorySelect(const QString &path) {
    TraceStep(QStringLiteral("f1FileHistorySelect"));
    if (!SaveQuestion())
        return false;
    // The path joins the recent files before loading, whether or not the load succeeds; no
    // clearSelection hook runs here, unlike Open.
    addRecentFile(path);
    m_batch.setFileName(path);
    LoadBatchFile(m_batch);
    const BatchFileHooks &hooks = batchFileHooks();
    callHook(hooks.updateFormCaption);
    callHook(hooks.updateCommandStates);
    return true;
}

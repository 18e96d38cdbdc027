#pragma once

#include "model/Batch.h"

#include <QString>
#include <QStringList>

// The File menu's commands on the open batch: new, open, save, save as, save to the
// desktop, the recent files, and the save question before changes are given up.
// Editor updates (panel, caption, command states, selection, recent files, schedule
// state) go through batchFileHooks(), as for the batch reader and writer.
class TFileCommands {
public:
    enum class SaveResult { Saved, Failed, Cancelled };

    explicit TFileCommands(TBatch &batch) : m_batch(batch) {}

    // "Do you want to save changes?" when the batch is modified. True when the caller
    // may go on: No, Yes with the batch saved, or nothing to ask. Cancel, and a Yes
    // whose save failed or whose dialog was cancelled, keep the batch as it is.
    bool SaveQuestion();

    // Each returns whether it went through (false: stopped by the save question or a
    // cancelled dialog; a failed load still counts as done).
    bool file_newClick();
    bool file_openClick();
    SaveResult file_saveClick();
    SaveResult file_saveasClick();
    SaveResult file_savedesktopClick();
    bool f1FileHistorySelect(const QString &path);

    // The path the save dialog proposes next: the one it returned last time.
    QString saveDialogName() const { return m_saveDialogName; }

private:
    // The name the batch is written under when the dialog returned `chosen`, and
    // whether the user allows replacing an existing file of that name they never saw.
    bool finalNameAllowed(const QString &chosen);
    SaveResult saveUnder(const QString &chosen, bool clearScheduleWhenOther);

    TBatch &m_batch;
    QString m_saveDialogName;
};

inline const QString SaveChangesQuestion = QStringLiteral("Do you want to save changes?");
inline const QString BatchFileFilter = QStringLiteral("Tarnwick files (*.twk)");

// The path a batch is written under: ".twk" appended unless the extension already is
// ".twk" in any letter case.
QString BatchFileNameWithExtension(const QString &path);

#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

class IProgressView;
enum class FileCopyResult;

// The copy engine behind "Copy" jobs. Outcome lines (" ... copied.", "failed to copy: ")
// go to LogList; detail lines go to the progress window's memo only.
class TFileCopy {
public:
    QString Source; // a file, or a path whose last part holds "*" wildcards
    QString Target; // a file, or a folder ending with "/"
    IProgressView *Memo = nullptr;
    QStringList LogList;       // outcome lines while LogToList; read by the caller
    bool ShowProgress = false; // only ever on together with a Memo
    bool LogToList = false;
    int Failures = 0;       // "failed to copy" outcomes of the current CopyFiles
    bool Cancelled = false; // the run was cancelled during the current CopyFiles

    // Copies Source to Target.
    void CopyFiles();
    // Copies one file, or every entry matching a pattern, folders recursively.
    bool CopyItems(const QString &source, const QString &target);
    // Copies one file to one file path.
    bool CopyOneFile(const QString &source, const QString &target);
    // An outcome line: to LogList and the memo.
    void AddLog(const QString &line);
    // Whether an outcome line goes anywhere, so that none is made for nothing.
    bool WantsLog() const;
    // A detail line: to the memo only.
    void MemoMessage(const QString &line);
    // A failure outcome: "failed to copy: " + item, counted.
    void AddFailure(const QString &item);
    // Why something failed: to the memo like a detail line, and to the execution log
    // whatever the window and ShowMess, so a run without a window still says why.
    void FailureMessage(const QString &line);

private:
    struct SourceWalk;
    // Asked between files: lets events through when due; false once cancelled.
    bool GoOnBetweenFiles();
    // Asked between chunks of the file `item`, started at `since`: also names a file
    // in the memo once its copy has taken long enough to be worth watching.
    bool GoOnWithin(const QString &item, const QElapsedTimer &since, bool *named);
    bool CopyOneFileAt(int dirFd, const QString &name, bool followLink, const QString &source,
                       const QString &target);
    // The detail line for a copy's result; true when it was copied.
    bool CopyOutcome(FileCopyResult result, const QString &source, const QString &target);
    // Copies the entries of the open source folder on top of the walk that match its
    // mask, entering subfolders by handle.
    bool CopyEntries(SourceWalk &walk, const QString &sourceFolder, const QString &targetFolder);
};

// Created by data_GetMem.
extern TFileCopy *FileCopier;

// Copies source to target with FileCopier, creating the target's folder when missing;
// clearList makes it record its outcome in FileCopier->LogList, cleared first. True
// when no item failed (an empty source or target copies nothing and fails nothing).
bool io_CopyFile(const QString &source, const QString &target, bool clearList);

// Runs just before a tree copy opens the entry `name` of the open source folder dirFd;
// tests change the tree here while the copy runs. Empty: nothing runs.
void SetCopyOpeningHook(std::function<void(int dirFd, const QString &name)> hook);

// Called where a source cannot be opened; the interface installs the system's beep.
void SetCopyBeep(void (*beep)());

#pragma once

#include <QString>
#include <functional>

class IProgressView;

// The execution log of the current full run, and the status messages of every run.

extern QString RunLogFile; // empty when there is none
extern bool RunLogActive;  // ShowStatus appends to RunLogFile while set
// Why the log could not be created or written, and which file; empty while it works.
// Logging stops at the first failure; the runner ends the run when it sees it.
extern QString RunLogError;
extern QString RunLogErrorFile;

// The progress memo that status lines and the copy engine's detail lines go to, or
// nullptr. While a run goes on, the run's own choice (StatusMemoScope); otherwise the
// progress window when it exists and the ShowMess setting is on.
IProgressView *StatusMemo();

// For the length of one run: its status lines go to the window `memo` answers (empty:
// to no window). Runs do not nest; the previous choice comes back at the end.
class StatusMemoScope {
public:
    explicit StatusMemoScope(std::function<IProgressView *()> memo);
    ~StatusMemoScope();
    StatusMemoScope(const StatusMemoScope &) = delete;
    StatusMemoScope &operator=(const StatusMemoScope &) = delete;

private:
    std::function<IProgressView *()> m_previous;
    bool m_hadPrevious;
};

// Reports one step of a run: trace, log (while active) and the progress memo
// (when the window exists and ShowMess is on). A message may span several lines.
void ShowStatus(const QString &message);

// Both do nothing when RunLogFile is empty. Each line is written at once, so the log
// is complete on disk after each; the file stays open until log_Close (StopRunLog).
// On failure they return false with the reason in *error.
bool log_Create(const QString &line, QString *error = nullptr);
bool log_Append(const QString &line, QString *error = nullptr);
void log_Close();

// "date time" in the system's short date and long time formats.
QString LogTimestamp();

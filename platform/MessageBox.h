#pragma once

#include <QString>

// Every message box of the program passes through one service, so that a run
// without a display never blocks on a box nobody can see, and tests can answer.
enum class MsgIcon { None, Error, Information, Question, Warning };

// Buttons a question offers; the answer is one of them.
enum class MsgButtons { YesNo, YesNoCancel, OkCancel };
enum class MsgAnswer { Yes, No, Cancel, Ok };

// The caption of the program's Yes / No / Cancel confirmation ("Do you want to save
// changes?"). A service with windows shows such a question in the program's own
// confirmation window rather than in a plain box.
inline const QString ConfirmationCaption = QStringLiteral("Tarnwick confirmation dialog");

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows the box and returns when it has been acknowledged.
    virtual void show(const QString &caption, const QString &text, MsgIcon icon) = 0;
    // Asks a question and returns the button the user pressed; Esc or the
    // close box count as Cancel where offered, else No.
    virtual MsgAnswer ask(const QString &caption, const QString &text, MsgButtons buttons,
                          MsgIcon icon = MsgIcon::Question) = 0;
};

// The answer nobody gave: Cancel where offered, else No. Used where no one can answer.
MsgAnswer SafeAnswer(MsgButtons buttons);

// Writes each message to standard error, prefixed "Tarnwick: ", and returns at once;
// a question is written too and gets the safe answer.
class StderrMessageBox : public IMessageBox {
public:
    void show(const QString &caption, const QString &text, MsgIcon icon) override;
    MsgAnswer ask(const QString &caption, const QString &text, MsgButtons buttons,
                  MsgIcon icon) override;
};

// The service in use; standard error until the application installs another one.
IMessageBox &MessageBoxService();
// Installs a service (not owned); nullptr returns to standard error.
void SetMessageBoxService(IMessageBox *service);

// Shorthand for MessageBoxService().ask(...).
MsgAnswer AskQuestion(const QString &caption, const QString &text, MsgButtons buttons,
                      MsgIcon icon = MsgIcon::Question);

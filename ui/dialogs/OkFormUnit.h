#pragma once

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

// The Yes / No / Cancel question of the editor ("Do you want to save changes?").
// One window, made by the first question and kept, hidden, for the next ones.
class TOkForm : public QDialog {
    Q_OBJECT
public:
    // Answer codes
    enum : quint16 { AnswerCancel = 0, AnswerYes = 1, AnswerNo = 2 };

    explicit TOkForm(QWidget *parent = nullptr);
    ~TOkForm() override; // FormDestroy

    void ButtonYesClick();
    void ButtonNoClick();
    void ButtonCancelClick();
    // Sizes the window to the question and places it; run on every showing.
    void FormShow();

    // Pixels for a size given at 96 dpi.
    int px(int size96) const;

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *text = nullptr;
    QPushButton *ButtonYes = nullptr;
    QPushButton *ButtonNo = nullptr;
    QPushButton *ButtonCancel = nullptr;
    quint16 answer = AnswerCancel;

public slots:
    void reject() override; // Esc and the close box: Cancel

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool FormKeyDown(QKeyEvent *event);
};

// The window while it exists; cleared when it is destroyed.
extern TOkForm *OkForm;

// Asks the question and returns the answer code: 0 Cancel, 1 Yes, 2 No. With real
// message boxes installed the question is this window; otherwise (no display, or a
// test answering) it goes to the message-box service as a Yes / No / Cancel question.
quint8 isok(const QString &question);

// The question in this window, transient for the main window; Cancel when the
// window cannot be made. The message-box service with windows asks its
// confirmations (caption ConfirmationCaption, Yes / No / Cancel) here.
MsgAnswer AskInOkForm(const QString &question);

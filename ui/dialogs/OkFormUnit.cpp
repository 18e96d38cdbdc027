/*
 * Asks the editor's Yes / No / Cancel confirmations and converts between the answer codes (0
 * Cancel, 1 Yes, 2 No) and MsgAnswer. isok sends the question to the message-box service through
 * AskQuestion, while AskInOkForm asks in the single shared OkForm dialog, making it on first use
 * and reusing it after. Every showing runs FormShow from showEvent, which widens the window to fit
 * the question, moves the buttons to the right edge and centres the window on its owner. Each
 * button handler sets answer before done(), and Ctrl+Enter anywhere in the form counts as Yes.
 */
#include "ui/dialogs/OkFormUnit.h"

#include "model/Messages.h"
#include "platform/MessageBox.h"
#include "ui/dialogs/QtMessageBox.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <exception>

// The destructor clears this, so askInWindow builds a new dialog instead of using a destroyed one.
TOkForm *OkForm = nullptr;

namespace {

// Tahoma at 8 pt when it is installed, otherwise the system's general font at 8 pt.
QFont dialogFont() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return QFont(QStringLiteral("Tahoma"), 8);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    return font;
}

// Main Return and keypad Enter both count, and extra modifiers still match because only the Ctrl
// bit is tested.
bool isCtrlEnter(const QKeyEvent *event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & Qt::ControlModifier);
}

} // namespace

TOkForm::TOkForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(ConfirmationCaption);
    setFont(dialogFont());
    setModal(true);
    setSizeGripEnabled(false);

    // A raised panel inside a lowered frame, as a question band across the top.
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    auto *inner = new QFrame(Panel1);
    inner->setObjectName(QStringLiteral("Panel1Inner"));
    inner->setFrameShape(QFrame::Panel);
    inner->setFrameShadow(QFrame::Raised);
    // The size is set once the panel has one; FormShow finds this frame by its object name, so the
    // name has to stay as it is.
    inner->setGeometry(1, 1, 0, 0);

    Image1 = new QLabel(Panel1);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(px(32), px(32)));
    Image1->setAccessibleName(QStringLiteral("Question"));
    text = new QLabel(Panel1);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(false);

    ButtonYes = new QPushButton(QStringLiteral("&Yes"), this);
    ButtonNo = new QPushButton(QStringLiteral("&No"), this);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    for (QPushButton *b : {ButtonYes, ButtonNo, ButtonCancel}) {
        // Enter presses the button that has the focus.
        b->setAutoDefault(true);
        // Lets the form see key presses first, so Ctrl+Enter reaches FormKeyDown before the
        // focused button.
        b->installEventFilter(this);
    }
    connect(ButtonYes, &QPushButton::clicked, this, &TOkForm::ButtonYesClick);
    connect(ButtonNo, &QPushButton::clicked, this, &TOkForm::ButtonNoClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TOkForm::ButtonCancelClick);
    setTabOrder(ButtonYes, ButtonNo);
    setTabOrder(ButtonNo, ButtonCancel);

    // Geometry is given at 96 dpi and scaled by px; FormShow recomputes the width and the button
    // positions for each question.
    Image1->setGeometry(px(44), px(20), px(32), px(32));
    text->move(px(105), px(30));
    ButtonYes->setGeometry(px(6), px(77), px(140), px(24));
    ButtonNo->setGeometry(px(154), px(77), px(140), px(24));
    ButtonCancel->setGeometry(px(302), px(77), px(140), px(24));
    setFixedSize(px(448), px(107));
    Panel1->setGeometry(0, 0, width(), px(70));
    inner->resize(Panel1->width() - 2, Panel1->height() - 2);
}

TOkForm::~TOkForm() {
    if (OkForm == this)
        OkForm = nullptr;
}

// Rounds to the nearest pixel, e.g. px(22) at 120 dpi gives (2640 + 48) / 96 = 28; a dpi that is
// not positive leaves the size unscaled.
int TOkForm::px(int size96) const {
    const int dpi = logicalDpiX();
    return dpi > 0 ? (size96 * dpi + 48) / 96 : size96;
}

// Yes and No both end with Accepted, so only answer tells them apart.
void TOkForm::ButtonYesClick() {
    answer = AnswerYes;
    QDialog::done(QDialog::Accepted);
}

void TOkForm::ButtonNoClick() {
    answer = AnswerNo;
    QDialog::done(QDialog::Accepted);
}

void TOkForm::ButtonCancelClick() {
    answer = AnswerCancel;
    QDialog::done(QDialog::Rejected);
}

// Esc and the close box come here, so answer is set to Cancel as it is for the button.
void TOkForm::reject() {
    ButtonCancelClick();
}

void TOkForm::FormShow() {
    TraceStep(QStringLiteral("OkForm.FormShow"));
    text->adjustSize();
    // The client area is at least 448 pixels wide, and wide enough for the question
    // with 22 pixels to spare; the buttons keep their distance from the right edge.
    const int clientWidth = std::max(px(448), text->x() + text->width() + px(22));
    // Rounded count of lines, e.g. height 26 with spacing 13 gives (26 + 6) / 13 = 2, so the text
    // moves up to 24; three or more lines keep the y already set.
    const int lines = std::max(1, (text->height() + text->fontMetrics().lineSpacing() / 2) /
                                      std::max(1, text->fontMetrics().lineSpacing()));
    if (lines == 1)
        text->move(text->x(), px(30));
    else if (lines == 2)
        text->move(text->x(), px(24));
    setFixedSize(clientWidth, px(107));
    Panel1->resize(clientWidth, px(70));
    if (QWidget *inner = Panel1->findChild<QWidget *>(QStringLiteral("Panel1Inner")))
        inner->resize(Panel1->width() - 2, Panel1->height() - 2);
    // Anchored to the right edge: at width 448 and 96 dpi this gives 6, 154 and 302, the same as
    // the constructor.
    ButtonYes->move(clientWidth - px(442), px(77));
    ButtonNo->move(clientWidth - px(294), px(77));
    ButtonCancel->move(clientWidth - px(146), px(77));

    // Centred on the main window, then kept inside the work area on the right.
    const int outerWidth = clientWidth + std::max(0, frameGeometry().width() - width());
    const int outerHeight = height() + std::max(0, frameGeometry().height() - height());
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // With no visible owner the screen's work area is used; with no screen either, an empty
    // rectangle centres the window around the origin.
    QRect around = owner && owner->isVisible() ? owner->frameGeometry()
                                               : (screen ? screen->availableGeometry() : QRect());
    int left = around.x() + (around.width() - outerWidth) / 2;
    const int top = around.y() + (around.height() - outerHeight) / 2;
    TraceStep(QStringLiteral("OkForm.FormShow 1"));
    if (screen) {
        const QRect workArea = screen->availableGeometry();
        const int workRight = workArea.x() + workArea.width();
        // Only the right edge is pulled back in; the left and top are not clamped.
        if (left + outerWidth > workRight)
            left = workRight - outerWidth;
    }
    move(left, top);
    TraceStep(QStringLiteral("+OkForm.FormShow"));
}

void TOkForm::showEvent(QShowEvent *event) {
    FormShow();
    QDialog::showEvent(event);
    // After the dialog's own choice of a focus widget, which would keep the last one.
    ButtonYes->setFocus(Qt::OtherFocusReason);
}

// Returns true when the key was taken as Yes.
bool TOkForm::FormKeyDown(QKeyEvent *event) {
    if (!isCtrlEnter(event))
        return false;
    ButtonYesClick();
    return true;
}

// The window sees key presses before its buttons: a focused button would otherwise
// take Ctrl+Enter for a press of itself.
bool TOkForm::eventFilter(QObject *watched, QEvent *event) {
    // Any other event, or any key that is not Ctrl+Enter, goes on to the dialog unchanged.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TOkForm::keyPressEvent(QKeyEvent *event) {
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

namespace {

// Any answer from the service other than Yes or No becomes Cancel.
quint8 askThroughService(const QString &question) {
    switch (AskQuestion(ConfirmationCaption, question, MsgButtons::YesNoCancel)) {
    case MsgAnswer::Yes:
        return TOkForm::AnswerYes;
    case MsgAnswer::No:
        return TOkForm::AnswerNo;
    default:
        return TOkForm::AnswerCancel;
    }
}

// Needs OkForm to exist; exec blocks in its own event loop until a handler calls done.
quint8 showOkForm(const QString &question) {
    OkForm->text->setText(question);
    OkForm->answer = TOkForm::AnswerCancel;
    OkForm->exec();
    return quint8(OkForm->answer);
}

quint8 askInWindow(const QString &question) {
    quint8 result = TOkForm::AnswerCancel;
    if (OkForm) {
        // Transient for the main window, also when that came after the first question.
        if (OkForm->parentWidget() != DialogParent())
            OkForm->setParent(DialogParent(), OkForm->windowFlags());
        result = showOkForm(question);
    } else {
        TraceStep(QStringLiteral("form is nil"));
        // A std::exception from building or showing gives Cancel; exceptions of other types are
        // not caught here.
        try {
            OkForm = new TOkForm(DialogParent());
            TraceStep(QStringLiteral("before show"));
            result = showOkForm(question);
            TraceStep(QStringLiteral("after show"));
        } catch (const std::exception &) {
            // If new itself threw, OkForm is still null and the delete does nothing.
            delete OkForm;
            OkForm = nullptr;
            result = TOkForm::AnswerCancel;
        }
    }
    return result;
}

} // namespace

quint8 isok(const QString &question) {
    TraceStep(QStringLiteral("isok: ") + question);
    // With real message boxes installed, the service brings the question to this window.
    const quint8 result = askThroughService(question);
    // Events queued while the question was open are handled before the caller goes on.
    QCoreApplication::processEvents();
    TraceStep(QStringLiteral("+isok: ") + QString::number(result));
    return result;
}

MsgAnswer AskInOkForm(const QString &question) {
    const quint8 result = askInWindow(question);
    QCoreApplication::processEvents();
    // Any code other than Yes or No becomes Cancel.
    switch (result) {
    case TOkForm::AnswerYes:
        return MsgAnswer::Yes;
    case TOkForm::AnswerNo:
        return MsgAnswer::No;
    default:
        return MsgAnswer::Cancel;
    }
}

/*
 * Shows one about dialog at a time over full-size artwork, with three labels and a single
 * focusable TClickArea on the drawn Close button. Four more click areas are fixed rectangles,
 * Label2, Label3, Label7 and Label9, that the dialog's own mouse handlers test: a left press and a
 * left release both inside any of them close the dialog. FormShow fills and widens the labels on
 * each show the program starts. ShowAboutBox keeps the dialog in g_aboutForm and reuses it.
 */
#include "ui/dialogs/AboutFormUnit.h"

#include "commands/HelpCommands.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "settings/VersionInfo.h"
#include "ui/widgets/Artwork.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QStyleOptionFocusRect>

namespace {
QPointer<TAboutForm> g_aboutForm;
} // namespace

TClickArea::TClickArea(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Close"));
    setToolTip(QStringLiteral("Close"));
}

void TClickArea::paintEvent(QPaintEvent *) {
    // The artwork beneath draws the button; only the keyboard focus is shown here.
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent) {
    TraceStep(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("Velloran Tarnwick"));
    setObjectName(QStringLiteral("AboutForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(495, 451);

    Image1 = new TArtwork(TArtwork::About, this);
    Image1->setGeometry(0, 0, 495, 451);

    auto label = [this](int x, int y, int w, int h) {
        auto *l = new QLabel(this);
        l->setGeometry(x, y, w, h);
        return l;
    };
    // The card behind these labels is light in every theme: dark text on it.
    QPalette dark = palette();
    dark.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    Label4 = label(381, 179, 110, 18);
    Label4->setPalette(dark);
    Label6 = label(160, 210, 300, 18);
    Label6->setPalette(dark);
    Label12 = label(160, 232, 300, 18);
    Label12->setText(TarnwickHomePage);
    Label12->setToolTip(TarnwickHomePage);
    Label12->setCursor(Qt::PointingHandCursor);
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    Label12->setPalette(navy);
    QFont underlined = Label12->font();
    underlined.setUnderline(true);
    Label12->setFont(underlined);

    // The only widget click area and the only keyboard stop; the rectangle areas answer only the
    // mouse.
    Label1 = new TClickArea(this);
    Label1->setGeometry(299, 269, 109, 36);
    Label1->setFocusPolicy(Qt::StrongFocus);
    connect(Label1, &TClickArea::clicked, this, &TAboutForm::close);
    // One drawn button, over the button and the click areas at its left edge.
    Image1->setButtons({{QRect(288, 269, 120, 36), QStringLiteral("Close")}});
}

const QRect TAboutForm::Label2(288, 269, 11, 13);
const QRect TAboutForm::Label3(293, 282, 6, 21);
const QRect TAboutForm::Label7(402, 389, 94, 36);
const QRect TAboutForm::Label9(396, 389, 6, 28);

// True when pos, in dialog coordinates, lies in any of the four rectangles. Label2 and Label3
// reach from 288 and 293 to 299, where Label1 begins, and Label7 and Label9 cover 396 to 496 lower
// down.
bool TAboutForm::inClickArea(const QPoint &pos) {
    for (const QRect &r : {Label2, Label3, Label7, Label9})
        if (r.contains(pos))
            return true;
    return false;
}

void TAboutForm::mousePressEvent(QMouseEvent *event) {
    // Set anew on every press, so a press elsewhere or with another button clears an earlier flag.
    m_pressedInArea = event->button() == Qt::LeftButton && inClickArea(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

// The press and the release need not fall in the same rectangle, only both within some area.
void TAboutForm::mouseReleaseEvent(QMouseEvent *event) {
    // As a button does: pressed and released on the area.
    const bool click = m_pressedInArea && event->button() == Qt::LeftButton &&
                       inClickArea(event->position().toPoint());
    m_pressedInArea = false;
    if (click)
        close();
    else
        QDialog::mouseReleaseEvent(event);
}

TAboutForm::~TAboutForm() {
    if (g_aboutForm == this)
        g_aboutForm = nullptr;
}

void TAboutForm::FormShow() {
    Label4->setText(QStringLiteral("Build: ") + VersionInfo.FileVersion);
    Label6->setText(QStringLiteral("Batchfiles launched so far: ") + QString::number(Config.Count));
    // A wider theme font keeps the texts whole: each label is as wide as its text,
    // and the build, at the card's right edge, grows to the left.
    for (QLabel *l : {Label4, Label6, Label12})
        l->resize(qMax(l->width(), l->sizeHint().width()), l->height());
    // Labels only grow, because a size hint narrower than the set width keeps the width. For the
    // 495-wide dialog cardRight is 485. Label4, at 381 and 110 wide, ends at 491, so it moves to
    // 375 even without widening, or to 355 if it is widened to 130.
    const int cardRight = width() - 10;
    if (Label4->x() + Label4->width() > cardRight)
        Label4->move(cardRight - Label4->width(), Label4->y());
}

void TAboutForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
        Label1->setFocus();
    }
}

TAboutForm *AboutForm() {
    return g_aboutForm;
}

void ShowAboutBox(QWidget *parent) {
    // g_aboutForm clears itself when the dialog is deleted, so a later call builds a new one.
    if (g_aboutForm) {
        if (g_aboutForm->isVisible()) {
            g_aboutForm->raise();
            g_aboutForm->activateWindow();
        } else {
            g_aboutForm->exec();
        }
        return;
    }
    g_aboutForm = new TAboutForm(parent);
    g_aboutForm->exec();
}

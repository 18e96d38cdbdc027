/*
 * Shows one about dialog at a time: a fixed-size dialog whose artwork draws the whole face, with
 * text labels on top and transparent TClickArea buttons over the drawn buttons, each of which
 * closes the dialog when clicked. ShowAboutBox builds the dialog once and keeps it in g_aboutForm;
 * later calls raise it when it is visible or run it again when it is hidden. Each show started by
 * the program refills the build and count labels through FormShow and puts the focus on Label1.
 */
#include "ui/AboutFormUnit.h"

#include "model/Messages.h"
#include "settings/Config.h"
#include "settings/VersionInfo.h"
#include "ui/Artwork.h"
#include "ui/HelpCommands.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QStyleOptionFocusRect>

namespace {
// A QPointer, so it turns null by itself once the dialog is deleted; the destructor clears it as
// well.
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
    // Inset 2 pixels on every side, so on Label1's 109 x 36 area the focus frame spans 105 x 32.
    opt.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent) {
    TraceStep(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("Velloran Tarnwick"));
    setObjectName(QStringLiteral("AboutForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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

    auto area = [this](int x, int y, int w, int h, bool focusable) {
        auto *a = new TClickArea(this);
        a->setGeometry(x, y, w, h);
        a->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
        connect(a, &TClickArea::clicked, this, &TAboutForm::close);
        return a;
    };
    // The small areas are parts of the two big buttons: one focus stop each.
    Label1 = area(299, 269, 109, 36, true);
    // Label2 and Label3 fill the left edge of the drawn Close button: 288 + 11 = 299 and 293 + 6 =
    // 299, where Label1 starts, and Label1 ends at 299 + 109 = 408, the drawn button's right edge.
    Label2 = area(288, 269, 11, 13, false);
    Label3 = area(293, 282, 6, 21, false);
    Label7 = area(402, 389, 94, 36, true);
    Label9 = area(396, 389, 6, 28, false);
    // Replaces the Close name and tooltip that every TClickArea gets in its constructor.
    Label7->setAccessibleName(QStringLiteral("OK"));
    Label7->setToolTip(QStringLiteral("OK"));
    Label9->setAccessibleName(QStringLiteral("OK"));
    Label9->setToolTip(QStringLiteral("OK"));
    // The drawn buttons cover the click areas, the lower one kept clear of the edge.
    Image1->setButtons({{QRect(288, 269, 120, 36), QStringLiteral("Close")},
                        {QRect(396, 389, 95, 36), QStringLiteral("OK")}});
}

TAboutForm::~TAboutForm() {
    if (g_aboutForm == this)
        g_aboutForm = nullptr;
}

void TAboutForm::FormShow() {
    Label4->setText(QStringLiteral("Build: ") + VersionInfo.FileVersion);
    Label6->setText(QStringLiteral("Batchfiles launched so far: ") + QString::number(Config.Count));
}

void TAboutForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // shows the program starts refill the texts and reset the focus.
    if (!event->spontaneous()) {
        FormShow();
        Label1->setFocus();
    }
}

TAboutForm *AboutForm() { return g_aboutForm; }

void ShowAboutBox(QWidget *parent) {
    // A dialog that still exists is reused rather than built again; exec on a hidden one opens it
    // modally once more.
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

/*
 * Converts between stored colour values and QColor, and provides a button for picking one. A
 * stored value whose high byte is 0xFF is a system colour, and its low byte selects a role of the
 * application palette. The picker button keeps its value in m_color, paints it as a swatch, and
 * routes both its menu and its colour dialog through setColor.
 */
#include "ui/ColorSwatch.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>

QColor QColorOfTColor(TColor color) {
    const auto value = uint32_t(color);
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QApplication::palette();
        // The low byte picks a palette role: 0xFF000005 gives Base, 0xFF000002 gives Highlight,
        // and any byte not listed gives Window.
        switch (value & 0xFFu) {
        case 1: case 12: return pal.color(QPalette::Dark);   // desktop, workspace
        case 2: case 13: case 27: case 29: return pal.color(QPalette::Highlight);
        case 3: case 28: return pal.color(QPalette::Inactive, QPalette::Highlight);
        case 4: case 30: case 15: case 0: case 10: case 11: case 22: return pal.color(QPalette::Button);
        case 5: return pal.color(QPalette::Base);
        case 6: case 21: return pal.color(QPalette::Shadow);
        case 7: case 8: return pal.color(QPalette::Text);
        case 9: case 14: return pal.color(QPalette::HighlightedText);
        case 16: return pal.color(QPalette::Mid);
        case 17: case 19: return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        case 26: return pal.color(QPalette::Link);
        default: return pal.color(QPalette::Window);
        }
    }
    if (color == clNone || color == clDefault)
        return QColor();
    // Red is the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TColor TColorOfQColor(const QColor &color) {
    // Alpha is dropped and the high byte stays zero, so the result is never a system colour:
    // QColor(0x12, 0x34, 0x56) gives 0x00563412.
    return TColor(uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16);
}

namespace {
QIcon swatchIcon(TColor color) {
    QPixmap pm(16, 16);
    pm.fill(QColorOfTColor(color));
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}
} // namespace

TColorPickerButton::TColorPickerButton(QWidget *parent) : QToolButton(parent) {
    setFixedSize(22, 22);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    auto *menu = new QMenu(this);
    // The red-green-blue identifiers come first in the table.
    for (int i = 0; i < ColorIdentCount(); ++i) {
        TColor c;
        const QString ident = ColorIdentAt(i, &c);
        if (uint32_t(c) & 0xFF000000u)
            continue;
        // mid(2) drops the identifier's first two characters for the menu text; the lambda
        // captures c by value, so each entry sets its own colour.
        QAction *a = menu->addAction(swatchIcon(c), ident.mid(2));
        connect(a, &QAction::triggered, this, [this, c] { setColor(c); });
    }
    menu->addSeparator();
    menu->addAction(tr("Other colour..."), this, &TColorPickerButton::chooseOther);
    setMenu(menu);
}

void TColorPickerButton::setColor(TColor color) {
    // An unchanged value sends no colorChanged, so a handler that sets the same colour again ends
    // the chain.
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged(color);
}

void TColorPickerButton::chooseOther() {
    const QColor chosen = QColorDialog::getColor(QColorOfTColor(m_color), window(), toolTip());
    // A cancelled dialog returns an invalid colour and leaves m_color as it was.
    if (chosen.isValid())
        setColor(TColorOfQColor(chosen));
}

void TColorPickerButton::paintEvent(QPaintEvent *) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The style draws only the button frame, with no menu arrow, icon or text, leaving the face to
    // the swatch.
    opt.features &= ~QStyleOptionToolButton::HasMenu;
    opt.icon = QIcon();
    opt.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    // On the fixed 22 x 22 button this is the square from 4,4 with 13 pixels a side.
    const QRect swatch = rect().adjusted(4, 4, -5, -5);
    QColor fill = QColorOfTColor(m_color);
    if (!isEnabled())
        fill = palette().color(QPalette::Disabled, QPalette::Button);
    p.fillRect(swatch, fill);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawRect(swatch);
}

/*
 * Draws a toggle switch on top of a checkable QAbstractButton. The button's checked state, kept by
 * the base class, controls the knob's side, the track colour and the caption, which a toggled
 * connection switches between On and Off.
 */
#include "ui/widgets/OnOffSwitch.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

TOnOffSwitch::TOnOffSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setText(QStringLiteral("Off"));
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { setText(on ? QStringLiteral("On") : QStringLiteral("Off")); });
}

QSize TOnOffSwitch::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int textWidth = qMax(fm.horizontalAdvance(QStringLiteral("On")),
                               fm.horizontalAdvance(QStringLiteral("Off")));
    // For example, a font height of 16 gives h = 24. With a widest caption of 20 px the hint is 64
    // × 24: h leaves room for the round knob, and 20 px is padding.
    const int h = qMax(fm.height() + 8, 22);
    return QSize(h + textWidth + 20, h);
}

void TOnOffSwitch::nextCheckState() {
    setChecked(!isChecked());
}

void TOnOffSwitch::paintEvent(QPaintEvent *) {
    QStylePainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    // Insetting by 1.5 keeps the 1 px outline inside the widget. A radius of half the height makes
    // the ends fully round.
    const QRectF track = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    const QColor fill = !isEnabled() ? pal.color(QPalette::Disabled, QPalette::Button)
                        : on         ? pal.color(QPalette::Highlight)
                                     : pal.color(QPalette::Button);
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    const qreal knobSize = track.height() - 4;
    // The knob sits 2 px inside the track: at the right end when on and the left end when off.
    const qreal knobLeft = on ? track.right() - 2 - knobSize : track.left() + 2;
    const QRectF knob(knobLeft, track.top() + 2, knobSize, knobSize);
    p.setBrush(pal.color(QPalette::Base));
    p.drawEllipse(knob);

    // The caption goes in whichever part of the track the knob does not cover.
    QRectF textRect = track;
    if (on)
        textRect.setRight(knob.left());
    else
        textRect.setLeft(knob.right());
    p.setPen(on ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
    p.drawText(textRect, Qt::AlignCenter, text());

    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = rect();
        p.drawPrimitive(QStyle::PE_FrameFocusRect, opt);
    }
}

/*
 * A round status light painted as a shaded disc, green when on and dark red when off. setOn
 * updates the accessible name and repaints, so screen readers hear the same state that is shown.
 * Tab focus lets keyboard users reach it, and a dotted rectangle shows when it has focus.
 */
#include "ui/widgets/ScheduleLight.h"

#include <QPainter>
#include <QRadialGradient>

TScheduleLight::TScheduleLight(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Not Scheduled"));
}

void TScheduleLight::setOn(bool on) {
    if (on == m_on)
        return;
    m_on = on;
    setAccessibleName(on ? QStringLiteral("Scheduled") : QStringLiteral("Not Scheduled"));
    update();
}

QSize TScheduleLight::sizeHint() const {
    return QSize(13, 13);
}

void TScheduleLight::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The smaller side minus one, with a 0.5 offset, keeps the 1-px outline inside; a 13 x 13
    // widget gets a circle 12 across.
    const qreal side = qMin(width(), height()) - 1.0;
    const QRectF r(0.5, 0.5, side, side);
    const QColor base = m_on ? QColor(40, 200, 40) : QColor(120, 30, 30);
    // Moving the gradient's centre up and left by side / 5 puts the highlight on the upper left.
    QRadialGradient g(r.center() - QPointF(side / 5, side / 5), side * 0.7);
    g.setColorAt(0, base.lighter(m_on ? 170 : 140));
    g.setColorAt(1, base);
    p.setBrush(g);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.drawEllipse(r);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

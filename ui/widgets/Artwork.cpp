/*
 * Paints the about box and the splash screen with QPainter alone, using four shared colours.
 * TArtwork chooses one of the two pictures from the kind given at construction. Both pictures use
 * the wave overlay and the emblem function, which other code can also call. The about picture also
 * draws whatever button areas were last passed to setButtons, so the caller's click areas and the
 * drawn buttons match. Most positions are fixed pixel offsets from the widget's top left, and only
 * the widths follow the widget's size.
 */
#include "ui/widgets/Artwork.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor Deep(0x12, 0x3a, 0x5c);
const QColor Sea(0x1f, 0x6f, 0x8b);
const QColor Foam(0xe8, 0xf2, 0xf6);
const QColor Amber(0xf2, 0xa5, 0x3a);

// Draws count faint wave lines across r. Wave i sits at 55%, 65% or 75% of the height for i = 0,
// 1, 2, and its peaks rise 3 px more than the wave before it. Its pen alpha falls by 8 for each i:
// 40, 32, 24. Each 40 px step adds one quadratic hump, and the loop runs 40 px past the right edge
// so the last hump reaches it.
void paintWaves(QPainter &p, const QRectF &r, int count) {
    p.save();
    for (int i = 0; i < count; ++i) {
        QPainterPath wave;
        const double y = r.top() + r.height() * (0.55 + 0.1 * i);
        wave.moveTo(r.left(), y);
        for (double x = r.left(); x <= r.right() + 40; x += 40)
            wave.quadTo(x + 10, y - 10 - 3 * i, x + 20, y);
        p.setPen(QPen(QColor(255, 255, 255, 40 - 8 * i), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    p.restore();
}

} // namespace

// Every size comes from the box's width and height, so the emblem scales to any box. The caller's
// painter state is saved and restored around it.
void PaintTarnwickEmblem(QPainter &p, const QRectF &box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    const double h = box.height();
    // Three job cards, stacked and fanned.
    for (int i = 2; i >= 0; --i) {
        const QRectF card(box.left() + w * (0.08 + 0.08 * i), box.top() + h * (0.10 + 0.10 * i),
                          w * 0.62, h * 0.52);
        p.setPen(QPen(Deep, 1.5));
        p.setBrush(i == 0 ? Foam : Foam.darker(110 + 8 * i));
        p.drawRoundedRect(card, 6, 6);
        if (i == 0) {
            p.setPen(QPen(Sea, 2));
            // Only the top card gets three text lines with bullet dots, at 28%, 50% and 72% of its
            // height.
            for (int line = 0; line < 3; ++line) {
                const double ly = card.top() + card.height() * (0.28 + 0.22 * line);
                p.drawLine(QPointF(card.left() + card.width() * 0.28, ly),
                           QPointF(card.right() - card.width() * 0.12, ly));
                p.setBrush(Sea);
                p.drawEllipse(QPointF(card.left() + card.width() * 0.15, ly), 2.5, 2.5);
            }
        }
    }
    // The run arrow.
    QPainterPath arrow;
    // A triangle with a vertical back edge at 62% of the width, 32% of the height tall. Its tip
    // points right at 30% of the width further on.
    const double ax = box.left() + w * 0.62;
    const double ay = box.top() + h * 0.62;
    arrow.moveTo(ax, ay);
    arrow.lineTo(ax + w * 0.30, ay + h * 0.16);
    arrow.lineTo(ax, ay + h * 0.32);
    arrow.closeSubpath();
    p.setPen(QPen(Deep, 1.5));
    p.setBrush(Amber);
    p.drawPath(arrow);
    p.restore();
}

TArtwork::TArtwork(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind) {
    // Both paint functions fill the whole rectangle first, so Qt can skip erasing the background
    // before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TArtwork::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_kind == About)
        paintAbout(p);
    else
        paintSplash(p);
}

void TArtwork::paintAbout(QPainter &p) {
    const QRectF r = rect();
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, Deep);
    sky.setColorAt(1, Sea);
    p.fillRect(r, sky);
    paintWaves(p, QRectF(0, 0, r.width(), 150), 3);

    // The emblem and title are placed at fixed pixel positions. Only the text widths follow the
    // widget's width.
    PaintTarnwickEmblem(p, QRectF(24, 20, 120, 120));
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 2.6);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Foam);
    p.drawText(QRectF(160, 36, r.width() - 170, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tarnwick"));
    QFont sub = font();
    sub.setPointSizeF(sub.pointSizeF() * 1.15);
    p.setFont(sub);
    p.setPen(Foam.darker(115));
    p.drawText(QRectF(162, 86, r.width() - 170, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Batches of jobs for Velloran"));

    // The light card the build, count and address are written on.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(140, 160, r.width() - 150, 100), 8, 8);

    // The click areas are drawn as buttons so that a user sees where to click.
    for (const Button &button : m_buttons) {
        const QRect &b = button.area;
        QLinearGradient g(b.topLeft(), b.bottomLeft());
        g.setColorAt(0, Amber.lighter(115));
        g.setColorAt(1, Amber.darker(110));
        p.setPen(QPen(Deep, 1));
        p.setBrush(g);
        // The half-pixel inset puts the 1 px outline on pixel centres, so it is drawn sharp and
        // inside the area.
        p.drawRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(Deep);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.drawText(b, Qt::AlignCenter, button.caption);
    }

    // The footer stays on one line in whatever font the desktop gives: it has the
    // box's width, and a font too wide for that is made smaller.
    const QString footer =
        QStringLiteral("Compose, run and schedule batches of jobs for Velloran.");
    const QRectF footerBox(20, r.height() - 44, r.width() - 40, 36);
    QFont small = font();
    // Shrinks the font in 0.5 pt steps until the text fits or the size reaches 6 pt. Below 6 pt
    // the text is drawn at that size even if it is too wide.
    while (QFontMetricsF(small).horizontalAdvance(footer) > footerBox.width() &&
           small.pointSizeF() > 6)
        small.setPointSizeF(small.pointSizeF() - 0.5);
    p.setFont(small);
    p.setPen(Foam);
    p.drawText(footerBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, footer);
}

void TArtwork::paintSplash(QPainter &p) {
    const QRectF r = rect();
    // The grey fill shows as a 6 px border around the blue band painted into the inset rectangle.
    p.fillRect(r, QColor(0xc8, 0xcc, 0xd0));
    QLinearGradient band(r.topLeft(), r.topRight());
    band.setColorAt(0, Deep);
    band.setColorAt(1, Sea);
    const QRectF inner = r.adjusted(6, 6, -6, -6);
    p.fillRect(inner, band);
    paintWaves(p, inner, 3);
    PaintTarnwickEmblem(p, QRectF(30, 50, 150, 150));
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 3);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Foam);
    p.drawText(QRectF(200, 70, r.width() - 210, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tarnwick"));
    QFont sub = font();
    sub.setPointSizeF(sub.pointSizeF() * 1.2);
    p.setFont(sub);
    p.setPen(Foam.darker(112));
    p.drawText(QRectF(202, 130, r.width() - 210, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Batches of jobs for Velloran"));
    p.setFont(font());
    p.drawText(QRectF(202, r.height() - 50, r.width() - 220, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Loading ..."));
}

/*
 * Draws the program icon in two forms from the same constant shapes: a raster painted at any pixel
 * size by scaling the 256-unit canvas, and SVG text built from the same numbers and colours.
 * TarnwickIcon gathers one raster for each size in TarnwickIconSizes into a QIcon. The functions
 * share only the read-only constants, so they can be called in any order.
 */
#include "data/IconArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 256-unit square whose 16-unit grid is the pixel grid at 16 px,
// so the rows and the gaps between them stay sharp at the smallest size.
constexpr qreal Canvas = 256;
// A rounded rectangle in canvas units; r is the corner radius on both axes.
struct Box {
    qreal x, y, w, h, r;
};
constexpr Box Background{16, 16, 224, 224, 40};
// Three job rows, with the middle one shorter; each is 32 units high with 16-unit gaps, so at 16
// px every row is exactly two pixels high.
constexpr Box Rows[] = {{48, 64, 80, 32, 8}, {48, 112, 56, 32, 8}, {48, 160, 80, 32, 8}};
// A triangle that points right, from x 148 to its tip at 220, centred on y 128.
constexpr QPointF Mark[] = {{148, 68}, {220, 128}, {148, 188}};
// The stroke reaches half its width (4 units) past the outline, so the triangle grows by about 4
// units all round and its corners come out rounded.
constexpr qreal MarkRounding = 8; // stroke width that rounds the mark's corners

const char *const TopColor = "#2a7f9e";
const char *const BottomColor = "#15506a";
const char *const RowColor = "#ffffff";
const char *const MarkColor = "#ffb627";

// Six significant digits with no fixed decimals, so 256 prints as "256" and 40 as "40" in the SVG.
QString num(qreal v) {
    return QString::number(v, 'g', 6);
}

} // namespace

QImage PaintTarnwickIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A scale of size/256 maps canvas units to pixels; at 16 px it is 0.0625, so a row at y 64
    // lands on pixel row 4.
    p.scale(size / Canvas, size / Canvas);

    // A vertical gradient over the background's own span (16 to 240), given in canvas units like
    // the SVG's userSpaceOnUse gradient.
    QLinearGradient gradient(0, Background.y, 0, Background.y + Background.h);
    gradient.setColorAt(0, QColor(TopColor));
    gradient.setColorAt(1, QColor(BottomColor));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(Background.x, Background.y, Background.w, Background.h), Background.r,
                      Background.r);

    p.setBrush(QColor(RowColor));
    for (const Box &row : Rows)
        p.drawRoundedRect(QRectF(row.x, row.y, row.w, row.h), row.r, row.r);

    p.setBrush(QColor(MarkColor));
    // The fill and the stroke share one colour, so the round-joined stroke only widens and rounds
    // the triangle.
    QPen pen{QColor(MarkColor)};
    pen.setWidthF(MarkRounding);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolygon(Mark, 3);
    return image;
}

QByteArray TarnwickIconSvg() {
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Width, height and viewBox are all 256, so the SVG's coordinates are the painter's canvas
    // units.
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                          "viewBox=\"0 0 %1 %1\">\n")
               .arg(num(Canvas));
    svg += QStringLiteral("  <title>Tarnwick</title>\n");
    svg +=
        QStringLiteral("  <defs>\n    <linearGradient id=\"bg\" gradientUnits=\"userSpaceOnUse\" "
                       "x1=\"0\" y1=\"%1\" x2=\"0\" y2=\"%2\">\n"
                       "      <stop offset=\"0\" stop-color=\"%3\"/>\n"
                       "      <stop offset=\"1\" stop-color=\"%4\"/>\n"
                       "    </linearGradient>\n  </defs>\n")
            .arg(num(Background.y), num(Background.y + Background.h), QLatin1String(TopColor),
                 QLatin1String(BottomColor));
    // Only rx is written; SVG takes ry from rx when ry is absent, which matches drawRoundedRect's
    // equal radii.
    const auto rect = [](const Box &b, const QString &fill) {
        return QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" "
                              "fill=\"%6\"/>\n")
            .arg(num(b.x), num(b.y), num(b.w), num(b.h), num(b.r), fill);
    };
    svg += rect(Background, QStringLiteral("url(#bg)"));
    for (const Box &row : Rows)
        svg += rect(row, QLatin1String(RowColor));
    // The path mirrors drawPolygon: it is filled and stroked in the mark colour at MarkRounding
    // width with round joins.
    svg +=
        QStringLiteral("  <path d=\"M%1 %2 L%3 %4 L%5 %6 Z\" fill=\"%7\" stroke=\"%7\" "
                       "stroke-width=\"%8\" stroke-linejoin=\"round\"/>\n")
            .arg(num(Mark[0].x()), num(Mark[0].y()), num(Mark[1].x()), num(Mark[1].y()),
                 num(Mark[2].x()), num(Mark[2].y()), QLatin1String(MarkColor), num(MarkRounding));
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

// Adds one pixmap per installed size, so Qt can choose the nearest size for each use.
QIcon TarnwickIcon() {
    QIcon icon;
    for (const int size : TarnwickIconSizes)
        icon.addPixmap(QPixmap::fromImage(PaintTarnwickIcon(size)));
    return icon;
}

/*
 * Supplies the pictures for the toolbar and menus by TPicture number. Picture asks the desktop
 * theme for the name in themeNames and falls back to an icon drawn here, then caches the result in
 * a static array, so each index is looked up and drawn once per process. Every drawing uses a 16 x
 * 16 design grid. drawn() scales the painter so the same shapes come out at 16, 24, 32 and 48
 * pixels, and OwnPicture gathers those sizes into one QIcon. Indexes out of range give a null icon
 * or an empty name.
 */
#include "ui/widgets/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Entries must follow the TPicture order, because entry n is the theme name tried for picture n;
// for example, index 13 (PicMoveUp) looks up "go-up".
const char *const themeNames[PictureCount] = {"document-new",  "document-open",
                                              "document-save", "list-add",
                                              "edit-cut",      "edit-copy",
                                              "edit-paste",    "media-playback-start",
                                              "edit-delete",   "document-properties",
                                              "system-run",    "x-office-calendar",
                                              "insert-text",   "go-up",
                                              "go-down",       "preferences-system"};

// Drawn on a 16 x 16 grid; the painter is scaled for larger sizes.
void page(QPainter &p, qreal x, qreal y, qreal w, qreal h) {
    // Draws a sheet whose top-right corner is cut off by 3 units. Callers pass half-unit origins
    // such as (2.5, 1.5), so the 1-unit outline sits on pixel centres at 16 px.
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - 3, y);
    path.lineTo(x + w, y + 3);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    // Closing the path adds the left edge back to the start, so the outline is complete.
    path.closeSubpath();
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawPath(path);
}

// Draws a triangular head and a 5 x 5 stem on the opposite side. Up points at (8, 2) with its stem
// from y 9 to 14; down mirrors it. The outline is the fill colour made darker.
void arrow(QPainter &p, bool up, const QColor &c) {
    QPolygonF tri;
    if (up)
        tri << QPointF(8, 2) << QPointF(14, 9) << QPointF(2, 9);
    else
        tri << QPointF(8, 14) << QPointF(14, 7) << QPointF(2, 7);
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawPolygon(tri);
    p.drawRect(up ? QRectF(5.5, 9, 5, 5) : QRectF(5.5, 2, 5, 5));
}

// Draws a green cross with arms of length r each way from (cx, cy). Only the pen changes; the
// caller's brush is left as it was.
void plus(QPainter &p, qreal cx, qreal cy, qreal r) {
    p.setPen(QPen(QColor(30, 140, 30), 2.2));
    p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
    p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
}

// Pen and brush carry over from one drawing step to the next, so each case sets its own before
// drawing. An unknown index draws nothing and leaves the pixmap transparent.
void draw(QPainter &p, int index) {
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    // The sheet spans x 2.5 to 12.5 and y 1.5 to 14.5. The plus, centred at (11.5, 11.5), overlaps
    // its lower right corner.
    case PicNewBatch:
        page(p, 2.5, 1.5, 10, 13);
        plus(p, 11.5, 11.5, 3);
        break;
    case PicOpenBatch:
        p.setPen(QPen(QColor(150, 110, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(QPolygonF() << QPointF(3.5, 7.5) << QPointF(15, 7.5) << QPointF(13, 13.5)
                                  << QPointF(1.5, 13.5));
        break;
    case PicSaveBatch:
        p.setPen(QPen(QColor(20, 40, 110), 1));
        p.setBrush(QColor(60, 90, 180));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case PicNewJob:
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(250, 250, 250));
        // The rows start at y 2.5, 6.5 and 10.5 and are each 3 tall, leaving a 1-unit gap between
        // them.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(1.5, 2.5 + i * 4, 9, 3));
        plus(p, 12, 11, 3);
        break;
    case PicCut:
        p.setPen(QPen(QColor(60, 60, 60), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
        p.drawLine(QPointF(6, 10), QPointF(12, 1.5));
        p.drawLine(QPointF(10, 10), QPointF(4, 1.5));
        break;
    case PicCopy:
        page(p, 1.5, 1.5, 8, 10);
        page(p, 6.5, 4.5, 8, 10);
        break;
    case PicPaste:
        p.setPen(QPen(QColor(120, 80, 30), 1));
        p.setBrush(QColor(200, 150, 80));
        p.drawRect(QRectF(1.5, 2.5, 11, 12));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(4.5, 1.5, 5, 3));
        // The sheet is drawn last so it lies on top of the board and its clip.
        page(p, 6.5, 6.5, 8, 8);
        break;
    case PicExecute:
        p.setPen(QPen(QColor(20, 110, 20), 1));
        p.setBrush(QColor(50, 180, 50));
        p.drawPolygon(QPolygonF() << QPointF(3, 1.5) << QPointF(14, 8) << QPointF(3, 14.5));
        break;
    case PicDelete:
        p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case PicEditScenario:
        page(p, 1.5, 1.5, 10, 13);
        p.setPen(QPen(QColor(200, 120, 20), 2.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(6, 12), QPointF(14, 4));
        break;
    case PicStartJob:
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(1.5, 5.5, 8, 4));
        p.setPen(QPen(QColor(20, 110, 20), 1));
        p.setBrush(QColor(50, 180, 50));
        p.drawPolygon(QPolygonF() << QPointF(10, 3) << QPointF(15, 7.5) << QPointF(10, 12));
        break;
    case PicSchedule:
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        // Dots form 3 rows by 4 columns: x runs from 3.5 to 12.5 in steps of 3, and y runs from
        // 7.5 to 12.5 in steps of 2.5.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawPoint(QPointF(3.5 + c * 3, 7.5 + r * 2.5));
        break;
    case PicRemark:
        p.setPen(QPen(QColor(60, 130, 60), 1));
        p.setBrush(QColor(204, 255, 204));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 2, 2);
        p.drawPolygon(QPolygonF() << QPointF(4, 11.5) << QPointF(4, 15) << QPointF(8, 11.5));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.drawLine(QPointF(4, 5.5), QPointF(12, 5.5));
        p.drawLine(QPointF(4, 8.5), QPointF(10, 8.5));
        break;
    case PicMoveUp:
        arrow(p, true, QColor(60, 110, 200));
        break;
    case PicMoveDown:
        arrow(p, false, QColor(60, 110, 200));
        break;
    case PicEditInstances:
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(230, 230, 230));
        for (int i = 0; i < 3; ++i) {
            // Each row gets its own fill. The rows start at y 1.5, 6 and 10.5 and are each 3.5
            // tall.
            p.setBrush(i == 0   ? QColor(204, 255, 204)
                       : i == 1 ? QColor(255, 220, 180)
                                : QColor(200, 220, 255));
            p.drawRect(QRectF(1.5, 1.5 + i * 4.5, 9, 3.5));
        }
        p.setPen(QPen(QColor(200, 120, 20), 2.2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(9, 14), QPointF(15, 8));
        break;
    default:
        break;
    }
}

// The fill is needed because a new QPixmap's pixels are undefined. The scale maps the 16-unit grid
// onto the size; at size 24 the factor is 1.5, so grid point 16 lands on pixel 24.
QPixmap drawn(int index, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.scale(size / 16.0, size / 16.0);
    draw(p, index);
    return pm;
}

} // namespace

// Checks the bounds so that an index outside the table yields an empty name instead of reading
// past the array.
QString PictureThemeName(int index) {
    return index >= 0 && index < PictureCount ? QString::fromLatin1(themeNames[index]) : QString();
}

// Nothing is cached here, so each call paints four pixmaps. QIcon picks the nearest size when
// asked for another one.
QIcon OwnPicture(int index) {
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(drawn(index, size));
    return icon;
}

QIcon Picture(int index) {
    if (index < 0 || index >= PictureCount)
        return QIcon();
    // The menus and the toolbar share most pictures: each is looked up and drawn once.
    static QIcon made[PictureCount];
    // A null entry means not made yet. The fallback argument is built before fromTheme is called,
    // so it is drawn even when the theme has the icon; the cache limits that to once per index.
    if (made[index].isNull())
        made[index] = QIcon::fromTheme(PictureThemeName(index), OwnPicture(index));
    return made[index];
}

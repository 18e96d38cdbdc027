/*
 * Implements the progress gauge. Setters keep MinValue <= Progress <= MaxValue, schedule a repaint
 * and notify assistive technology. render() paints the whole control into an off-screen image,
 * which paintEvent then copies to the screen. A file-local accessible class presents the gauge to
 * screen readers as a read-only progress bar; its factory is installed on the first construction.
 */
#include "ui/widgets/PmGauge.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>

namespace {

// For example, with a max of 100, asking for a min of 150 throws "Value must be between
// -2147483647 and 99".
[[noreturn]] void throwRange(int low, int high) {
    throw EGaugeRangeError(
        QStringLiteral("Value must be between %1 and %2").arg(low).arg(high).toStdString());
}

// What a screen reader is told of the gauge: a progress bar with its range and value,
// read only, and the percentage it shows as its text.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(TPmGauge *gauge)
        : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    // Exposing the value interface lets assistive tools read the current, minimum and maximum
    // values.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // For example, a progress of 30 in the range 0 to 200 is read as "15%".
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QStringLiteral("%1%").arg(gauge()->PercentDone());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return gauge()->Progress(); }
    // Does nothing, so the gauge stays read-only for assistive tools.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return gauge()->MaxValue(); }
    QVariant minimumValue() const override { return gauge()->MinValue(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    TPmGauge *gauge() const { return static_cast<TPmGauge *>(widget()); }
};

// Returns nullptr for any other class, so Qt goes on to the other installed factories.
QAccessibleInterface *gaugeAccessibleFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("TPmGauge") && object && object->isWidgetType())
        return new GaugeAccessible(static_cast<TPmGauge *>(object));
    return nullptr;
}

} // namespace

TPmGauge::TPmGauge(QWidget *parent) : QWidget(parent) {
    // A function-local static runs its initialiser once per process, so building many gauges
    // installs the factory only once.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gaugeAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // paintEvent covers every pixel with the image, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
}

void TPmGauge::valueChanged() {
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_progress);
        QAccessible::updateAccessibility(&event);
    }
}

int TPmGauge::PercentDone() const {
    if (m_max == m_min)
        return 0;
    // Progress is never below min, so the result is never negative and is truncated toward zero;
    // for example, 0..3 at 2 gives 200 / 3 = 66. The 64-bit arithmetic keeps 100 * range from
    // overflowing when the range spans most of int.
    return int(qint64(100) * (qint64(m_progress) - m_min) / (qint64(m_max) - m_min));
}

void TPmGauge::setMinValue(int value) {
    if (value == m_min)
        return;
    if (value > m_max)
        throwRange(-INT_MAX, m_max - 1);
    m_min = value;
    // Raises progress to keep it at or above the new minimum.
    if (m_progress < value)
        m_progress = value;
    update();
    valueChanged();
}

void TPmGauge::setMaxValue(int value) {
    if (value == m_max)
        return;
    if (value < m_min)
        throwRange(m_min + 1, INT_MAX);
    m_max = value;
    if (m_progress > value)
        m_progress = value;
    update();
    valueChanged();
}

void TPmGauge::setProgress(int value) {
    // Clamping first makes any out-of-range value equal the end it reaches. std::clamp needs min
    // <= max, which both range setters enforce.
    value = std::clamp(value, m_min, m_max);
    if (value == m_progress)
        return;
    const int before = PercentDone();
    m_progress = value;
    // For example, in 0..1000 a move from 0 to 5 keeps 0%, so there is no repaint, but assistive
    // technology is still told.
    if (PercentDone() != before)
        update();
    valueChanged();
}

void TPmGauge::setShowText(bool on) {
    if (on != m_showText) {
        m_showText = on;
        update();
    }
}

void TPmGauge::setBorderStyle(TBorderStyle style) {
    if (style != m_border) {
        m_border = style;
        update();
    }
}

void TPmGauge::setForeColor(const QColor &color) {
    if (color != m_fore) {
        m_fore = color;
        update();
    }
}

void TPmGauge::setBackColor(const QColor &color) {
    if (color != m_back) {
        m_back = color;
        update();
    }
}

QImage TPmGauge::render() const {
    QImage image(size(), QImage::Format_RGB32);
    // Starting from black makes the one-pixel ring left outside the shrunken inner rect show as a
    // frame.
    image.fill(Qt::black);
    QPainter p(&image);
    QRect inner = rect();
    if (m_border == bsSingle)
        inner.adjust(1, 1, -1, -1);
    p.fillRect(inner, m_back);
    const int percent = PercentDone();
    const int w = inner.right() - inner.left() + 1;
    // a is the bar length in pixels. For example, a width of 100 with a border gives inner x
    // 1..98, so w is 98 and 50% gives a = 49; the bar then fills x 1 to 48.
    const int a = int(qint64(w) * percent / 100);
    const int barEnd = std::min(w, a);
    if (barEnd > inner.left())
        p.fillRect(QRect(inner.left(), inner.top(), barEnd - inner.left(), inner.height()), m_fore);
    if (m_showText) {
        const QString label = QString::asprintf("%d%%", percent);
        const QFontMetrics fm(font());
        const int labelWidth = fm.horizontalAdvance(label);
        const int labelHeight = fm.height();
        // The label is drawn only if it fits in the bar with 2 px to spare. Its x is centred over
        // the bar; for example, a = 49, left = 1 and labelWidth = 20 give x = 14.
        if (a >= labelWidth + 2) {
            const int x = (a + 1 - inner.left() - labelWidth) / 2;
            const int y = (inner.bottom() - inner.top() - labelHeight + 1) / 2;
            // Clipping keeps the text off the frame.
            p.setClipRect(inner);
            p.setFont(font());
            p.setPen(Qt::white);
            p.drawText(QRect(x, y, labelWidth, labelHeight), Qt::AlignLeft | Qt::AlignTop, label);
        }
    }
    return image;
}

void TPmGauge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.drawImage(0, 0, render());
}

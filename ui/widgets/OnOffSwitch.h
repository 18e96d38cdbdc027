#pragma once

#include <QAbstractButton>

// A two-state switch showing "On" or "Off". A checkable button underneath, so the
// keyboard (Space), the accessibility tree and QTest treat it like any other toggle.
class TOnOffSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit TOnOffSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

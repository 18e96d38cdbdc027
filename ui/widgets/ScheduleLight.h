#pragma once

#include <QWidget>

// The small round light beside "Scheduled" / "Not Scheduled" on the job panel.
// Painted here, so it is named for screen readers by the label it stands for.
class TScheduleLight : public QWidget {
    Q_OBJECT
public:
    explicit TScheduleLight(QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
};

#pragma once

#include "instances/ColorText.h"

#include <QColor>
#include <QToolButton>

// The screen colour of a stored colour value: red-green-blue values as they are,
// system colours from the application's palette, clNone and clDefault invalid.
QColor QColorOfTColor(TColor color);
// The stored value of a screen colour (0x00BBGGRR).
TColor TColorOfQColor(const QColor &color);

// A small button showing a colour; a click offers the named colours and a full
// colour chooser. Every change of the colour, by the user or by setColor, is
// reported through colorChanged, so a handler may correct the choice again.
class TColorPickerButton : public QToolButton {
    Q_OBJECT
public:
    explicit TColorPickerButton(QWidget *parent = nullptr);

    TColor color() const { return m_color; }
    void setColor(TColor color);

signals:
    void colorChanged(TColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void chooseOther();

    TColor m_color = clWhite;
};

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class TArtwork;
struct TConfig;

// The window shown while the editor starts: frameless, on top, 500 x 279.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);
    TArtwork *Image1 = nullptr;
};

// Where the splash goes: centred where the main window will appear, on the
// work area's middle for a first run, else on the saved window rectangle.
// Only the work area's right and bottom edges (exclusive) are used.
QPoint SplashPosition(const TConfig &config, const QRect &workArea, const QSize &splashSize);

// Creates, places and shows the splash and notes SplashShownAt. Until it is
// closed, a message box about to be shown closes it first, so no box hides under it.
void ShowSplash(const QRect &workArea);
// Keeps serving events until the splash has been up more than 1500 ms, then
// closes and releases it. Waits on a timer, not in a busy loop. Does nothing
// when no splash is shown.
void CloseSplash();
// The splash while it is shown, else nullptr.
TSplashForm *SplashForm();

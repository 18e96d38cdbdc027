#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The program's icon, drawn here once: a batch (three job rows) with a run mark.
// The same shapes give the scalable SVG of the icon theme, the PNGs of each size
// and the windows' icon, so they never drift apart.

// Pixel sizes installed in the hicolor theme and given to the windows.
inline constexpr int TarnwickIconSizes[] = {16, 32, 48, 64, 128, 256};

QImage PaintTarnwickIcon(int size);
QByteArray TarnwickIconSvg();
QIcon TarnwickIcon();

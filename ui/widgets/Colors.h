#pragma once

#include "instances/ColorText.h"

#include <QColor>
#include <QPalette>

// A stored colour as painted: 0x00BBGGRR as it is, a system colour (0xFF0000nn)
// as the desktop palette's matching role, clNone and clDefault as no colour at all
// (an invalid QColor: the caller keeps what it would paint anyway).
QColor PaintColor(TColor color, const QPalette &palette);
// The stored form of a painted colour (always red-green-blue).
TColor StoredColor(const QColor &color);

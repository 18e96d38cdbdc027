/*
 * Turns stored colour values into QColors for painting, and turns QColors back into stored values.
 * A stored value is either clNone or clDefault (no colour), a system colour whose high byte is all
 * ones and whose low byte picks a palette role, or a red-green-blue value with red in the lowest
 * byte.
 */
#include "ui/widgets/Colors.h"

namespace {

// Indexes 25 and above 30, and any other value not listed, fall back to the palette's Base colour.
QColor systemColor(int index, const QPalette &p) {
    switch (index) {
    case 0:
        return p.color(QPalette::Button); // clScrollBar
    case 1:
        return p.color(QPalette::Window); // clBackground
    case 2:
        return p.color(QPalette::Active, QPalette::Highlight); // clActiveCaption
    case 3:
        return p.color(QPalette::Inactive, QPalette::Window); // clInactiveCaption
    case 4:
        return p.color(QPalette::Window); // clMenu
    case 5:
        return p.color(QPalette::Base); // clWindow
    case 6:
        return p.color(QPalette::Shadow); // clWindowFrame
    case 7:
        return p.color(QPalette::WindowText); // clMenuText
    case 8:
        return p.color(QPalette::Text); // clWindowText
    case 9:
        return p.color(QPalette::HighlightedText); // clCaptionText
    case 10:
        return p.color(QPalette::Mid); // clActiveBorder
    case 11:
        return p.color(QPalette::Midlight); // clInactiveBorder
    case 12:
        return p.color(QPalette::Mid); // clAppWorkSpace
    case 13:
        return p.color(QPalette::Highlight); // clHighlight
    case 14:
        return p.color(QPalette::HighlightedText); // clHighlightText
    case 15:
        return p.color(QPalette::Button); // clBtnFace
    case 16:
        return p.color(QPalette::Dark); // clBtnShadow
    case 17:
        return p.color(QPalette::Disabled, QPalette::Text); // clGrayText
    case 18:
        return p.color(QPalette::ButtonText); // clBtnText
    case 19:
        return p.color(QPalette::Inactive, QPalette::WindowText); // clInactiveCaptionText
    case 20:
        return p.color(QPalette::Light); // clBtnHighlight
    case 21:
        return p.color(QPalette::Shadow); // cl3DDkShadow
    case 22:
        return p.color(QPalette::Midlight); // cl3DLight
    case 23:
        return p.color(QPalette::ToolTipText); // clInfoText
    case 24:
        return p.color(QPalette::ToolTipBase); // clInfoBk
    case 26:
        return p.color(QPalette::Link); // clHotLight
    case 27:
        return p.color(QPalette::Active, QPalette::Highlight); // clGradientActiveCaption
    case 28:
        return p.color(QPalette::Inactive, QPalette::Window); // clGradientInactiveCaption
    case 29:
        return p.color(QPalette::Highlight); // clMenuHighlight
    case 30:
        return p.color(QPalette::Window); // clMenuBar
    default:
        return p.color(QPalette::Base);
    }
}

} // namespace

QColor PaintColor(TColor color, const QPalette &palette) {
    // These two are tested before the other cases, so they never reach the system-colour or
    // red-green-blue decoding and always give an invalid QColor.
    if (color == clNone || color == clDefault)
        return QColor();
    const quint32 v = quint32(color);
    // For example, 0xFF000005 takes index 5 and is painted as the palette's Base colour.
    if ((v & 0xFF000000u) == 0xFF000000u)
        return systemColor(int(v & 0xFFu), palette);
    // For example, 0x00336699 gives red 0x99, green 0x66, blue 0x33.
    return QColor(int(v & 0xFFu), int((v >> 8) & 0xFFu), int((v >> 16) & 0xFFu));
}

TColor StoredColor(const QColor &color) {
    // The alpha channel is dropped, and the high byte stays zero, so the result always decodes as
    // red-green-blue in PaintColor.
    return TColor(quint32(color.red()) | (quint32(color.green()) << 8) |
                  (quint32(color.blue()) << 16));
}

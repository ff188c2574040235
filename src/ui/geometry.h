// Twips to pixels for widget placement, and the fonts that stand in for the program's fonts.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include "monitor/controls.h"

namespace visor {

inline QRect PixelRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}
inline QRect PixelRect(const Rect& r) { return PixelRect(r.left, r.top, r.width, r.height); }

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// A sans font for "MS Sans Serif" captions; pixel-sized so captions fit at the fixed geometry.
inline QFont SansFont(int pixelSize = 11) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    return f;
}

}  // namespace visor

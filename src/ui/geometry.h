// Twips to pixels for widget placement, the fonts that stand in for the program's fonts, and the
// classic grey look of the windows.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

#include "forms/controls.h"
#include "ui/program_fonts.h"

namespace visor {

inline QRect PixelRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}
inline QRect PixelRect(const Rect& r) { return PixelRect(r.left, r.top, r.width, r.height); }

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// How the carried faces are hinted, whatever the machine's font configuration says: full hinting
// rounds each glyph's advance up to whole pixels and widens a caption by a pixel or two, so a
// machine set up for it would cut captions that fit elsewhere. Vertical hinting keeps the
// advances the face was designed with (as Debian's usual "slight" setting does).
constexpr QFont::HintingPreference CARRIED_HINTING = QFont::PreferVerticalHinting;

// The carried sans face for "MS Sans Serif" and "Arial" captions, by its one name: a list of
// names could find a wider system face first. Pixel-sized so captions fit the fixed geometry.
inline QFont SansFont(int pixelSize = 11) {
    QFont f(QString::fromLatin1(SANS_FAMILY));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setHintingPreference(CARRIED_HINTING);
    return f;
}

// The carried monospace face for "Courier New".
inline QFont MonoFont(int pixelSize) {
    QFont f(QString::fromLatin1(MONO_FAMILY));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(pixelSize);
    f.setHintingPreference(CARRIED_HINTING);
    return f;
}

// A colour of the core's palette (0xRRGGBB).
inline QColor RgbColour(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
// The windows' classic light grey, the background colour of the core's palette.
inline QColor BackgroundGrey() { return RgbColour(PaletteRgb(COLOUR_BACKGROUND)); }

// How a window is coloured.
enum class WindowColours {
    System,             // the desktop's own colours
    GreyBackground,     // the classic grey behind the widgets, the controls in the desktop's colours
    Classic,            // the classic grey behind the window and its buttons, readable disabled captions
    ClassicWhiteBoxes,  // Classic, and disabled boxes keep their white ground
};

// The classic look: the grey behind the window and its buttons; disabled controls keep dark grey
// captions, so a disabled frame or panel stays readable.
inline void ApplyWindowColours(QWidget* w, WindowColours colours) {
    if (colours == WindowColours::System) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, BackgroundGrey());
    if (colours != WindowColours::GreyBackground) {
        pal.setColor(QPalette::Button, BackgroundGrey());
        pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x50, 0x50, 0x50));
    }
    if (colours == WindowColours::ClassicWhiteBoxes)
        pal.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

}  // namespace visor

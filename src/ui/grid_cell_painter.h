// How the memory panels' grids paint a cell: numbers set from the face's glyphs, and every laid-out
// text kept from one paint to the next. It exists for speed: a panel's grid repaints a few cells on
// every exchange.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPen>
#include <QRawFont>
#include <QStaticText>
#include <QString>
#include <QStyleOptionViewItem>
#include <array>

namespace visor {

// A grid's cell, with a one-pixel text margin (the narrow columns, "bit" is 17 pixels wide, have
// no room for the style's usual padding), painted as the style paints an item view's item but
// cheaper: the style's full item painting and a fresh text layout for each cell came to most of
// the program's time. A plain cell gets no style call (the grid has filled its background); a
// number is set glyph by glyph from the face's own advances (the face has no kerning or ligatures
// among digits), and numbers and other texts alike keep their laid-out form from one paint to
// the next.
class CellPainter {
public:
    // `option` is the grid's, as an item view gives it to its items: the cell's rectangle, its
    // state, alignment, palette, font and widget. A background other than Qt::NoBrush, a current
    // cell with the focus, and a selected one are drawn by the style.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
               const QBrush& background) const;

private:
    // A number set from the face's glyphs, and its width; no glyphs: the text is not a number.
    struct Number {
        QGlyphRun glyphs;
        qreal width = 0;
    };

    void useFont(const QFont& font) const;
    // The glyphs of `text` when it is made of digits, hexadecimal capitals, spaces, signs and the
    // "h" of hexadecimal only; nullptr otherwise.
    const Number* asNumber(const QString& text) const;
    Number setAsNumber(const QString& text) const;
    const QStaticText& layout(const QString& text) const;

    mutable QFont font_;
    mutable QHash<QString, QStaticText> layouts_;
    mutable QRawFont face_;
    mutable std::array<quint32, 128> glyphs_{};
    mutable std::array<qreal, 128> advances_{};
    mutable std::array<bool, 128> known_{};
    mutable qreal ascent_ = 0;
    mutable qreal lineHeight_ = 0;
    mutable QHash<QString, Number> numbers_;
    mutable QPen pen_;
};

}  // namespace visor

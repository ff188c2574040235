// How the memory panels' grids paint a cell: numbers set from the face's glyphs, and every other
// laid-out text kept from one paint to the next. It exists for speed: a panel's grid repaints a
// few cells on every exchange, so what all cells of a paint share is set up once, in begin().
#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPen>
#include <QPointF>
#include <QRawFont>
#include <QStaticText>
#include <QString>
#include <QStyleOptionViewItem>
#include <array>

#include "ui/blended_glyphs.h"

namespace visor {

// A grid's cell, with a one-pixel text margin (the narrow columns, "bit" is 17 pixels wide, have
// no room for the style's usual padding), painted as the style paints an item view's item but
// cheaper: the style's full item painting and a fresh text layout for each cell came to most of
// the program's time. A plain cell gets no style call (the grid has filled its background); a
// number is set glyph by glyph from the face's own advances (the face has no kerning or ligatures
// among digits), other texts keep their laid-out form from one paint to the next.
class CellPainter {
public:
    // Begins a paint of some of the grid's cells. `option` is the grid's, as an item view gives
    // it to its items: state, palette, font and widget; each cell's rectangle, state and
    // alignment come with paint(). `region` is the paint's, `background` the colour the plain
    // cells were filled with. end() gives the painter back as it came.
    void begin(QPainter* painter, const QStyleOptionViewItem& option, const QRegion& region,
               const QColor& background);
    // A background other than Qt::NoBrush, a current cell with the focus, and a selected one are
    // drawn by the style. The cell's right and bottom line, in its last pixel column and row, are
    // drawn only with `lines`, when the paint's region reaches them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
               const QBrush& background, bool lines);
    void end(QPainter* painter);

private:
    static constexpr int MAX_NUMBER = 32;  // characters; a longer text is laid out

    void useFont(const QFont& font);
    // Sets run_ and numberWidth_ to the glyphs of `text`; false when it is not a number.
    bool setAsNumber(const QString& text);
    const QStaticText& layout(const QString& text);

    QFont font_;
    QHash<QString, QStaticText> layouts_;
    QRawFont face_;
    std::array<quint32, 128> glyphs_{};
    std::array<qreal, 128> advances_{};
    std::array<bool, 128> known_{};
    qreal ascent_ = 0;
    qreal lineHeight_ = 0;
    // The number being drawn: its glyphs, their places and its width, written in place for each
    // cell (the run holds the arrays without a copy).
    std::array<quint32, MAX_NUMBER> indexes_{};
    std::array<QPointF, MAX_NUMBER> positions_{};
    QGlyphRun run_;
    int numberLength_ = 0;
    qreal numberWidth_ = 0;
    // The plain cells' numbers, copied from their glyphs' pictures where this paint allows it.
    BlendedGlyphs blended_;
    bool copying_ = false;
    // What begin() set up: the painter's pen to give back, the style's line colour, the pen the
    // texts are drawn with.
    QPen before_;
    QColor line_;
    QPen pen_;
};

}  // namespace visor

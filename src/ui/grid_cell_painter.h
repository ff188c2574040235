// How the memory panels' grids paint: the cell painter, which sets numbers from the face's
// glyphs and keeps every laid-out text from one paint to the next, and the grid's style, which
// skips the row backgrounds the plain cells never have. Both exist for speed: a panel's grid
// repaints a dozen cells or more on every exchange.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPen>
#include <QProxyStyle>
#include <QRawFont>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>
#include <array>

namespace visor {

// An item's alignment as the grid keeps it (a Qt::Alignment), read without QVariant's general
// conversion to int: a search of the registered conversions for every cell painted or set.
inline Qt::Alignment ItemAlignment(const QVariant& alignment) {
    if (alignment.metaType() == QMetaType::fromType<Qt::Alignment>())
        return *static_cast<const Qt::Alignment*>(alignment.constData());
    return Qt::Alignment(alignment.toInt());
}

// The grid's cells, with a one-pixel text margin (the narrow columns, "bit" is 17 pixels wide,
// have no room for the style's usual padding), painted as the style would but cheaper: a refresh
// repaints a dozen cells or more per exchange, and the style's full item painting and a fresh text
// layout for each came to most of the program's time. A plain cell gets no style call (the view
// has painted its background); a number is set glyph by glyph from the face's own advances (the
// face has no kerning or ligatures among digits), and numbers and other texts alike keep their
// laid-out form from one paint to the next.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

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

// The style works out its palette's shades on every call, also for the background of a cell's
// row, which the grid's plain cells (neither selected nor alternate) never have: the view asks for
// it once per cell it repaints, and the grid answers that case itself.
class GridStyle : public QProxyStyle {
public:
    GridStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

}  // namespace visor

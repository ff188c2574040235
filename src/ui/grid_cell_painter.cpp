#include "ui/grid_cell_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace visor {

namespace {

bool IsNumberCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || c == u' ' || c == u'-' || c == u'h';
}

// What is kept of `text` from one paint to the next, made by `make` the first time. The texts
// of a panel are numbers and names: a few thousand at most; past that, start over.
template <class T, class Make>
const T& Kept(QHash<QString, T>& kept, const QString& text, const Make& make) {
    if (kept.size() > 4096) kept.clear();
    auto found = kept.find(text);
    if (found == kept.end()) found = kept.insert(text, make());
    return *found;
}

}  // namespace

void CellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
                        const QBrush& background) const {
    const bool right = (option.displayAlignment & Qt::AlignRight) != 0;
    // The grid draws no lines of its own: each cell draws its right and bottom line, in its last
    // pixel column and row, where an item view would have drawn them.
    const QRect cell = option.rect;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    const bool plain =
        !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) &&
        background.style() == Qt::NoBrush;
    if (style) {
        if (!plain) {
            // As an item view's item: its text shown (the painter below sets it), its background.
            QStyleOptionViewItem opt = option;
            opt.rect = cell.adjusted(0, 0, -1, -1);
            opt.backgroundBrush = background;
            if (!text.isEmpty()) opt.features |= QStyleOptionViewItem::HasDisplay;
            opt.styleObject = nullptr;
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        }
        const QColor line = QColor::fromRgba(
            static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
        painter->fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), line);
        painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width() - 1, 1), line);
    }
    if (text.isEmpty()) return;
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role =
        (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    const QRect area = cell.adjusted(1, 0, -2, -1);
    useFont(option.font);

    // The painter goes back as it came: its pen, and its clip where a text had to be cut.
    const QPen before = painter->pen();
    const QColor colour = option.palette.color(group, role);
    if (pen_.color() != colour) pen_.setColor(colour);
    painter->setPen(pen_);
    if (const Number* number = asNumber(text)) {
        const qreal x = right ? area.right() + 1 - number->width : area.left();
        const qreal baseline = area.top() + (area.height() - lineHeight_) / 2 + ascent_;
        const bool cut = number->width > area.width();
        if (cut) {
            painter->save();
            painter->setClipRect(area, Qt::IntersectClip);
        }
        painter->drawGlyphRun(QPointF(x, baseline), number->glyphs);
        if (cut) painter->restore();
    } else {
        const QStaticText& laidOut = layout(text);
        const QSizeF size = laidOut.size();
        const qreal x = right ? area.right() + 1 - size.width() : area.left();
        const qreal y = area.top() + (area.height() - size.height()) / 2;
        painter->save();
        if (size.width() > area.width()) painter->setClipRect(area, Qt::IntersectClip);
        painter->setFont(option.font);
        painter->drawStaticText(QPointF(x, y), laidOut);
        painter->restore();
    }
    painter->setPen(before);
}

void CellPainter::useFont(const QFont& font) const {
    if (font == font_ && face_.isValid()) return;
    font_ = font;
    layouts_.clear();
    numbers_.clear();
    face_ = QRawFont::fromFont(font);
    glyphs_.fill(0);
    known_.fill(false);
    const QFontMetricsF metrics(font);
    ascent_ = metrics.ascent();
    lineHeight_ = metrics.height();
}

const CellPainter::Number* CellPainter::asNumber(const QString& text) const {
    const Number& number = Kept(numbers_, text, [&] { return setAsNumber(text); });
    return number.glyphs.isEmpty() ? nullptr : &number;
}

CellPainter::Number CellPainter::setAsNumber(const QString& text) const {
    if (!face_.isValid() || text.size() > 32) return {};
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!IsNumberCharacter(u)) return {};
        if (!known_[u]) {
            const QList<quint32> one = face_.glyphIndexesForString(QString(c));
            if (one.size() != 1 || one[0] == 0) return {};
            glyphs_[u] = one[0];
            advances_[u] = face_.advancesForGlyphIndexes(one).value(0).x();
            known_[u] = true;
        }
        indexes.push_back(glyphs_[u]);
        positions.push_back(QPointF(x, 0));
        x += advances_[u];
    }
    Number number;
    number.glyphs.setRawFont(face_);
    number.glyphs.setGlyphIndexes(indexes);
    number.glyphs.setPositions(positions);
    number.width = x;
    return number;
}

const QStaticText& CellPainter::layout(const QString& text) const {
    return Kept(layouts_, text, [&] {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font_);
        return laidOut;
    });
}

}  // namespace visor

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

}  // namespace

void CellPainter::begin(QPainter* painter, const QStyleOptionViewItem& option, const QRegion& region,
                        const QColor& background) {
    before_ = painter->pen();
    copying_ = blended_.begin(painter, region, background);
    const QWidget* widget = option.widget;
    // The grid's line colour comes from the palette alone, the same for every cell of a paint.
    if (QStyle* style = widget ? widget->style() : nullptr)
        line_ = QColor::fromRgba(
            static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
    else
        line_ = QColor();
    useFont(option.font);
}

void CellPainter::end(QPainter* painter) { painter->setPen(before_); }

void CellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
                        const QBrush& background, bool lines) {
    const bool right = (option.displayAlignment & Qt::AlignRight) != 0;
    const QRect cell = option.rect;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    const bool plain =
        !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) &&
        background.style() == Qt::NoBrush;
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role =
        (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    const QColor colour = option.palette.color(group, role);
    if (copying_) blended_.beginCell(cell, face_, colour.rgba());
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
        // The grid draws no lines of its own: each cell draws its right and bottom line, where an
        // item view would have drawn them.
        if (lines) {
            blended_.fill(painter, QRect(cell.right(), cell.top(), 1, cell.height()), line_);
            blended_.fill(painter, QRect(cell.left(), cell.bottom(), cell.width() - 1, 1), line_);
        }
    }
    if (text.isEmpty()) return;
    const QRect area = cell.adjusted(1, 0, -2, -1);

    // The pen is set only when a cell's colour differs from the last one's; end() restores the
    // painter's own, and a clip set for a text that had to be cut goes back at once.
    if (pen_.color() != colour || painter->pen() != pen_) {
        pen_.setColor(colour);
        painter->setPen(pen_);
    }
    if (setAsNumber(text)) {
        const qreal x = right ? area.right() + 1 - numberWidth_ : area.left();
        const qreal baseline = area.top() + (area.height() - lineHeight_) / 2 + ascent_;
        const bool cut = numberWidth_ > area.width();
        if (cut) {
            painter->save();
            painter->setClipRect(area, Qt::IntersectClip);
        }
        if (plain && copying_ && !cut) {
            const QPointF at(x, baseline);
            for (int i = 0; i < numberLength_; ++i)
                blended_.draw(painter, indexes_[static_cast<std::size_t>(i)],
                              at + positions_[static_cast<std::size_t>(i)]);
        } else {
            painter->drawGlyphRun(QPointF(x, baseline), run_);
        }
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
}

void CellPainter::useFont(const QFont& font) {
    if (font == font_ && face_.isValid()) return;
    font_ = font;
    layouts_.clear();
    face_ = QRawFont::fromFont(font);
    run_.setRawFont(face_);
    glyphs_.fill(0);
    known_.fill(false);
    const QFontMetricsF metrics(font);
    ascent_ = metrics.ascent();
    lineHeight_ = metrics.height();
}

bool CellPainter::setAsNumber(const QString& text) {
    if (!face_.isValid() || text.size() > MAX_NUMBER) return false;
    qreal x = 0;
    int n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!IsNumberCharacter(u)) return false;
        if (!known_[u]) {
            const QList<quint32> one = face_.glyphIndexesForString(QString(c));
            if (one.size() != 1 || one[0] == 0) return false;
            glyphs_[u] = one[0];
            advances_[u] = face_.advancesForGlyphIndexes(one).value(0).x();
            known_[u] = true;
        }
        indexes_[static_cast<std::size_t>(n)] = glyphs_[u];
        positions_[static_cast<std::size_t>(n)] = QPointF(x, 0);
        ++n;
        x += advances_[u];
    }
    run_.setRawData(indexes_.data(), positions_.data(), n);
    numberLength_ = n;
    numberWidth_ = x;
    return true;
}

const QStaticText& CellPainter::layout(const QString& text) {
    // The texts of a panel that are not numbers are names and titles: a few thousand at most;
    // past that, start over.
    if (layouts_.size() > 4096) layouts_.clear();
    auto found = layouts_.find(text);
    if (found == layouts_.end()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font_);
        found = layouts_.insert(text, laidOut);
    }
    return *found;
}

}  // namespace visor

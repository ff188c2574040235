/*
 * Glyphs and line fills go into a 32-bit image as direct row writes, with the paint engine doing
 * the work wherever a copy is not known to match. A paint starts with begin, which takes the
 * image's bytes and clip or leaves bits_ null; beginCell then sets the pen, face and room that
 * draw and fill rely on. A picture that make can build starts Unchecked, is compared with the
 * engine's own output, and stays Copied or Drawn until the cache is cleared.
 */
#include "ui/blended_glyphs.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <cstring>

namespace visor {

namespace {

// The room kept around a glyph's outline when it is first blended: the coverage must end inside
// it, or the glyph is left to the engine.
constexpr int MARGIN = 4;
// Checks of a new picture that could not be made, its room not being clear, before its glyph is
// left to the engine for good.
constexpr int MAX_MISSES = 16;
// Pictures kept; past that, start over.
constexpr qsizetype MAX_PICTURES = 4096;
// The widest and tallest glyph kept, in pixels.
constexpr int MAX_SIZE = 256;

bool IsWhole(qreal v) { return v == std::floor(v); }

}  // namespace

// bits_ is cleared before any check, so each early return leaves it null and the later draw and
// fill calls go through the painter. A caller can carry on after false.
bool BlendedGlyphs::begin(QPainter* painter, const QRegion& region, const QColor& background) {
    bits_ = nullptr;
    copies_ = 0;
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
    if (image->devicePixelRatio() != 1.0 || background.alpha() != 255) return false;
    // A scale or rotation would change the glyph's pixels, which make blends without one. With a
    // whole offset, a position has the same fraction in the painter's coordinates and in the
    // image, and dx_ and dy_ hold the offset exactly.
    const QTransform& transform = painter->deviceTransform();
    if (transform.type() > QTransform::TxTranslate || !IsWhole(transform.dx()) || !IsWhole(transform.dy()))
        return false;
    // The direct writes honour only clip_, built from the region, so a clip set on the painter
    // itself would be overrun. Another mode or opacity would give pixels that make, with its plain
    // painter, does not produce.
    if (painter->hasClipping() || painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter->opacity() != 1.0)
        return false;

    // Pictures hold pixels already blended over the old background in the old format, and
    // fillPixel_ was read in that format, so both are dropped. The first accepted paint comes here
    // too, as format_ starts invalid.
    if (format != format_ || background != background_) {
        pictures_.clear();
        fillColour_ = QColor();
        format_ = format;
        background_ = background;
        QImage one(1, 1, format);
        one.fill(background);
        backgroundPixel_ = reinterpret_cast<const QRgb*>(one.constBits())[0];
        backgroundRow_.assign(MAX_SIZE, backgroundPixel_);
    }
    // The engine paints into the same bytes: they are written here as it writes them, never
    // through a copy of the image.
    bits_ = const_cast<uchar*>(image->constBits());
    stride_ = image->bytesPerLine();
    bounds_ = image->rect();
    dx_ = static_cast<int>(transform.dx());
    dy_ = static_cast<int>(transform.dy());
    clip_.clear();
    for (const QRect& rect : region) {
        const QRect inside = rect.translated(dx_, dy_) & bounds_;
        if (!inside.isEmpty()) clip_.push_back(inside);
    }
    return true;
}

// Pictures depend on pen and face but their key does not hold either, so a change of one empties
// the cache; cells alternating between two pens would rebuild it at each change. The size limit is
// tested here, between cells, not at each insertion.
void BlendedGlyphs::beginCell(const QRect& inside, const QRawFont& face, QRgb pen) {
    if (pen != pen_ || face != face_ || pictures_.size() > MAX_PICTURES) {
        pictures_.clear();
        pen_ = pen;
        face_ = face;
        run_.setRawFont(face);
    }
    within_ = QRect();
    // The run's face is set before this return because engineDraws needs it even when nothing can
    // be copied.
    if (!bits_) return;
    const QRect room = inside.translated(dx_, dy_);
    if (bounds_.contains(room) && inRegion(room)) within_ = room;
}

void BlendedGlyphs::draw(QPainter* painter, quint32 index, const QPointF& position) {
    if (!bits_) return engineDraws(painter, index, position);
    // The glyph's place in the image, as the painter maps it before it hands it to the engine.
    const qreal x = position.x() + dx_, y = position.y() + dy_;
    if (x < 0 || y < 0) return engineDraws(painter, index, position);
    const qreal wholeX = std::floor(x), wholeY = std::floor(y);
    // The key keeps only the fraction of the place: at x = 10.25 with dx_ = 3 the image place is
    // 13.25, so the picture for 0.25 is used, moved by 13 pixels.
    const Key key{index, x - wholeX, y - wholeY};
    auto found = pictures_.find(key);
    if (found == pictures_.end()) found = pictures_.insert(key, make(face_, index, key.x, key.y));
    Picture& picture = *found;
    if (picture.state == State::Drawn) return engineDraws(painter, index, position);

    const QRect box = picture.box.translated(static_cast<int>(wholeX), static_cast<int>(wholeY));
    if (picture.state == State::Copied) {
        if (box.isEmpty()) return;  // a space
        // A box inside the cell's room is already known to be in the image and the clip; only one
        // that reaches past it pays for the walk over the clip's rectangles.
        if (!within_.contains(box) && !(bounds_.contains(box) && inRegion(box)))
            return engineDraws(painter, index, position);
        if (!clear(box)) return engineDraws(painter, index, position);
        const int width = box.width();
        const QRgb* from = picture.pixels.data();
        for (int row = box.top(); row <= box.bottom(); ++row, from += width)
            std::memcpy(reinterpret_cast<QRgb*>(bits_ + row * stride_) + box.left(), from,
                        static_cast<std::size_t>(width) * sizeof(QRgb));
        ++copies_;
        return;
    }

    // Unchecked: the engine draws it over a clear box, and what it drew is compared with the
    // picture, and a little beyond the glyph's coverage with what was there.
    if (!bounds_.contains(box) || !inRegion(box) || !clear(box)) {
        // Sixteen failed attempts leave the picture Unchecked; the seventeenth settles it as
        // Drawn, so the tests above are not repeated at each paint.
        if (++picture.misses > MAX_MISSES) picture.state = State::Drawn;
        return engineDraws(painter, index, position);
    }
    const QRect room = (box.isEmpty() ? QRect(static_cast<int>(wholeX), static_cast<int>(wholeY), 1, 1) : box)
                           .adjusted(-2, -2, 2, 2) &
                       bounds_;
    // Saved before the engine draws, since it paints over these same bytes and the old values
    // could not be read afterwards.
    std::vector<QRgb> before;
    before.reserve(static_cast<std::size_t>(room.width() * room.height()));
    for (int row = room.top(); row <= room.bottom(); ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(bits_ + row * stride_);
        before.insert(before.end(), line + room.left(), line + room.right() + 1);
    }
    engineDraws(painter, index, position);
    bool same = true;
    const QRgb* was = before.data();
    for (int row = room.top(); row <= room.bottom(); ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(bits_ + row * stride_);
        for (int col = room.left(); col <= room.right(); ++col, ++was) {
            // Pixels are packed by the box's width: for a box at column 10, row 5, 6 wide, the
            // pixel at column 12, row 6 is number (6 - 5) * 6 + 12 - 10 = 8.
            const QRgb expected = box.contains(col, row)
                                      ? picture.pixels[static_cast<std::size_t>(
                                            (row - box.top()) * box.width() + col - box.left())]
                                      : *was;
            if (line[col] != expected) same = false;
        }
    }
    picture.state = same ? State::Copied : State::Drawn;
}

// The state is Drawn until the end, so each early return hands the glyph to the engine for as long
// as the picture is kept.
BlendedGlyphs::Picture BlendedGlyphs::make(const QRawFont& face, quint32 index, qreal x, qreal y) const {
    Picture picture;
    picture.state = State::Drawn;
    const QRectF outline = face.boundingRect(index);
    // An outline from -0.3 to 6.2 gives left = -1 - 4 = -5 and a width of 7 + 4 + 5 + 1 = 17,
    // columns -5 to 11 around the glyph's whole pixel.
    const int left = static_cast<int>(std::floor(outline.left())) - MARGIN;
    const int top = static_cast<int>(std::floor(outline.top())) - MARGIN;
    const QSize size(static_cast<int>(std::ceil(outline.right())) + MARGIN - left + 1,
                     static_cast<int>(std::ceil(outline.bottom())) + MARGIN - top + 1);
    if (size.width() > MAX_SIZE || size.height() > MAX_SIZE) return picture;
    const quint32 glyph = index;
    const QPointF origin(0, 0);
    QGlyphRun run;
    run.setRawFont(face);
    run.setRawData(&glyph, &origin, 1);
    // The glyph at the same place within its pixel, its whole pixel at (-left, -top).
    const QPointF at(-left + x, -top + y);
    const auto blended = [&](const QColor& under, const QColor& colour) {
        QImage image(size, format_);
        image.fill(under);
        QPainter painter(&image);
        painter.setPen(colour);
        painter.drawGlyphRun(at, run);
        painter.end();
        return image;
    };
    // White over black shows every pixel the glyph covers at all.
    const QImage coverage = blended(Qt::black, Qt::white);
    const QRgb black = coverage.pixel(0, 0);
    QRect box;
    for (int row = 0; row < size.height(); ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(coverage.constScanLine(row));
        for (int col = 0; col < size.width(); ++col)
            if (line[col] != black) box |= QRect(col, row, 1, 1);
    }
    // Coverage touching the image's edge may have been cut off there. In a width of 17, only
    // columns 1 to 15 are accepted.
    if (!box.isEmpty() && !QRect(QPoint(1, 1), size - QSize(2, 2)).contains(box)) return picture;
    if (!box.isEmpty()) {
        // A second blending, in the real colours, supplies the pixels; the box comes from the
        // first because a pen close to the background could leave covered pixels looking
        // untouched.
        const QImage shown = blended(background_, QColor::fromRgba(pen_));
        picture.pixels.reserve(static_cast<std::size_t>(box.width() * box.height()));
        for (int row = box.top(); row <= box.bottom(); ++row) {
            const QRgb* line = reinterpret_cast<const QRgb*>(shown.constScanLine(row));
            picture.pixels.insert(picture.pixels.end(), line + box.left(), line + box.right() + 1);
        }
    }
    // From the scratch image back to the glyph's whole pixel as origin: with left = -5, scratch
    // column 5 becomes 0, so draw only has to add the whole place.
    picture.box = box.translated(left, top);
    picture.state = State::Unchecked;
    return picture;
}

// Reads the image without a bounds check, so callers must first know that the box lies inside
// bounds_. The width test keeps memcmp within backgroundRow_.
bool BlendedGlyphs::clear(const QRect& box) const {
    const std::size_t bytes = static_cast<std::size_t>(box.width()) * sizeof(QRgb);
    if (box.width() > int(backgroundRow_.size())) return false;
    for (int row = box.top(); row <= box.bottom(); ++row)
        if (std::memcmp(reinterpret_cast<const QRgb*>(bits_ + row * stride_) + box.left(),
                        backgroundRow_.data(), bytes))
            return false;
    return true;
}

bool BlendedGlyphs::inRegion(const QRect& box) const {
    for (const QRect& rect : clip_)
        if (rect.contains(box)) return true;
    // The clip's rectangles do not overlap: the box is inside when they cover all of it.
    qint64 covered = 0;
    // A box 10 by 4 split between two rectangles as 6 by 4 and 4 by 4 adds up to 24 + 16 = 40, its
    // whole area, and counts as inside.
    for (const QRect& rect : clip_) {
        const QRect both = rect & box;
        if (!both.isEmpty()) covered += qint64(both.width()) * both.height();
    }
    return covered == qint64(box.width()) * box.height();
}

// One colour is remembered at a time, so alternating colours go to the engine at each change.
void BlendedGlyphs::fill(QPainter* painter, const QRect& rect, const QColor& colour) {
    if (!bits_ || colour.alpha() != 255) return painter->fillRect(rect, colour);
    const QRect inImage = rect.translated(dx_, dy_) & bounds_;
    if (colour != fillColour_) {
        painter->fillRect(rect, colour);
        // The pixel is read back from a spot inside the clip, where the engine really wrote. If
        // the rectangle misses the clip entirely, fillColour_ stays as it was and the next call
        // asks the engine again.
        for (const QRect& clip : clip_) {
            const QRect both = clip & inImage;
            if (both.isEmpty()) continue;
            fillPixel_ = reinterpret_cast<const QRgb*>(bits_ + both.top() * stride_)[both.left()];
            fillColour_ = colour;
            break;
        }
        return;
    }
    const auto fillIn = [&](const QRect& part) {
        for (int row = part.top(); row <= part.bottom(); ++row)
            std::fill_n(reinterpret_cast<QRgb*>(bits_ + row * stride_) + part.left(), part.width(),
                        fillPixel_);
    };
    if (within_.contains(inImage)) return fillIn(inImage);
    // Where a clip rectangle and the fill do not meet, the intersection is null, its bottom above
    // its top, and the row loop writes nothing.
    for (const QRect& clip : clip_) fillIn(clip & inImage);
}

// setRawData keeps pointers instead of copying, so the index and origin are members that outlive
// the call. The face comes from beginCell, which must have run first.
void BlendedGlyphs::engineDraws(QPainter* painter, quint32 index, const QPointF& position) {
    one_ = index;
    origin_ = QPointF(0, 0);
    run_.setRawData(&one_, &origin_, 1);
    painter->drawGlyphRun(position, run_);
}

}  // namespace visor

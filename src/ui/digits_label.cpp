#include "ui/digits_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/pixel_copy.h"

namespace visor {

DigitsLabel::DigitsLabel(QWidget* parent) : QLabel(parent) {}

// What the label stands on: its own background when it fills it, its parent's otherwise.
QBrush DigitsLabel::background() const {
    const QWidget* under = autoFillBackground() || !parentWidget() ? this : parentWidget();
    return under->palette().brush(under->backgroundRole());
}

void DigitsLabel::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::EnabledChange:
        case QEvent::StyleChange:
        case QEvent::ParentChange:
            picture_ = QImage();
            break;
        default:
            break;
    }
    QLabel::changeEvent(event);
}

void DigitsLabel::resizeEvent(QResizeEvent* event) {
    picture_ = QImage();
    QLabel::resizeEvent(event);
}

namespace {

// The pixel format of the picture the painter draws into, when it draws into one.
std::optional<QImage::Format> TargetFormat(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return std::nullopt;
    return static_cast<const QImage*>(device)->format();
}

}  // namespace

void DigitsLabel::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    // Kept in the window's own pixel format, an opaque picture is copied as it is.
    const std::optional<QImage::Format> target = TargetFormat(painter);
    const QImage::Format format =
        target == QImage::Format_RGB32 ? *target : QImage::Format_ARGB32_Premultiplied;
    if (picture_.isNull() || picture_.devicePixelRatio() != ratio ||
        (testAttribute(Qt::WA_OpaquePaintEvent) && picture_.format() != format) || !redrawChanged())
        compose(format);
    // Over an opaque background every pixel of the picture is opaque.
    if (testAttribute(Qt::WA_OpaquePaintEvent) &&
        CopyOpaquePicture(painter, picture_, event->region(), Opacity::EveryPixel))
        return;
    if (testAttribute(Qt::WA_OpaquePaintEvent)) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(event->rect(), picture_,
                      QRectF(QRectF(event->rect()).topLeft() * ratio, QSizeF(event->rect().size()) * ratio));
}

void DigitsLabel::setDigits(const QString& digits) {
    if (digits == digits_) return;
    // Before the first picture the widths are not known; the first paint draws it all anyway.
    const std::optional<QRect> changed = picture_.isNull() ? std::nullopt : changedArea(digits_, digits);
    digits_ = digits;
    update(changed ? *changed : contentsRect());
}

std::optional<QRect> DigitsLabel::changedArea(const QString& before, const QString& now) {
    const qreal ratio = devicePixelRatioF();
    const QRect area = contentsRect();
    QRect changed;
    int right = area.right() + 1;
    for (qsizetype i = now.size() - 1, j = before.size() - 1; i >= 0 || j >= 0; --i, --j) {
        const QChar c = i >= 0 ? now[i] : QChar();
        const QChar was = j >= 0 ? before[j] : QChar();
        const int width = static_cast<int>(glyph(i >= 0 ? c : was).width() / ratio);
        if (i >= 0 && j >= 0 && glyph(was).width() != glyph(c).width()) return std::nullopt;
        if (i < 0 || j < 0 || c != was)
            changed |= differingPixels(j >= 0 ? was : QChar(), i >= 0 ? c : QChar())
                           .translated(right - width, area.top());
        right -= width;
    }
    return changed & area;
}

QRect DigitsLabel::differingPixels(QChar was, QChar now) {
    static Differences known;
    const auto key = std::make_tuple(static_cast<const Glyphs*>(glyphs_), was.unicode(), now.unicode());
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    const QImage* before = was.isNull() ? nullptr : &glyph(was);
    const QImage* after = now.isNull() ? nullptr : &glyph(now);
    const qreal ratio = devicePixelRatioF();
    QRect differing;
    if (before && after && before->size() != after->size()) {
        differing = QRect(QPoint(0, 0), before->size().expandedTo(after->size()));
    } else {
        // Both are premultiplied pictures over transparency: a missing one is all zeros.
        const QImage* any = before ? before : after;
        const int width = any->width(), height = any->height();
        const std::vector<quint32> none(static_cast<std::size_t>(width), 0u);
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = 0; y < height; ++y) {
            const auto* a = before ? reinterpret_cast<const quint32*>(before->constScanLine(y)) : none.data();
            const auto* b = after ? reinterpret_cast<const quint32*>(after->constScanLine(y)) : none.data();
            if (std::memcmp(a, b, none.size() * sizeof(quint32)) == 0) continue;
            for (int x = 0; x < width; ++x) {
                if (a[x] == b[x]) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right >= 0) differing = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    // In the label's pixels, rounded outwards.
    const QRect shown =
        QRectF(QPointF(differing.topLeft()) / ratio, QSizeF(differing.size()) / ratio).toAlignedRect();
    known.emplace(key, differing.isEmpty() ? QRect() : shown);
    return differing.isEmpty() ? QRect() : shown;
}

// Brings the picture to the new value by redrawing the pixels that differ; false when the
// characters do not keep their places.
bool DigitsLabel::redrawChanged() {
    if (digits_ == pictureText_) return true;
    const std::optional<QRect> changed = changedArea(pictureText_, digits_);
    if (!changed) return false;
    if (changed->isEmpty() || copyCharacters(*changed)) {
        pictureText_ = digits_;
        return true;
    }
    QPainter painter(&picture_);
    painter.setClipRect(*changed);
    painter.fillRect(*changed, background());
    pictureText_ = digits_;
    drawCharacters(painter, *changed);
    return true;
}

// Over one colour, at one pixel a pixel, the boxes of the characters and the background left of
// them are copied into `within` row by row: a painter's set-up would cost several times the few
// hundred pixels a changed digit has. False where that does not hold.
bool DigitsLabel::copyCharacters(const QRect& within) {
    if (!boxes_ || picture_.devicePixelRatio() != 1 || picture_.depth() != 32) return false;
    const QRect area = contentsRect();
    const QRect target = within & area & picture_.rect();
    // Opaque, so the same pixel in both 32-bit formats the picture may have.
    const quint32 under = boxColour_.rgba();
    uchar* const pixels = picture_.bits();
    const qsizetype stride = picture_.bytesPerLine();
    int right = area.right() + 1;
    for (qsizetype i = digits_.size() - 1; i >= -1 && right > target.left(); --i) {
        const QImage* character = i >= 0 ? &box(digits_[i]) : nullptr;
        const int left = character ? right - character->width() : area.left();
        const int from = std::max(left, target.left()), to = std::min(right, target.right() + 1);
        const int boxRows = character ? character->height() : 0;
        const uchar* const boxPixels = character ? character->constBits() : nullptr;
        const qsizetype boxStride = character ? character->bytesPerLine() : 0;
        const std::size_t count = from < to ? static_cast<std::size_t>(to - from) : 0;
        for (int y = target.top(); count > 0 && y <= target.bottom(); ++y) {
            auto* row = reinterpret_cast<quint32*>(pixels + y * stride) + from;
            const int boxRow = y - area.top();
            if (boxRow < boxRows)
                std::memcpy(row,
                            reinterpret_cast<const quint32*>(boxPixels + boxRow * boxStride) + (from - left),
                            count * sizeof(quint32));
            else
                std::fill(row, row + count, under);
        }
        right = left;
    }
    return true;
}

// The whole picture: the background beneath, the frame and every character. `opaqueFormat`: the
// picture's format over an opaque background.
void DigitsLabel::compose(QImage::Format opaqueFormat) {
    const qreal ratio = devicePixelRatioF();
    const QColor colour =
        palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText);
    // The three displays show the same few characters in one face: a handful of pictures in all.
    static std::map<QString, Glyphs> looks;
    const QString look = font().key() + QLatin1Char('|') + QString::number(colour.rgba()) + QLatin1Char('|') +
                         QString::number(ratio);
    glyphs_ = &looks[look];

    const QBrush under = background();
    // Over an opaque background the picture holds every pixel, and the label paints nothing else.
    setAttribute(Qt::WA_OpaquePaintEvent, under.isOpaque());
    const QImage::Format format = under.isOpaque() ? opaqueFormat : QImage::Format_ARGB32_Premultiplied;
    // Over one colour, each character's box is copied whole: its glyph already laid on that colour.
    static std::map<QString, Glyphs> boxedLooks;
    boxes_ = under.style() == Qt::SolidPattern && under.isOpaque()
                 ? &boxedLooks[look + QLatin1Char('|') + QString::number(under.color().rgba()) +
                               QLatin1Char('|') + QString::number(static_cast<int>(format))]
                 : nullptr;
    boxColour_ = under.color();
    picture_ = QImage(size() * ratio, format);
    for (const QChar c : std::as_const(alphabet_)) {
        if (boxes_)
            box(c);
        else
            glyph(c);
        differingPixels(QChar(), c);
        differingPixels(c, QChar());
        for (const QChar other : std::as_const(alphabet_)) differingPixels(c, other);
    }
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    QPainter painter(&picture_);
    painter.fillRect(rect(), under);
    drawFrame(&painter);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    drawCharacters(painter, area);
    pictureText_ = digits_;
}

void DigitsLabel::drawCharacters(QPainter& painter, const QRect& within) {
    const qreal ratio = devicePixelRatioF();
    const QRect area = contentsRect();
    // A monospace face: every character takes the same advance, so the text is laid out by hand.
    int right = area.right() + 1;
    const QString& shown = digits_;
    if (boxes_) painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (qsizetype i = shown.size() - 1; i >= 0 && right > within.left(); --i) {
        const QImage& picture = boxes_ ? box(shown[i]) : glyph(shown[i]);
        const int width = static_cast<int>(picture.width() / ratio);
        right -= width;
        if (right < within.right() + 1) painter.drawImage(QPoint(right, area.top()), picture);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A character's glyph laid on the background colour, in the picture's format.
const QImage& DigitsLabel::box(QChar c) {
    const auto found = boxes_->find(c.unicode());
    if (found != boxes_->end()) return found->second;
    const QImage& alone = glyph(c);
    QImage boxed(alone.size(), picture_.format());
    boxed.setDevicePixelRatio(alone.devicePixelRatio());
    boxed.fill(boxColour_);
    QPainter painter(&boxed);
    painter.drawImage(QPoint(0, 0), alone);
    painter.end();
    return boxes_->emplace(c.unicode(), std::move(boxed)).first->second;
}

const QImage& DigitsLabel::glyph(QChar c) {
    const auto found = glyphs_->find(c.unicode());
    if (found != glyphs_->end()) return found->second;
    const qreal ratio = devicePixelRatioF();
    const QColor colour =
        palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText);
    const QFontMetrics metrics(font());
    const QString one(c);
    QImage picture(QSize(metrics.horizontalAdvance(one), metrics.height()) * ratio,
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(QPointF(0, metrics.ascent()), one);
    painter.end();
    return glyphs_->emplace(c.unicode(), std::move(picture)).first->second;
}

}  // namespace visor

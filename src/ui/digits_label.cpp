#include "ui/digits_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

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

void DigitsLabel::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    if (picture_.isNull() || picture_.devicePixelRatio() != ratio || !redrawChanged()) compose();
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(event->rect(), picture_,
                      QRectF(QRectF(event->rect()).topLeft() * ratio, QSizeF(event->rect().size()) * ratio));
}

// Brings the picture to a new text by redrawing the characters that differ, counted from the
// right end; false when the characters do not keep their places (advances of different widths).
bool DigitsLabel::redrawChanged() {
    const QString shown = text();
    if (shown == pictureText_) return true;
    const qreal ratio = devicePixelRatioF();
    const QRect area = contentsRect();
    QRect changed;
    int right = area.right() + 1;
    for (qsizetype i = shown.size() - 1, j = pictureText_.size() - 1; i >= 0 || j >= 0; --i, --j) {
        const QChar now = i >= 0 ? shown[i] : QChar();
        const QChar before = j >= 0 ? pictureText_[j] : QChar();
        const int width = static_cast<int>(glyph(i >= 0 ? now : before).width() / ratio);
        if (i >= 0 && j >= 0 && glyph(before).width() != glyph(now).width()) return false;
        if (i < 0 || j < 0 || now != before)
            changed |= QRect(right - width, area.top(), width, area.height());
        right -= width;
    }
    changed &= area;
    QPainter painter(&picture_);
    painter.setClipRect(changed);
    painter.fillRect(changed, background());
    pictureText_ = shown;
    drawCharacters(painter, changed);
    return true;
}

// The whole picture: the background beneath, the frame and every character.
void DigitsLabel::compose() {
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
    picture_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    QPainter painter(&picture_);
    painter.fillRect(rect(), under);
    drawFrame(&painter);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    drawCharacters(painter, area);
    pictureText_ = text();
}

void DigitsLabel::drawCharacters(QPainter& painter, const QRect& within) {
    const qreal ratio = devicePixelRatioF();
    const QRect area = contentsRect();
    // A monospace face: every character takes the same advance, so the text is laid out by hand.
    int right = area.right() + 1;
    const QString shown = text();
    for (qsizetype i = shown.size() - 1; i >= 0 && right > within.left(); --i) {
        const QImage& picture = glyph(shown[i]);
        const int width = static_cast<int>(picture.width() / ratio);
        right -= width;
        if (right < within.right() + 1) painter.drawImage(QPoint(right, area.top()), picture);
    }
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

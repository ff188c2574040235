#include "ui/digits_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace visor {

void DigitsLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect();
    const qreal ratio = devicePixelRatioF();
    painter.setClipRect(area);
    // A monospace face: every character takes the same advance, so the text is laid out by hand.
    int right = area.right() + 1;
    const QString shown = text();
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        const QImage& picture = glyph(shown[i], ratio);
        right -= static_cast<int>(picture.width() / ratio);
        painter.drawImage(QPoint(right, area.top()), picture);
    }
}

void DigitsLabel::changeEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FontChange || type == QEvent::PaletteChange || type == QEvent::EnabledChange)
        glyphs_.clear();
    QLabel::changeEvent(event);
}

const QImage& DigitsLabel::glyph(QChar c, qreal pixelRatio) {
    if (pixelRatio != glyphsRatio_) {
        glyphs_.clear();
        glyphsRatio_ = pixelRatio;
    }
    const auto found = glyphs_.constFind(c);
    if (found != glyphs_.constEnd()) return *found;
    const QFontMetrics metrics(font());
    const QString one(c);
    QImage picture(QSize(metrics.horizontalAdvance(one), metrics.height()) * pixelRatio,
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QPointF(0, metrics.ascent()), one);
    painter.end();
    return *glyphs_.insert(c, picture);
}

}  // namespace visor

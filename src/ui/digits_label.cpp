#include "ui/digits_label.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

namespace visor {

void DigitsLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect();
    const qreal ratio = devicePixelRatioF();
    const QColor colour =
        palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText);
    // What a character's picture depends on besides the character.
    const QString look = font().key() + QLatin1Char('|') + QString::number(colour.rgba()) + QLatin1Char('|') +
                         QString::number(ratio) + QLatin1Char('|');
    painter.setClipRect(area);
    // A monospace face: every character takes the same advance, so the text is laid out by hand.
    int right = area.right() + 1;
    const QString shown = text();
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        const QImage& picture = glyph(look, shown[i], colour, ratio);
        right -= static_cast<int>(picture.width() / ratio);
        painter.drawImage(QPoint(right, area.top()), picture);
    }
}

const QImage& DigitsLabel::glyph(const QString& look, QChar c, const QColor& colour, qreal pixelRatio) const {
    // The three displays show the same few characters in one face: a handful of pictures in all.
    static QHash<QString, QImage> glyphs;
    const QString key = look + c;
    const auto found = glyphs.constFind(key);
    if (found != glyphs.constEnd()) return *found;
    const QFontMetrics metrics(font());
    const QString one(c);
    QImage picture(QSize(metrics.horizontalAdvance(one), metrics.height()) * pixelRatio,
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(QPointF(0, metrics.ascent()), one);
    painter.end();
    return *glyphs.insert(key, picture);
}

}  // namespace visor

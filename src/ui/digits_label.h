// A label for the large displays' value: a few characters of a monospace face, far larger than
// Qt keeps glyphs for, redrawn three times a second. Qt would turn each glyph into a path and fill
// it on every repaint; this label renders each character once, keeps the picture and copies it.
// It draws its frame as a QLabel does and places the text right- and top-aligned.
#pragma once

#include <QChar>
#include <QHash>
#include <QImage>
#include <QLabel>

namespace visor {

class DigitsLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const QImage& glyph(QChar c, qreal pixelRatio);

    QHash<QChar, QImage> glyphs_;
    qreal glyphsRatio_ = 0;
};

}  // namespace visor

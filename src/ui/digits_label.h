// A label for the large displays' value: a few characters of a monospace face, far larger than
// Qt keeps glyphs for, redrawn three times a second. Qt would turn each glyph into a path and fill
// it on every repaint; this label renders each character once, keeps the picture and copies it.
// It draws its frame as a QLabel does and places the text right- and top-aligned. The pictures
// are shared by every such label of the same face, colour and pixel ratio.
#pragma once

#include <QChar>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>

namespace visor {

class DigitsLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& glyph(const QString& look, QChar c, const QColor& colour, qreal pixelRatio) const;
};

}  // namespace visor

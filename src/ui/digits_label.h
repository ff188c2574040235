// A label for the large displays' value: a few characters of a monospace face, far larger than
// Qt keeps glyphs for, redrawn three times a second. Qt would turn each glyph into a path and fill
// it on every repaint; this label renders each character once, keeps the picture and copies it.
// It draws its frame as a QLabel does and places the text right- and top-aligned. The pictures
// are shared by every such label of the same face, colour and pixel ratio.
//
// The label keeps the whole of its picture too (background, frame and characters), and a new
// value redraws only the pixels where an old character's picture and the new one's differ: a
// repaint then copies pixels and sets no glyph, and nothing beneath the label is painted first.
// Over a background of one colour the pixels are copied row by row, without a painter. Its value
// is set with setDigits(), not QLabel's setText(), which would repaint the whole label: only the
// room of the differing pixels is repainted and sent to the screen, about half a character's box
// for a digit that turns into the next.
#pragma once

#include <QChar>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QString>
#include <map>
#include <optional>
#include <tuple>

namespace visor {

class DigitsLabel : public QLabel {
public:
    explicit DigitsLabel(QWidget* parent = nullptr);
    // The characters its values are made of: their pictures, and where each two of them differ,
    // are made with the label's first picture (when its window is first painted), not while a
    // value comes in. Drawing one of these glyphs costs some 200 times a repaint.
    void setAlphabet(const QString& characters) { alphabet_ = characters; }
    // The value shown.
    void setDigits(const QString& digits);
    const QString& digits() const { return digits_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The pictures of one face, colour and pixel ratio, by character.
    using Glyphs = std::map<char16_t, QImage>;
    // Where two characters' pictures differ, by their look and the two characters.
    using Differences = std::map<std::tuple<const Glyphs*, char16_t, char16_t>, QRect>;
    QBrush background() const;
    void compose(QImage::Format opaqueFormat);
    bool redrawChanged();
    bool copyCharacters(const QRect& within);
    // Where `now` differs from `before` inside the label, counted from the right end; none when
    // the characters do not keep their places (advances of different widths).
    std::optional<QRect> changedArea(const QString& before, const QString& now);
    // Where the pictures of two characters differ, in the room of one character from its top-left
    // corner; a null character has an empty picture.
    QRect differingPixels(QChar was, QChar now);
    void drawCharacters(QPainter& painter, const QRect& within);
    const QImage& glyph(QChar c);
    const QImage& box(QChar c);

    QImage picture_;       // the label as it looks, empty until drawn or after a change of look
    QString digits_;       // the value
    QString pictureText_;  // the value the picture shows
    Glyphs* glyphs_ = nullptr;
    Glyphs* boxes_ = nullptr;  // over one opaque colour (boxColour_); nullptr otherwise
    QColor boxColour_;
    QString alphabet_;
};

}  // namespace visor

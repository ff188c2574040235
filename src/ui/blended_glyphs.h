// The glyphs of the memory panels' numbers kept as pictures: each glyph of the face, at each
// place within a pixel it is drawn at, blended once in the text's colour over the cells'
// background, and then copied into the window's picture row by row; the cells' lines, of one
// colour, are written into it straight too. Blending a glyph the way the raster engine does
// (through its colour profile, pixel by pixel) was the dearest step of repainting the few cells
// an exchange changes; a copy of the same pixels is a fraction of it.
//
// A copy is only taken where it gives the very pixels the engine would: the window's picture is a
// 32-bit image under a plain translation and the paint's own clip, every pixel the glyph covers
// still holds the background there (no neighbour's glyph reached it), and the picture of that
// glyph and place was once compared with what the engine itself drew. Elsewhere the engine
// draws the glyph.
#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QRegion>
#include <vector>

class QPainter;

namespace visor {

class BlendedGlyphs {
public:
    // Begins a paint whose clip is `region` (the painter's coordinates, as the paint event gives
    // it) over cells filled with `background`. False when nothing of this paint can be copied.
    bool begin(QPainter* painter, const QRegion& region, const QColor& background);
    // Begins a cell of this paint, `inside` its rectangle (the painter's coordinates), its text
    // drawn with `face` and the painter's pen, of colour `pen`.
    void beginCell(const QRect& inside, const QRawFont& face, QRgb pen);
    // Draws glyph `index` of the cell's face at `position` with the painter's pen, as a glyph run
    // placing it there would.
    void draw(QPainter* painter, quint32 index, const QPointF& position);
    // The glyphs this paint copied, the others the engine drew.
    int copies() const { return copies_; }
    // Fills `rect` (the painter's coordinates) with `colour`, as the painter's fillRect would:
    // an opaque colour is filled by the engine the first time, and from then on the pixel it
    // wrote is written straight into the clip's share of the rectangle.
    void fill(QPainter* painter, const QRect& rect, const QColor& colour);

private:
    struct Key {
        quint32 index;
        qreal x, y;  // the place within its pixel, [0, 1)
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept {
        return qHashMulti(seed, key.index, key.x, key.y);
    }
    enum class State { Unchecked, Copied, Drawn };
    struct Picture {
        State state = State::Unchecked;
        QRect box;                 // the pixels the glyph covers, from its place's whole pixel
        std::vector<QRgb> pixels;  // blended over the background, row by row
        int misses = 0;            // checks that could not be made, the room not being clear
    };

    Picture make(const QRawFont& face, quint32 index, qreal x, qreal y) const;
    // Whether every pixel of `box` (the picture's coordinates) holds the background.
    bool clear(const QRect& box) const;
    bool inRegion(const QRect& box) const;
    void engineDraws(QPainter* painter, quint32 index, const QPointF& position);

    // What the cache was made for; a change of any of them starts it over.
    QRgb pen_ = 0;
    QColor background_;
    QImage::Format format_ = QImage::Format_Invalid;
    QRawFont face_;
    QHash<Key, Picture> pictures_;
    QRgb backgroundPixel_ = 0;
    std::vector<QRgb> backgroundRow_;  // the background's pixel, as wide as the widest glyph

    // This paint: the picture painted into, the painter's offset in it, its clip.
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    QRect bounds_;
    int dx_ = 0, dy_ = 0;
    std::vector<QRect> clip_;  // in the picture's coordinates
    QRect within_;             // the cell's room, when all of it is in the clip
    int copies_ = 0;
    // The pixel the engine filled `fillColour_` with, once it did.
    QColor fillColour_;
    QRgb fillPixel_ = 0;

    quint32 one_ = 0;
    QPointF origin_;
    QGlyphRun run_;
};

}  // namespace visor

// A picture box: a black drawing surface with the user's coordinate system that keeps what is
// drawn on it in a backing image until it is cleared, as on paper. Drawing goes into the image
// through one painter kept open between calls; paintEvent only copies the image to the screen and
// floats the window's overlay lines above it. Mouse events are reported in user coordinates.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <array>
#include <vector>

#include "graphs/drawing_surface.h"

namespace visor {

class PictureBox : public QWidget, public DrawingSurface {
    Q_OBJECT
public:
    // `size` in pixels; the picture never changes size.
    PictureBox(QWidget* parent, const QSize& size);
    ~PictureBox() override;

    void SetCoordinates(const PictureCoordinates& c) override { coordinates_ = c; }
    void Cls() override;
    void Line(float x1, float y1, float x2, float y2, int colour) override;
    void Print(float x, float y, const std::string& text, int colour) override;
    TextExtent TextSize(const std::string& text) const override;

    // The area of the picture, from its top-left corner, that the coordinate system spans: a
    // picture partly covered by a neighbour maps its range into the area still visible.
    void setScaleArea(const QSize& pixels);

    // A line above the picture, in user coordinates; not in the drawing itself.
    struct Overlay {
        float x1, y1, x2, y2;
        QColor colour;
    };
    void setOverlays(std::vector<Overlay> overlays);

    QPointF toPixels(float x, float y) const;
    QPointF toUser(const QPointF& pixels) const;
    // The drawing as it stands (the pending strokes included).
    const QImage& image();
    void setTextFont(const QFont& font) { textFont_ = font; }

signals:
    // Buttons as 1 left, 2 right, 4 middle; coordinates in the user's system.
    void pressed(int button, float x, float y);
    void moved(float x, float y);
    void released(int button, float x, float y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPainter& painter();
    void flushLines();
    void finishPainting();
    void updateAll();

    QImage image_;
    QPainter painter_;
    // Lines waiting to be drawn, by colour number: drawn together, they cost a fraction of one
    // call each. Text and the screen take them first.
    std::array<std::vector<QLine>, 16> pending_;
    bool anyPending_ = false;
    // What the next repaint must copy: everything, or the strokes' own areas, of which there are
    // `linesToShow_` so far; past MAX_LINE_UPDATES asking for each costs more than a full copy.
    static constexpr int MAX_LINE_UPDATES = 64;
    bool wholeDirty_ = false;
    int linesToShow_ = 0;
    PictureCoordinates coordinates_;
    QSize scaleArea_;
    QFont textFont_;
    std::vector<Overlay> overlays_;
};

}  // namespace visor

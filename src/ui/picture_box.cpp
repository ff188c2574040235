#include "ui/picture_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/geometry.h"
#include "ui/pixel_copy.h"

namespace visor {

namespace {

// Far outside any picture, small enough for the painter's integer arithmetic.
constexpr double PIXEL_LIMIT = 1e6;

QColor paletteColour(int colourNumber) {
    const unsigned rgb = PaletteRgb(colourNumber);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int buttonNumber(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

bool usable(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::fabs(p.x()) < PIXEL_LIMIT &&
           std::fabs(p.y()) < PIXEL_LIMIT;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent, const QSize& size)
    : QWidget(parent), image_(size, QImage::Format_RGB32), scaleArea_(size), textFont_(SansFont(11)) {
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_.fill(Qt::black);
    coordinates_ = {0, 0, static_cast<float>(size.width()), static_cast<float>(size.height())};
}

PictureBox::~PictureBox() { finishPainting(); }

QPainter& PictureBox::painter() {
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setFont(textFont_);
    }
    return painter_;
}

// Lines inside the picture are set pixel by pixel straight into the image: a full redraw is
// thousands of segments of a pixel or two, where the painter's set-up per line costs more than
// the line. Lines that leave the picture go to the painter, which clips them.
void PictureBox::flushLines() {
    if (!anyPending_) return;
    anyPending_ = false;
    const int w = image_.width(), h = image_.height();
    auto* bits = reinterpret_cast<quint32*>(image_.bits());
    const qsizetype stride = image_.bytesPerLine() / 4;
    std::vector<QLine> clipped;
    for (int colour = 0; colour < static_cast<int>(pending_.size()); ++colour) {
        std::vector<QLine>& lines = pending_[colour];
        if (lines.empty()) continue;
        const quint32 rgb = 0xFF000000u | PaletteRgb(colour);
        clipped.clear();
        for (const QLine& l : lines) {
            int x0 = l.x1(), y0 = l.y1();
            const int x1 = l.x2(), y1 = l.y2();
            if (std::min(x0, x1) < 0 || std::min(y0, y1) < 0 || std::max(x0, x1) >= w ||
                std::max(y0, y1) >= h) {
                clipped.push_back(l);
                continue;
            }
            // Bresenham, both ends included.
            const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
            const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
            int error = dx + dy;
            for (;;) {
                bits[y0 * stride + x0] = rgb;
                if (x0 == x1 && y0 == y1) break;
                const int e2 = 2 * error;
                if (e2 >= dy) {
                    error += dy;
                    x0 += sx;
                }
                if (e2 <= dx) {
                    error += dx;
                    y0 += sy;
                }
            }
        }
        if (!clipped.empty()) {
            QPainter& p = painter();
            p.setPen(QPen(paletteColour(colour), 0));
            p.drawLines(clipped.data(), static_cast<int>(clipped.size()));
        }
        lines.clear();
    }
}

void PictureBox::finishPainting() {
    flushLines();
    if (painter_.isActive()) painter_.end();
}

void PictureBox::setScaleArea(const QSize& pixels) {
    scaleArea_ = pixels.boundedTo(image_.size()).expandedTo(QSize(2, 2));
}

// Both edges of the range fall on the outer pixels of the visible area, so a line at the
// bottom value (the zero line of the usual view) and a tick at the right end are seen.
QPointF PictureBox::toPixels(float x, float y) const {
    const PictureCoordinates& c = coordinates_;
    return {(static_cast<double>(x) - c.left) * (scaleArea_.width() - 1) / c.width,
            (static_cast<double>(y) - c.top) * (scaleArea_.height() - 1) / c.height};
}

QPointF PictureBox::toUser(const QPointF& p) const {
    const PictureCoordinates& c = coordinates_;
    return {c.left + p.x() * c.width / (scaleArea_.width() - 1),
            c.top + p.y() * c.height / (scaleArea_.height() - 1)};
}

TextExtent PictureBox::TextSize(const std::string& text) const {
    const QFontMetrics metrics(textFont_);
    const PictureCoordinates& c = coordinates_;
    return {static_cast<float>(metrics.horizontalAdvance(Q(text)) * static_cast<double>(c.width) /
                               (scaleArea_.width() - 1)),
            static_cast<float>(metrics.height() * static_cast<double>(c.height) / (scaleArea_.height() - 1))};
}

void PictureBox::Cls() {
    for (auto& lines : pending_) lines.clear();
    anyPending_ = false;
    if (painter_.isActive()) painter_.end();
    image_.fill(Qt::black);
    updateAll();
}

void PictureBox::Line(float x1, float y1, float x2, float y2, int colour) {
    const QPointF a = toPixels(x1, y1), b = toPixels(x2, y2);
    if (!usable(a) || !usable(b)) return;  // a stroke off every scale is skipped
    const QLine line(a.toPoint(), b.toPoint());
    // Both ends beyond one edge: not a pixel of it falls in the picture. A curve above the view
    // (a counter past the top) is such strokes only, and clipping them would set up the painter.
    const int w = image_.width(), h = image_.height();
    if ((line.x1() < 0 && line.x2() < 0) || (line.y1() < 0 && line.y2() < 0) ||
        (line.x1() >= w && line.x2() >= w) || (line.y1() >= h && line.y2() >= h))
        return;
    pending_[static_cast<unsigned>(colour) & 15].push_back(line);
    anyPending_ = true;
    // A new sample adds a short segment per curve: only those pixels need the screen, not a copy
    // of the whole picture. A long batch (a whole redraw) repaints everything once instead.
    if (wholeDirty_) return;
    if (++linesToShow_ > MAX_LINE_UPDATES)
        updateAll();
    else
        update(QRect(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1));
}

void PictureBox::updateAll() {
    wholeDirty_ = true;
    update();
}

void PictureBox::Print(float x, float y, const std::string& text, int colour) {
    const QPointF at = toPixels(x, y);
    if (!usable(at)) return;
    flushLines();
    QPainter& p = painter();
    p.setPen(paletteColour(colour));
    p.drawText(QPointF(at.x(), at.y() + p.fontMetrics().ascent()), Q(text));
    updateAll();
}

void PictureBox::setOverlays(std::vector<Overlay> overlays) {
    overlays_ = std::move(overlays);
    updateAll();
}

const QImage& PictureBox::image() {
    finishPainting();
    return image_;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    wholeDirty_ = false;
    linesToShow_ = 0;
    finishPainting();
    QPainter screen(this);
    if (!CopyOpaquePicture(screen, image_, event->region()))
        screen.drawImage(event->rect(), image_, event->rect());
    for (const Overlay& o : overlays_) {
        const QPointF a = toPixels(o.x1, o.y1), b = toPixels(o.x2, o.y2);
        if (!usable(a) || !usable(b)) continue;
        screen.setPen(QPen(o.colour, 0));
        screen.drawLine(a, b);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    const QPointF u = toUser(event->position());
    emit pressed(buttonNumber(event->button()), static_cast<float>(u.x()), static_cast<float>(u.y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    const QPointF u = toUser(event->position());
    emit moved(static_cast<float>(u.x()), static_cast<float>(u.y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF u = toUser(event->position());
    emit released(buttonNumber(event->button()), static_cast<float>(u.x()), static_cast<float>(u.y()));
}

}  // namespace visor

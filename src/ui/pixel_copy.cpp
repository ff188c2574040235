#include "ui/pixel_copy.h"

#include <QPaintEngine>
#include <QTransform>
#include <cstring>

namespace visor {

namespace {

// Formats whose opaque pixels have the same 32 bits.
bool OpaqueAlike(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

bool CopyOpaquePicture(QPainter& painter, const QImage& picture, const QRegion& region, Opacity opacity) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    auto* target = static_cast<QImage*>(device);
    // An RGB32 picture is opaque by its format; the other alike formats could hold transparency.
    const bool opaque = picture.format() == QImage::Format_RGB32 ||
                        (opacity == Opacity::EveryPixel && OpaqueAlike(picture.format()));
    if (!opaque || !OpaqueAlike(target->format())) return false;
    if (picture.devicePixelRatio() != 1 || target->devicePixelRatio() != 1) return false;
    const QTransform& moved = painter.deviceTransform();
    if (moved.type() > QTransform::TxTranslate) return false;
    const QPoint offset(qRound(moved.dx()), qRound(moved.dy()));
    if (offset.x() != moved.dx() || offset.y() != moved.dy()) return false;

    uchar* const to = target->bits();
    const qsizetype toStride = target->bytesPerLine();
    const uchar* const from = picture.constBits();
    const qsizetype fromStride = picture.bytesPerLine();
    const QRect targetRect = target->rect().translated(-offset);  // in the widget's coordinates
    for (const QRect& r : region) {
        const QRect copied = r & picture.rect() & targetRect;
        if (copied.isEmpty()) continue;
        const std::size_t bytes = static_cast<std::size_t>(copied.width()) * 4;
        for (int y = copied.top(); y <= copied.bottom(); ++y)
            std::memcpy(to + (y + offset.y()) * toStride + (copied.left() + offset.x()) * 4,
                        from + y * fromStride + copied.left() * 4, bytes);
    }
    return true;
}

}  // namespace visor

// Copying a widget's kept picture to the screen without a painter's drawing: in a paint event
// Qt's painter draws into the window's picture in memory (its backing store). A picture the
// widget keeps, opaque and at one pixel a pixel, can go there as plain copies of its rows; the
// painter's general image drawing spends some ten thousand instructions on the few pixels a
// new sample or digit changes.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>

namespace visor {

// Whether a picture's pixels are opaque: as its format says (RGB32), or every one of them,
// whatever the format, as the widget that drew it knows.
enum class Opacity { ByFormat, EveryPixel };

// Copies the pixels of `picture` inside `region` (both in the widget's coordinates, the picture's
// top-left corner at the widget's) to where `painter`, begun on the widget in its paint event,
// draws them, and returns true; false, with nothing copied, unless the painter draws into a 32-bit
// image at one pixel a pixel, only moved, and `picture` holds opaque 32-bit pixels at one pixel a
// pixel. Then the caller draws the picture as usual.
bool CopyOpaquePicture(QPainter& painter, const QImage& picture, const QRegion& region,
                       Opacity opacity = Opacity::ByFormat);

}  // namespace visor

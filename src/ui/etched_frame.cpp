/*
 * Paints a group box by hand: two offset rectangles make the groove, then the caption goes over a
 * filled gap in its top line.
 */
#include "ui/etched_frame.h"

#include <QPainter>
#include <QStyle>

namespace visor {

EtchedFrame::EtchedFrame(QWidget* parent) : QGroupBox(parent) {}

void EtchedFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineTop = metrics.height() / 2;
    // With a font 13 pixels high lineTop is 6, so the top line runs through the middle of the
    // caption.
    const QRect border = rect().adjusted(0, lineTop, -1, -1);
    // A dark line with a white one beside it reads as a groove.
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(border.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(border.adjusted(1, 1, 0, 0));

    const QString caption = title();
    // A frame without a title keeps its top line unbroken.
    if (caption.isEmpty()) return;
    const QRect captionRect(6, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
    painter.fillRect(captionRect, palette().window());
    style()->drawItemText(&painter, captionRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), caption, QPalette::WindowText);
}

}  // namespace visor

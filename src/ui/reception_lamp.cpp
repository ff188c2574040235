#include "ui/reception_lamp.h"

#include <QPainter>

#include "ui/geometry.h"

namespace visor {

ReceptionLamp::ReceptionLamp(QWidget* parent) : QLabel(parent), colour_(BackgroundGrey()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setTextFormat(Qt::PlainText);
}

void ReceptionLamp::showState(const Label& s) {
    const QString caption = Q(s.caption);
    if (text() != caption) setText(caption);
    setColour(s.colour);
}

void ReceptionLamp::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
    }
    // A bare strip, as it is while the program runs, has nothing more to draw.
    if (!text().isEmpty() || frameShape() != QFrame::NoFrame) QLabel::paintEvent(event);
}

void ReceptionLamp::setColour(int colourNumber) {
    const QColor colour = RgbColour(PaletteRgb(colourNumber));
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

}  // namespace visor

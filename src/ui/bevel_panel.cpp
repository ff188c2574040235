/*
 * Draws the bevel from two flags, bevelled_ and pressed_, through updateFrame. Mouse events only
 * emit signals; the look changes when the owner calls setPressed.
 */
#include "ui/bevel_panel.h"

#include <QMouseEvent>

namespace visor {

BevelLabel::BevelLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setLineWidth(1);
    updateFrame();
}

void BevelLabel::setBevelled(bool bevelled) {
    bevelled_ = bevelled;
    updateFrame();
}

void BevelLabel::setPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    updateFrame();
}

// pressed_ is kept while the bevel is off, so setBevelled(true) brings back the sunken or raised
// look last set.
void BevelLabel::updateFrame() {
    if (!bevelled_)
        setFrameStyle(QFrame::NoFrame);
    else
        setFrameStyle(QFrame::Panel | (pressed_ ? QFrame::Sunken : QFrame::Raised));
}

// Accepting the event keeps it from passing on to the parent widget.
void BevelLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit mousePressed();
}

void BevelLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit mouseReleased();
}

}  // namespace visor

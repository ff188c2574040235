/*
 * Makes two arrow buttons as children, passes their clicks on as up() and down(), and divides the
 * widget's area between them at each resize.
 */
#include "ui/up_down_button.h"

#include <QToolButton>

namespace visor {

namespace {

QToolButton* makeArrow(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    b->setAutoRepeat(true);
    // A click leaves the keyboard focus where it was, for instance in a box being edited.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

UpDownButton::UpDownButton(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent),
      orientation_(orientation),
      up_(makeArrow(this, orientation == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow, "up")),
      down_(makeArrow(this, orientation == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow, "down")) {
    connect(up_, &QToolButton::clicked, this, &UpDownButton::up);
    connect(down_, &QToolButton::clicked, this, &UpDownButton::down);
}

void UpDownButton::resizeEvent(QResizeEvent*) {
    if (orientation_ == Qt::Horizontal) {
        const int downWidth = width() / 2;
        down_->setGeometry(0, 0, downWidth, height());
        up_->setGeometry(downWidth, 0, width() - downWidth, height());
        return;
    }
    // The second button takes what the halving leaves, so no pixel stays uncovered: a height of 25
    // gives 12 above and 13 below.
    const int upHeight = height() / 2;
    up_->setGeometry(0, 0, width(), upHeight);
    down_->setGeometry(0, upHeight, width(), height() - upHeight);
}

}  // namespace visor

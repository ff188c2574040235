// The reception lamp of a memory panel: a coloured strip that changes on every exchange. It paints
// its colour itself; a palette change per exchange would cost more than the rest of the panel's
// refresh.
#pragma once

#include <QColor>
#include <QLabel>

#include "forms/controls.h"

namespace visor {

class ReceptionLamp : public QLabel {
    Q_OBJECT
public:
    explicit ReceptionLamp(QWidget* parent);
    // The lamp's caption and colour number.
    void showState(const Label& s);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setColour(int colourNumber);

    QColor colour_;
};

}  // namespace visor

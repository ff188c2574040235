// A group box drawn as the classic etched frame: a grooved border with the caption standing on
// its top line. Disabling it disables every control inside, as a frame does.
#pragma once

#include <QGroupBox>

namespace visor {

class EtchedFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit EtchedFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace visor

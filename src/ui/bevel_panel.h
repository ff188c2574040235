// A label drawn as a bevelled 3D panel, raised or pressed in, that reports mouse button presses
// and releases so it can act as a button whose look the program controls.
#pragma once

#include <QLabel>

namespace visor {

class BevelLabel : public QLabel {
    Q_OBJECT
public:
    explicit BevelLabel(QWidget* parent = nullptr);

    // false: no bevel at all (the panel used as a plain caption).
    void setBevelled(bool bevelled);
    void setPressed(bool pressed);
    bool isPressed() const { return pressed_; }

signals:
    void mousePressed();
    void mouseReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateFrame();

    bool bevelled_ = true;
    bool pressed_ = false;
};

}  // namespace visor

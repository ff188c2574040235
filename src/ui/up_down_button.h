// A vertical spin button: two small arrow buttons, up above down, each reporting its own press.
// Holding a button repeats its signal, as spin buttons do.
#pragma once

#include <QWidget>

class QToolButton;

namespace visor {

class UpDownButton : public QWidget {
    Q_OBJECT
public:
    explicit UpDownButton(QWidget* parent = nullptr);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void up();
    void down();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace visor

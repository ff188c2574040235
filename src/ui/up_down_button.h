// A spin button: two small arrow buttons, each reporting its own press; vertical (up above down)
// or horizontal (down, pointing left, beside up, pointing right). Holding a button repeats its
// signal, as spin buttons do.
#pragma once

#include <QWidget>

class QToolButton;

namespace visor {

class UpDownButton : public QWidget {
    Q_OBJECT
public:
    explicit UpDownButton(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Vertical);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void up();
    void down();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Qt::Orientation orientation_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace visor

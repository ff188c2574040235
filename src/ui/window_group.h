// The secondary windows go and come back with the main window. They are windows of their own
// (ui/window_base.h), so the desktop does not minimise them with the main window by itself:
// minimising the main window minimises every one that is open, and restoring it restores those
// and brings the main window to the front. A window the user minimised by itself stays so.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace visor {

class WindowGroup : public QObject {
public:
    explicit WindowGroup(QWidget& main);
    void add(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mainMinimised();
    void mainRestored();

    QWidget& main_;
    std::vector<QPointer<QWidget>> windows_;
    std::vector<QPointer<QWidget>> minimisedWithMain_;
    bool mainMinimised_ = false;
};

}  // namespace visor

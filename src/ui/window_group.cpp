#include "ui/window_group.h"

#include <QEvent>

namespace visor {

WindowGroup::WindowGroup(QWidget& main) : main_(main) { main_.installEventFilter(this); }

void WindowGroup::add(QWidget& window) { windows_.emplace_back(&window); }

bool WindowGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &main_ && event->type() == QEvent::WindowStateChange) {
        const bool minimised = main_.isMinimized();
        if (minimised && !mainMinimised_) mainMinimised();
        if (!minimised && mainMinimised_) mainRestored();
        mainMinimised_ = minimised;
    }
    return QObject::eventFilter(watched, event);
}

void WindowGroup::mainMinimised() {
    minimisedWithMain_.clear();
    for (const QPointer<QWidget>& window : windows_) {
        if (!window || !window->isVisible() || window->isMinimized()) continue;
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
        minimisedWithMain_.push_back(window);
    }
}

void WindowGroup::mainRestored() {
    for (const QPointer<QWidget>& window : minimisedWithMain_) {
        // One the program closed meanwhile stays closed.
        if (!window || !window->isVisible()) continue;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    minimisedWithMain_.clear();
    main_.raise();
    main_.activateWindow();
}

}  // namespace visor

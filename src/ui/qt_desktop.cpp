/*
 * Carries out the core's requests for dialogs, the screen size, the wait cursor and the end of the
 * process with Qt calls. Both dialogs block their caller in a nested event loop, so the views are
 * refreshed before one opens and again after it closes.
 */
#include "ui/qt_desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "monitor/controls.h"
#include "ui/geometry.h"

namespace visor {

namespace {

// Only bits 4 to 6 of the style choose the icon: 0x31 is looked up as 0x30. The low bits are
// ignored, and messageBox offers just an OK button.
QMessageBox::Icon IconForStyle(int style) {
    switch (style & 0x70) {
        case MB_ICON_STOP:
            return QMessageBox::Critical;
        case MB_ICON_QUESTION:
            return QMessageBox::Question;
        case MB_ICON_EXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICON_INFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

QtDesktop::QtDesktop(ViewRefresh& views) : views_(views) {}

void QtDesktop::messageBox(const std::string& text, int style, const std::string& title) {
    // The windows beneath show what the core did before it asked.
    views_.refreshAll();
    QMessageBox box(IconForStyle(style), Q(title), Q(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    views_.refreshAll();
}

std::string QtDesktop::inputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultAnswer) {
    views_.refreshAll();
    bool accepted = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), Q(title), Q(prompt),
                                                 QLineEdit::Normal, Q(defaultAnswer), &accepted);
    views_.refreshAll();
    // A cancelled dialog and an accepted empty answer both return an empty string, so callers
    // cannot tell them apart.
    return accepted ? answer.toStdString() : std::string();
}

ScreenSize QtDesktop::screenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect pixels = screen->geometry();
    return {pixels.width() * TWIPS_PER_PIXEL, pixels.height() * TWIPS_PER_PIXEL};
}

void QtDesktop::setBusyCursor(bool busy) {
    // Override cursors stack: keep exactly one of ours at most.
    if (busy == busy_) return;
    // Two calls with true followed by one with false push one cursor and pop one.
    busy_ = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtDesktop::terminate() {
    // _Exit runs no destructors or atexit handlers and need not flush stdio, so buffered output is
    // written out first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace visor

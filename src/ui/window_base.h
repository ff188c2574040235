// What every window shares, whatever it shows: it registers with the refresh of all windows,
// copies its core state into its widgets only when that state changed since it last did, and
// places, shows and hides itself from the core's WindowState by one rule: a window is moved to
// the core's left and top when it comes up and whenever the core moves it, shown (modally when
// the state says so) while the state is visible and hidden when not. The window's close command
// goes to the core, which decides what closing means; the window itself never closes.
//
// The core's one-shot commands (forms/controls.h Command: bring the window to the front, give a
// box the focus, pop up a menu) are carried out here, in one place, after each refresh: once for
// the asks made since the last refresh, and only while the window is open; an ask made while it
// is hidden lapses. The base carries out its WindowState's toFront and raise itself; a window
// adds its own with onCommand().
//
// It also sets up what every window has: its name, the carried face, its colours, its fixed size
// from the core's WindowState (the outer size is the client area's), and its title from the
// record's `caption` when the record has one.
//
// A new window derives from WindowBase<QWidget or QMainWindow, its controls record>, gives its
// WindowSetup, builds its widgets in clientArea() with Place() (ui/bind.h), connects each widget
// event with connectToCore() to one core operation, writes refreshWidgets() with the Apply
// helpers of ui/bind.h (or, for a large record, catchUp() with its CatchUp helpers), and calls
// startRefreshing() at the end of its constructor.
#pragma once

#include <QCloseEvent>
#include <QLayout>
#include <QMainWindow>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "forms/controls.h"
#include "platform/qt/view_refresh.h"
#include "ui/geometry.h"

namespace visor {

// A secondary window is a window of its own, made without a parent and of the normal kind: the
// desktop keeps none of them above the main window, so a click on the main window brings it to
// the front (a dialog without an owner would count as owned by every window of the program).
// They minimise and come back with the main window (ui/window_group.h). A small secondary window
// has a close button only; a large one has the minimise and maximise buttons as well. The modal
// dialogs and the notices without a title bar are dialogs owned by the main window instead
// (OWNED_DIALOG), so that they never hide behind it.
inline constexpr Qt::WindowFlags SECONDARY_WINDOW =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
inline constexpr Qt::WindowFlags LARGE_WINDOW = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                                Qt::WindowCloseButtonHint;
inline constexpr Qt::WindowFlags OWNED_DIALOG = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

// What sets a window apart from the others when it is made.
struct WindowSetup {
    QString name;  // the form's name, which the window takes as its object name
    Qt::WindowFlags flags = SECONDARY_WINDOW;
    WindowColours colours = WindowColours::Classic;
    int fontPixels = 11;  // size of the carried sans face for the widgets; 0: the desktop's font
};

template <class QtWindow, class State>
class WindowBase : public QtWindow {
public:
    // `state`: the window's controls record; `window`: its WindowState (usually inside `state`).
    WindowBase(ViewRefresh& views, const State& state, const WindowState& window, QWidget* parent,
               const WindowSetup& setup)
        : QtWindow(parent, setup.flags), views_(views), state_(state), window_(window) {
        this->setObjectName(setup.name);
        // A main window's menu bar keeps the desktop's font; its widgets sit in the central one.
        if constexpr (std::is_base_of_v<QMainWindow, QtWindow>) {
            client_ = new QWidget(this);
            client_->setObjectName(QStringLiteral("centralWidget"));
            this->setCentralWidget(client_);
            // The window takes the size of its contents plus the menu bar.
            this->layout()->setSizeConstraint(QLayout::SetFixedSize);
        } else {
            client_ = this;
        }
        if (setup.fontPixels > 0) client_->setFont(SansFont(setup.fontPixels));
        ApplyWindowColours(this, setup.colours);
        client_->setFixedSize(PixelRect(0, 0, window_.rect.width, window_.rect.height).size());
        onCommand(window_.toFront, [this] {
            if (this->isMinimized()) this->setWindowState(this->windowState() & ~Qt::WindowMinimized);
            this->raise();
            this->activateWindow();
        });
        onCommand(window_.raise, [this] { this->raise(); });
    }
    ~WindowBase() override {
        if (viewId_) views_.remove(viewId_);
    }
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Brings the widgets and the window's place and visibility up to the core's state. A hidden
    // window's widgets catch up when it comes up: nobody sees them meanwhile, and comparing every
    // hidden window's state on each of the many refreshes of an exchange would cost the most.
    void refresh() {
        if (window_.visible || !shown_ || widgetsTouched_) {
            if (!shown_) {
                // The first refresh writes every control, from a copy of the state.
                widgetsTouched_ = false;
                shown_ = state_;
                catchUp(*shown_, true);
            } else {
                catchUp(*shown_, std::exchange(widgetsTouched_, false));
            }
        }
        applyWindowState();
        carryOutCommands();
    }

protected:
    // Where the window's widgets go: the window itself, or a main window's central widget.
    QWidget* clientArea() const { return client_; }
    // Copies the state into the window's own widgets.
    virtual void refreshWidgets() {}
    // During refreshWidgets: the state the widgets showed until now, or nullptr when they may show
    // anything (the first refresh, or one after a widget event). A window uses it to leave alone
    // the controls whose state did not change (a large window's displays, a list).
    const State* shownBefore() const { return before_; }
    // Brings the widgets, and `shown`, the state they show, up to the core's state. `all`: every
    // control is written whatever `shown` says (the first refresh, and the first after a widget
    // event, which may have left a widget showing what the core did not take). By default the
    // window compares the whole record, and where it differs writes its widgets with
    // refreshWidgets() and copies the record. A window whose record is large (the main window's
    // three grids) overrides this to compare, write and copy control by control in one pass, with
    // the CatchUp helpers of ui/bind.h: an exchange changes a few of its controls, and comparing
    // and copying the rest twice would cost more than writing those.
    virtual void catchUp(State& shown, bool all) {
        if (!all && shown == state_) return;
        applyTitle();
        before_ = all ? nullptr : &shown;
        refreshWidgets();
        before_ = nullptr;
        shown = state_;
    }
    // The window's title from the record's caption, when it has one.
    void applyTitle() {
        if constexpr (requires { state_.caption; }) {
            const QString title = QString::fromStdString(state_.caption);
            if (this->windowTitle() != title) this->setWindowTitle(title);
        }
    }
    // What the window does when the core asks `command` of it (a command inside its state).
    void onCommand(const Command& command, std::function<void()> carryOut) {
        commands_.push_back({&command, command.asked, std::move(carryOut)});
    }
    // The window's close command (title bar, Alt+F4); nothing by default.
    virtual void closeCommand() {}

    // Called at the end of the derived constructor, once the widgets exist.
    void startRefreshing() {
        viewId_ = views_.add([this] { refresh(); });
        refresh();
    }

    // Connects a widget's signal to one core operation through run(). The operation takes the
    // signal's arguments, or none: connectToCore(button, &QPushButton::clicked, [this] { ... }).
    template <class Sender, class Signal, class Operation>
    void connectToCore(Sender* sender, Signal signal, Operation operation) {
        QObject::connect(sender, signal, this, [this, operation](auto... args) {
            run([&] {
                if constexpr (std::is_invocable_v<const Operation&, decltype(args)...>)
                    operation(args...);
                else
                    operation();
            });
        });
    }

    // A widget event: one core operation, then every window catches up with what it changed.
    // This window refreshes its widgets whatever the comparison says, so a widget the user
    // changed is set back when the core did not take the change.
    void run(const std::function<void()>& operation) {
        operation();
        widgetsTouched_ = true;
        views_.refreshAll();
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::Paint && raiseWhenExposed_) {
            raiseWhenExposed_ = false;
            this->raise();
        }
        return QtWindow::event(event);
    }

    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        run([this] { closeCommand(); });
    }

    ViewRefresh& views() { return views_; }

private:
    // A window without a caption shows no title. An empty title makes the desktop's window take
    // the program's name instead (on X11), so the desktop gets a blank; the window's own title,
    // which the program reads, stays empty.
    void showNoTitle() {
        if constexpr (!requires { state_.caption; }) {
            if (!this->windowHandle()) this->create();
            if (QWindow* handle = this->windowHandle()) handle->setTitle(QStringLiteral(" "));
        }
    }

    void applyWindowState() {
        if (!window_.visible) {
            if (this->isVisible()) this->hide();
            return;
        }
        const bool comingUp = !this->isVisible();
        if (comingUp || window_.rect.left != placed_.left || window_.rect.top != placed_.top) {
            this->move(TwipsToPixels(window_.rect.left), TwipsToPixels(window_.rect.top));
            placed_ = window_.rect;
        }
        if (comingUp) {
            this->setWindowModality(window_.modal ? Qt::ApplicationModal : Qt::NonModal);
            showNoTitle();
            this->setAttribute(Qt::WA_ShowWithoutActivating, !window_.activateOnShow);
            this->show();
            if (window_.activateOnShow) this->activateWindow();
            // One that leaves the focus where it is still stands above the others once it is up:
            // a desktop puts it below the window that has the focus (the error log that the
            // start-up brings up, under the main window).
            else
                raiseWhenExposed_ = true;
        }
    }

    // A count that grew is carried out once; one that the core started again from nothing (a
    // fresh record) only resets what was carried.
    void carryOutCommands() {
        const bool open = window_.visible && this->isVisible();
        for (CommandHandler& handler : commands_) {
            const unsigned asked = handler.command->asked;
            if (asked == handler.carried) continue;
            const bool more = asked > handler.carried;
            handler.carried = asked;
            if (more && open) handler.carryOut();
        }
    }

    ViewRefresh& views_;
    QWidget* client_ = nullptr;
    const State& state_;
    const WindowState& window_;
    std::optional<State> shown_;  // what the widgets show
    const State* before_ = nullptr;
    bool widgetsTouched_ = false;  // a widget event came since the last refresh
    Rect placed_;
    struct CommandHandler {
        const Command* command;
        unsigned carried;  // the asks carried out (or let lapse) so far
        std::function<void()> carryOut;
    };
    std::vector<CommandHandler> commands_;
    int viewId_ = 0;
    bool raiseWhenExposed_ = false;
};

}  // namespace visor

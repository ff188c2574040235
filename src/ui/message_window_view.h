// The self-closing message window: a red panel with one line, no title and no window buttons.
// It shows application-modal while the core's MessageWindow says it is visible; a click on the
// text closes it.
#pragma once

#include <QWidget>

#include "graphs/message_window.h"
#include "platform/qt/view_refresh.h"

class QLabel;

namespace visor {

class MessageWindowView : public QWidget {
    Q_OBJECT
public:
    MessageWindowView(MessageWindow& message, ViewRefresh& views, QWidget* parent = nullptr);
    ~MessageWindowView() override;

    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MessageWindow& message_;
    ViewRefresh& views_;
    int viewId_ = 0;
    Rect placed_{-1, -1, -1, -1};
    QLabel* lbMsg_ = nullptr;
};

}  // namespace visor

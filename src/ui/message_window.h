// The self-closing message window "frmMsg" over the core's MessageForm: one line on a red
// panel. A click on the text closes it; it has no close command of its own.
#pragma once

#include <QWidget>

#include "platform/qt/view_refresh.h"
#include "shared/message_form.h"
#include "ui/window_base.h"

class QLabel;

namespace visor {

class MessageWindow : public WindowBase<QWidget, MessageWindowControls> {
    Q_OBJECT
public:
    MessageWindow(MessageForm& message, ViewRefresh& views, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshWidgets() override;

    MessageForm& message_;
    QLabel* lbMsg_ = nullptr;
};

}  // namespace visor

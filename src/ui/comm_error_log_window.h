// The communication error log window "Error COMM" over the core's CommErrorLog: the list of
// lines with the newest selected, and "&Cerrar". Both close commands go to the core.
#pragma once

#include <QWidget>

#include "link/comm_error_log.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QListWidget;
class QPushButton;

namespace visor {

class CommErrorLogWindow : public WindowBase<QWidget, CommErrorLogWindowControls> {
    Q_OBJECT
public:
    CommErrorLogWindow(CommErrorLog& log, ViewRefresh& views, QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { log_.Close(); }
    void scrollToSelected();

    CommErrorLog& log_;
    QListWidget* list1_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace visor

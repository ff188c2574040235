// The communication error log window "Error COMM": a list of the log's lines with the newest
// selected, and "&Cerrar". It shows without blocking the other windows whenever the log says so.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "link/comm_error_log.h"
#include "platform/qt/view_refresh.h"

class QListWidget;
class QPushButton;

namespace visor {

class CommErrorLogWindow : public QWidget {
    Q_OBJECT
public:
    CommErrorLogWindow(CommErrorLog& log, ViewRefresh& views, QWidget* parent = nullptr);
    ~CommErrorLogWindow() override;

    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void scrollToSelected();

    CommErrorLog& log_;
    ViewRefresh& views_;
    int viewId_ = 0;
    Rect placed_{-1, -1, -1, -1};
    std::vector<std::string> shownLines_;
    QListWidget* list1_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace visor

#include "ui/comm_error_log_window.h"

#include <QListWidget>
#include <QPushButton>

#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

CommErrorLogWindow::CommErrorLogWindow(CommErrorLog& log, ViewRefresh& views, QWidget* parent)
    : WindowBase(views, log.controls, log.controls.window, parent,
                 {.name = QStringLiteral("frmErrComm"), .colours = WindowColours::System}),
      log_(log) {
    list1_ = Place(new QListWidget(this), "List1", 0, 0, 5535, 5685);
    list1_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A long line (a broker's failure with its reason) wraps within the list, read whole.
    list1_->setWordWrap(true);
    list1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list1_->setResizeMode(QListView::Adjust);

    cmdCancel_ = Place(new QPushButton(this), "cmdCancel", 4440, 5760, 1095, 375);
    connectToCore(cmdCancel_, &QPushButton::clicked, [this] { log_.Close(); });

    startRefreshing();
}

void CommErrorLogWindow::refreshWidgets() {
    const CommErrorLogWindowControls& c = log_.controls;
    const int before = list1_->currentRow();
    // Lines only come at the end and leave at the front; rebuilding 256 short lines is cheap.
    const bool linesChanged = Apply(list1_, c.List1, c.selected);
    if (linesChanged || list1_->currentRow() != before) scrollToSelected();
    Apply(cmdCancel_, c.cmdCancel);
}

void CommErrorLogWindow::scrollToSelected() {
    // Once the list has laid itself out: the wrapped lines change the heights of the rows.
    QMetaObject::invokeMethod(
        list1_,
        [list = list1_] {
            if (QListWidgetItem* item = list->currentItem()) list->scrollToItem(item);
        },
        Qt::QueuedConnection);
}

}  // namespace visor

#include "ui/comm_error_log_window.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>

#include "ui/geometry.h"

namespace visor {

CommErrorLogWindow::CommErrorLogWindow(CommErrorLog& log, ViewRefresh& views, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), log_(log), views_(views) {
    const CommErrorLogControls& c = log_.controls;
    setObjectName(QStringLiteral("frmErrComm"));
    setWindowTitle(Q(c.caption));
    setFont(SansFont());
    // Client area of the outer size: "&Cerrar" ends just above its bottom edge.
    setFixedSize(PixelRect(0, 0, c.window.rect.width, c.window.rect.height).size());

    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setGeometry(PixelRect(0, 0, 5535, 5685));
    list1_->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdCancel_ = new QPushButton(Q(c.cmdCancel.caption), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(PixelRect(4440, 5760, 1095, 375));
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        log_.Close();
        views_.refreshAll();
    });

    viewId_ = views_.add([this] { refresh(); });
    refresh();
}

CommErrorLogWindow::~CommErrorLogWindow() { views_.remove(viewId_); }

void CommErrorLogWindow::refresh() {
    const CommErrorLogControls& c = log_.controls;
    const QString caption = Q(c.caption);
    if (windowTitle() != caption) setWindowTitle(caption);

    const bool linesChanged = shownLines_ != c.List1;
    if (linesChanged) {
        // Lines only come at the end and leave at the front; rebuilding 256 short lines is cheap.
        list1_->clear();
        for (const std::string& line : c.List1) list1_->addItem(Q(line));
        shownLines_ = c.List1;
    }
    const int selected = c.selected >= 0 && c.selected < list1_->count() ? c.selected : -1;
    if (list1_->currentRow() != selected || (selected >= 0 && !list1_->item(selected)->isSelected())) {
        list1_->setCurrentRow(selected);
        scrollToSelected();
    }

    const QString close = Q(c.cmdCancel.caption);
    if (cmdCancel_->text() != close) cmdCancel_->setText(close);

    if (c.window.rect.left != placed_.left || c.window.rect.top != placed_.top) {
        placed_ = c.window.rect;
        move(PixelRect(placed_).topLeft());
    }
    if (c.window.visible && !isVisible()) {
        setWindowModality(c.window.modal ? Qt::ApplicationModal : Qt::NonModal);
        show();
        scrollToSelected();
    } else if (!c.window.visible && isVisible()) {
        hide();
    }
    // Every new line brings the log up, also when it is already open behind other windows.
    if (linesChanged && isVisible()) raise();
}

void CommErrorLogWindow::scrollToSelected() {
    // Once the list has laid itself out: a horizontal scroll bar that a long line brings would
    // otherwise cover the newest line.
    QMetaObject::invokeMethod(
        list1_,
        [list = list1_] {
            if (QListWidgetItem* item = list->currentItem()) list->scrollToItem(item);
        },
        Qt::QueuedConnection);
}

void CommErrorLogWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    log_.Close();
    views_.refreshAll();
}

}  // namespace visor

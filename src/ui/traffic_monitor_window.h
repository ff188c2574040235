// The traffic monitor window over the core's TrafficMonitor: the list of the last exchanges in a
// monospace face, each line in its outcome's colour, the counters per outcome in the same colours,
// and its four buttons. The window can be resized: the list takes the room.
//
// The list follows the newest line only while its view is at the end, as a terminal does:
// scrolled back, the lines the user reads stay where they are while new ones arrive and old
// ones go. Lines are selected with the mouse (a drag, or a click and a shift-click) or all with
// Ctrl+A, and copied with Ctrl+C or the context menu. While the line runs, the list and the
// counters catch up once a second; what the user does shows at once.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <deque>

#include "link/traffic_monitor.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QLabel;
class QPushButton;

namespace visor {

// The monitor's list: it keeps its own copy of the lines kept, appends those the monitor added
// since it last looked and drops those the monitor dropped (sync). Its picture catches up when
// the window shows what is pending (showPending): moved by a copy, with only the new lines drawn.
// Whatever the user does to the list first brings its picture up to date.
class TrafficListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TrafficListView(QWidget* parent);

    // Brings the list to the monitor's lines: `lines` are numbers range.first onwards.
    void sync(const std::deque<TrafficListLine>& lines, const TrafficListRange& range);
    // Draws what arrived since the picture last changed, and brings the scroll bars up to date.
    void showPending();
    bool pending() const { return pending_; }

    // Rows are counted from the first line kept.
    int rowCount() const { return static_cast<int>(rows_.size()); }
    QString rowText(int row) const { return rows_[static_cast<std::size_t>(row)].text; }
    int topRow() const { return static_cast<int>(top_ - first_); }  // the first row in view
    int visibleRows() const;                                        // whole rows the view holds
    int rowHeight() const { return rowHeight_; }
    QString selectedText() const;  // the selected lines, one a line
    void selectAll();
    void copySelection() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QString text;
        QColor colour;
    };
    void updateScrollBars();
    void catchUp() {
        if (pending_) showPending();
    }
    long long rowNumberAt(int y) const;  // the monitor's number of the line at `y` in the view
    bool hasSelection() const { return anchor_ >= 0; }

    std::deque<Row> rows_;
    long long first_ = 0;    // the monitor's number of rows_.front()
    long long top_ = 0;      // the monitor's number of the line at the top of the view
    bool following_ = true;  // the view shows the end and keeps showing it
    // What the picture shows: from line shownTop_, the lines before shownEnd_.
    long long shownTop_ = 0;
    long long shownEnd_ = 0;
    bool pending_ = false;
    int rowHeight_ = 1;
    int ascent_ = 0;
    int charWidth_ = 1;
    int widest_ = 0;  // of the lines kept, in pixels
    // The selection from the line clicked first to the line reached; monitor's numbers, -1: none.
    long long anchor_ = -1;
    long long cursor_ = -1;
    bool settingBars_ = false;  // the scroll bars follow the view, not the other way round
};

class TrafficMonitorWindow : public WindowBase<QWidget, TrafficMonitorWindowControls> {
    Q_OBJECT
public:
    TrafficMonitorWindow(TrafficMonitor& traffic, ViewRefresh& views, QWidget* parent = nullptr);

    // The list and the counters show what changed since they last did, now rather than at the
    // next display tick.
    void showPending();
    bool pending() const { return displayTimer_.isActive(); }

private:
    void refreshWidgets() override;
    void closeCommand() override { traffic_.Close(); }

    TrafficMonitor& traffic_;
    TrafficListView* lstTrafico_ = nullptr;
    std::array<QLabel*, TRAFFIC_OUTCOME_COUNT> lbCuenta_{};
    QLabel* lbDescartados_ = nullptr;
    QPushButton* cmdPausa_ = nullptr;
    QPushButton* cmdBorrar_ = nullptr;
    QPushButton* cmdGuardar_ = nullptr;
    QPushButton* cmdCerrar_ = nullptr;
    // While the line runs, the list and the counters are drawn at most once a second: each time
    // the window is drawn costs about as much as polling the line, whatever changed in it.
    QTimer displayTimer_;
    QElapsedTimer lastShown_;
};

}  // namespace visor

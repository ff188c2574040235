#include "ui/traffic_monitor_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

namespace {
constexpr int COUNTERS_PER_ROW = 4;
constexpr int DISPLAY_PERIOD_MS = 1000;
constexpr int DISPLAY_SLACK_MS = 150;  // beyond the period: longer than an exchange at 9600 bit/s
constexpr int COUNTER_WIDTH = 3780;    // twips: the longest caption with a count of six digits

void SetTextColour(QLabel* label, unsigned rgb) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
    label->setPalette(palette);
}
}  // namespace

TrafficMonitorWindow::TrafficMonitorWindow(TrafficMonitor& traffic, ViewRefresh& views, QWidget* parent)
    : WindowBase(
          views, traffic.controls, traffic.controls.window, parent,
          {.name = QStringLiteral("frmTrafico"), .flags = LARGE_WINDOW, .colours = WindowColours::System}),
      traffic_(traffic) {
    // Unlike the other windows this one can be resized: the core's size is only the first one.
    setMinimumSize(TwipsToPixels(7500), TwipsToPixels(3000));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    lstTrafico_ = new TrafficListView(this);
    lstTrafico_->setObjectName(QStringLiteral("lstTrafico"));
    layout->addWidget(lstTrafico_, 1);

    auto* counters = new QGridLayout;
    counters->setContentsMargins(0, 0, 0, 0);
    counters->setHorizontalSpacing(8);
    counters->setVerticalSpacing(0);
    for (int o = 0; o < TRAFFIC_OUTCOME_COUNT; ++o) {
        lbCuenta_[o] = new QLabel(this);
        lbCuenta_[o]->setObjectName(Indexed("lbCuenta", o));
        // A fixed size: a new count then redraws its label without laying out the window again.
        lbCuenta_[o]->setFixedSize(TwipsToPixels(COUNTER_WIDTH), TwipsToPixels(225));
        SetTextColour(lbCuenta_[o], TrafficOutcomeRgb(static_cast<TrafficOutcome>(o)));
        counters->addWidget(lbCuenta_[o], o / COUNTERS_PER_ROW, o % COUNTERS_PER_ROW);
    }
    lbDescartados_ = new QLabel(this);
    lbDescartados_->setObjectName(QStringLiteral("lbDescartados"));
    lbDescartados_->setFixedSize(TwipsToPixels(COUNTER_WIDTH), TwipsToPixels(225));
    SetTextColour(lbDescartados_, TRAFFIC_DISCARDED_RGB);
    counters->addWidget(lbDescartados_, TRAFFIC_OUTCOME_COUNT / COUNTERS_PER_ROW,
                        TRAFFIC_OUTCOME_COUNT % COUNTERS_PER_ROW);
    counters->setColumnStretch(COUNTERS_PER_ROW, 1);
    layout->addLayout(counters);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    const auto button = [this, buttons](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(TwipsToPixels(1200), TwipsToPixels(375));
        buttons->addWidget(b);
        return b;
    };
    cmdPausa_ = button("cmdPausa");
    cmdBorrar_ = button("cmdBorrar");
    cmdGuardar_ = button("cmdGuardar");
    buttons->addStretch(1);
    cmdCerrar_ = button("cmdCerrar");
    layout->addLayout(buttons);

    displayTimer_.setSingleShot(true);
    connect(&displayTimer_, &QTimer::timeout, this, &TrafficMonitorWindow::showPending);

    connect(cmdPausa_, &QPushButton::clicked, this, [this] { run([this] { traffic_.TogglePause(); }); });
    connect(cmdBorrar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.Clear(); }); });
    connect(cmdGuardar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.SaveCsv(); }); });
    connect(cmdCerrar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.Close(); }); });

    startRefreshing();
}

void TrafficMonitorWindow::refreshWidgets() {
    const TrafficMonitorWindowControls& c = traffic_.controls;
    lstTrafico_->sync(traffic_.lines(), c.lstTrafico);
    Apply(cmdPausa_, c.cmdPausa);
    Apply(cmdBorrar_, c.cmdBorrar);
    Apply(cmdGuardar_, c.cmdGuardar);
    Apply(cmdCerrar_, c.cmdCerrar);
    // What the user did shows at once; what the line brings, at most every DISPLAY_PERIOD_MS: with
    // the line busy, along with an exchange's own refresh; the timer only shows the last of a
    // burst once the line has gone quiet.
    if (!shownBefore() || !lastShown_.isValid() || lastShown_.elapsed() >= DISPLAY_PERIOD_MS) {
        showPending();
    } else if (!displayTimer_.isActive()) {
        displayTimer_.start(static_cast<int>(DISPLAY_PERIOD_MS - lastShown_.elapsed()) + DISPLAY_SLACK_MS);
    }
}

void TrafficMonitorWindow::showPending() {
    displayTimer_.stop();
    lastShown_.start();
    const TrafficMonitorWindowControls& c = traffic_.controls;
    for (int o = 0; o < TRAFFIC_OUTCOME_COUNT; ++o) Apply(lbCuenta_[o], c.lbCuenta[o]);
    Apply(lbDescartados_, c.lbDescartados);
    lstTrafico_->showPending();
}

// --- The list ------------------------------------------------------------------------------

namespace {
constexpr int TEXT_MARGIN = 4;  // pixels left of the text
}  // namespace

TrafficListView::TrafficListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(MonoFont(10));
    viewport()->setFont(font());
    const QFontMetrics metrics(font());
    rowHeight_ = std::max(1, metrics.lineSpacing());
    ascent_ = metrics.ascent();
    charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(charWidth_ * 4);
    verticalScrollBar()->installEventFilter(this);
    // A flat scroll bar: the shaded one of the desktop's style is drawn by several threads once
    // it is taller than a few lines, and it is drawn again on every display tick while the list
    // grows; that cost more than the rest of the window.
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: #e4e4e4; width: 14px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: #a8a8a8; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    updateScrollBars();
}

int TrafficListView::visibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

void TrafficListView::sync(const std::deque<TrafficListLine>& lines, const TrafficListRange& range) {
    const long long end = first_ + static_cast<long long>(rows_.size());
    if (range.first == first_ && range.end == end) return;

    const long long dropped = std::min(range.first, end) - first_;
    for (long long i = 0; i < dropped; ++i) rows_.pop_front();
    if (rows_.empty()) widest_ = 0;
    first_ = range.first;
    for (long long n = std::max(end, range.first); n < range.end; ++n) {
        const TrafficListLine& line = lines[static_cast<std::size_t>(n - range.first)];
        Row row{QString::fromStdString(line.text), RgbColour(line.rgb)};
        // A monospace face: the width follows from the characters, without laying the text out.
        widest_ = std::max(widest_, static_cast<int>(row.text.size()) * charWidth_ + 2 * TEXT_MARGIN);
        rows_.push_back(std::move(row));
    }
    if (anchor_ >= 0 && std::max(anchor_, cursor_) < first_) anchor_ = cursor_ = -1;

    // Follow the end, or keep the same lines in view as long as they are kept.
    const long long lastTop = std::max(first_, range.end - visibleRows());
    top_ = following_ ? lastTop : std::clamp(top_, first_, lastTop);
    pending_ = true;
}

void TrafficListView::showPending() {
    pending_ = false;
    const long long end = first_ + rowCount();
    // The picture moves by as many rows as the line at the top changed, by a copy when some of
    // it stays.
    const long long shift = top_ - shownTop_;
    if (shift > 0 && shift < visibleRows() && top_ < shownEnd_) {
        viewport()->scroll(0, static_cast<int>(-shift * rowHeight_));
    } else if (shift != 0 || shownEnd_ > end) {
        viewport()->update();
    }
    // The new lines in view that no copy brought.
    const long long from = std::max(shownEnd_, top_);
    const long long to = std::min(end, top_ + visibleRows() + 1);
    if (from < to)
        viewport()->update(0, static_cast<int>((from - top_) * rowHeight_), viewport()->width(),
                           static_cast<int>((to - from) * rowHeight_));
    shownTop_ = top_;
    shownEnd_ = end;
    updateScrollBars();
}

void TrafficListView::updateScrollBars() {
    settingBars_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, rowCount() - visibleRows()));
    bar->setPageStep(visibleRows());
    bar->setValue(topRow());
    QScrollBar* across = horizontalScrollBar();
    across->setRange(0, std::max(0, widest_ - viewport()->width()));
    across->setPageStep(viewport()->width());
    settingBars_ = false;
}

void TrafficListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const long long lastTop = std::max(first_, first_ + rowCount() - visibleRows());
    top_ = following_ ? lastTop : std::clamp(top_, first_, lastTop);
    shownTop_ = top_;
    shownEnd_ = first_ + rowCount();
    pending_ = false;
    viewport()->update();
    updateScrollBars();
}

void TrafficListView::scrollContentsBy(int dx, int dy) {
    if (settingBars_) return;
    // The user moved a scroll bar.
    QScrollBar* bar = verticalScrollBar();
    const long long top = first_ + bar->value();
    following_ = bar->value() >= bar->maximum();
    const long long shift = dy != 0 ? top - top_ : 0;
    top_ = top;
    shownTop_ = top;
    viewport()->scroll(dx, static_cast<int>(-shift * rowHeight_));
}

bool TrafficListView::eventFilter(QObject* watched, QEvent* event) {
    // The user takes hold of the scroll bar: it shows the list as it is now.
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel))
        catchUp();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TrafficListView::wheelEvent(QWheelEvent* event) {
    catchUp();
    QAbstractScrollArea::wheelEvent(event);
}

void TrafficListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    const long long top = shownTop_;
    const int x = TEXT_MARGIN - horizontalScrollBar()->value();
    const long long selFirst = std::min(anchor_, cursor_), selLast = std::max(anchor_, cursor_);
    // Lines by the monitor's numbers: those the picture shows that are still kept.
    const long long from = std::max(top + area.top() / rowHeight_, first_);
    const long long to = std::min({top + area.bottom() / rowHeight_ + 1, shownEnd_, first_ + rowCount()});
    for (long long n = from; n < to; ++n) {
        const int y = static_cast<int>((n - top) * rowHeight_);
        const Row& row = rows_[static_cast<std::size_t>(n - first_)];
        if (hasSelection() && n >= selFirst && n <= selLast) {
            painter.fillRect(QRect(0, y, viewport()->width(), rowHeight_),
                             palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else {
            painter.setPen(row.colour);
        }
        painter.drawText(x, y + ascent_, row.text);
    }
}

long long TrafficListView::rowNumberAt(int y) const {
    const long long last = first_ + std::max(0, rowCount() - 1);
    return std::clamp(shownTop_ + std::max(0, y) / rowHeight_, first_, last);
}

void TrafficListView::mousePressEvent(QMouseEvent* event) {
    catchUp();
    if (event->button() != Qt::LeftButton || rows_.empty())
        return QAbstractScrollArea::mousePressEvent(event);
    const long long number = rowNumberAt(event->position().toPoint().y());
    if (!(event->modifiers() & Qt::ShiftModifier) || !hasSelection()) anchor_ = number;
    cursor_ = number;
    viewport()->update();
}

void TrafficListView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !hasSelection()) return;
    catchUp();
    const int y = event->position().toPoint().y();
    // Dragged past an edge, the list scrolls on.
    if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (y >= viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    cursor_ = rowNumberAt(y);
    viewport()->update();
}

void TrafficListView::keyPressEvent(QKeyEvent* event) {
    catchUp();
    if (event->matches(QKeySequence::SelectAll)) return selectAll();
    if (event->matches(QKeySequence::Copy)) return copySelection();
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
        case Qt::Key_Up:
            return bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        case Qt::Key_Down:
            return bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        case Qt::Key_PageUp:
            return bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        case Qt::Key_PageDown:
            return bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        case Qt::Key_Home:
            return bar->triggerAction(QAbstractSlider::SliderToMinimum);
        case Qt::Key_End:
            return bar->triggerAction(QAbstractSlider::SliderToMaximum);
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

void TrafficListView::contextMenuEvent(QContextMenuEvent* event) {
    catchUp();
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copiar"), this, &TrafficListView::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(hasSelection());
    QAction* all = menu.addAction(QStringLiteral("Seleccionar &todo"), this, &TrafficListView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void TrafficListView::selectAll() {
    catchUp();
    if (rows_.empty()) return;
    anchor_ = first_;
    cursor_ = first_ + rowCount() - 1;
    viewport()->update();
}

QString TrafficListView::selectedText() const {
    if (!hasSelection()) return {};
    const long long from = std::max(std::min(anchor_, cursor_), first_);
    const long long to = std::min(std::max(anchor_, cursor_), first_ + rowCount() - 1);
    QStringList lines;
    for (long long n = from; n <= to; ++n) lines << rows_[static_cast<std::size_t>(n - first_)].text;
    return lines.join(QLatin1Char('\n'));
}

void TrafficListView::copySelection() const {
    if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

}  // namespace visor

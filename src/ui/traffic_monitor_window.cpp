#include "ui/traffic_monitor_window.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

namespace {
constexpr int COUNTERS_PER_ROW = 4;

void SetTextColour(QLabel* label, unsigned rgb) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
    label->setPalette(palette);
}
}  // namespace

TrafficMonitorWindow::TrafficMonitorWindow(TrafficMonitor& traffic, ViewRefresh& views, QWidget* parent)
    : WindowBase(
          views, traffic.controls, traffic.controls.window, parent,
          {.name = QStringLiteral("frmTrafico"), .flags = LARGE_DIALOG, .colours = WindowColours::System}),
      traffic_(traffic) {
    // Unlike the other windows this one can be resized: the core's size is only the first one.
    setMinimumSize(TwipsToPixels(7500), TwipsToPixels(3000));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    lstTrafico_ = new QPlainTextEdit(this);
    lstTrafico_->setObjectName(QStringLiteral("lstTrafico"));
    lstTrafico_->setFont(MonoFont(10));
    lstTrafico_->setReadOnly(true);
    lstTrafico_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lstTrafico_->setUndoRedoEnabled(false);
    // One exchange a line, whole: a long line scrolls sideways rather than wrapping.
    lstTrafico_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(lstTrafico_, 1);

    auto* counters = new QGridLayout;
    counters->setContentsMargins(0, 0, 0, 0);
    counters->setHorizontalSpacing(8);
    counters->setVerticalSpacing(0);
    for (int o = 0; o < TRAFFIC_OUTCOME_COUNT; ++o) {
        lbCuenta_[o] = new QLabel(this);
        lbCuenta_[o]->setObjectName(Indexed("lbCuenta", o));
        SetTextColour(lbCuenta_[o], TrafficOutcomeRgb(static_cast<TrafficOutcome>(o)));
        counters->addWidget(lbCuenta_[o], o / COUNTERS_PER_ROW, o % COUNTERS_PER_ROW);
    }
    lbDescartados_ = new QLabel(this);
    lbDescartados_->setObjectName(QStringLiteral("lbDescartados"));
    SetTextColour(lbDescartados_, TRAFFIC_DISCARDED_RGB);
    counters->addWidget(lbDescartados_, TRAFFIC_OUTCOME_COUNT / COUNTERS_PER_ROW,
                        TRAFFIC_OUTCOME_COUNT % COUNTERS_PER_ROW);
    for (int col = 0; col < COUNTERS_PER_ROW; ++col) counters->setColumnStretch(col, 1);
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

    connect(cmdPausa_, &QPushButton::clicked, this, [this] { run([this] { traffic_.TogglePause(); }); });
    connect(cmdBorrar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.Clear(); }); });
    connect(cmdGuardar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.SaveCsv(); }); });
    connect(cmdCerrar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.Close(); }); });

    startRefreshing();
}

void TrafficMonitorWindow::refreshWidgets() {
    const TrafficMonitorControls& c = traffic_.controls;
    refreshList();
    for (int o = 0; o < TRAFFIC_OUTCOME_COUNT; ++o) Apply(lbCuenta_[o], c.lbCuenta[o]);
    Apply(lbDescartados_, c.lbDescartados);
    Apply(cmdPausa_, c.cmdPausa);
    Apply(cmdBorrar_, c.cmdBorrar);
    Apply(cmdGuardar_, c.cmdGuardar);
    Apply(cmdCerrar_, c.cmdCerrar);
}

void TrafficMonitorWindow::refreshList() {
    const TrafficListRange& range = traffic_.controls.lstTrafico;
    if (range == listed_) return;
    QScrollBar* bar = lstTrafico_->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextDocument* text = lstTrafico_->document();
    QTextCursor cursor(text);
    cursor.beginEditBlock();

    // The lines the monitor dropped since, from the top; all of them after "&Borrar".
    const long long dropped = std::min(range.first, listed_.end) - listed_.first;
    if (dropped > 0) {
        cursor.movePosition(QTextCursor::Start);
        if (listed_.first + dropped >= listed_.end) {
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        } else {
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, static_cast<int>(dropped));
        }
        cursor.removeSelectedText();
    }
    listed_.first = range.first;
    if (listed_.end < range.first) listed_.end = range.first;

    // The lines the monitor added since, each in its outcome's colour.
    const auto& lines = traffic_.lines();
    QTextCharFormat format;
    for (long long n = listed_.end; n < range.end; ++n) {
        const TrafficListLine& line = lines[static_cast<std::size_t>(n - range.first)];
        cursor.movePosition(QTextCursor::End);
        if (n > range.first) cursor.insertBlock();
        format.setForeground(QColor::fromRgb(line.rgb));
        cursor.insertText(Q(line.text), format);
    }
    listed_.end = range.end;
    cursor.endEditBlock();

    if (atEnd) bar->setValue(bar->maximum());
    // Scrolled back, the view keeps showing the same lines while those above them go.
    else if (dropped > 0)
        bar->setValue(std::max(0, bar->value() - static_cast<int>(dropped)));
}

}  // namespace visor

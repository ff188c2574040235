#include "ui/com_plc_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "ui/geometry.h"

namespace visor {

namespace {

constexpr unsigned BACKGROUND_RGB = 0xC0C0C0;
// Client area: the outer size of the dialog, so that the credits line at the bottom stays whole.
constexpr int CLIENT_WIDTH = 4515;
constexpr int CLIENT_HEIGHT = 2970;

// Option buttons with a small indicator close to its caption, as the narrow boxes need.
class SmallOptionStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight:
                return 12;
            case PM_RadioButtonLabelSpacing:
                return 3;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

QString IndexedName(const char* name, std::size_t index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, const QRect& rect) {
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(rect);
    return frame;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& caption, const QRect& rect) {
    auto* label = new QLabel(Q(caption), parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    return label;
}

QScrollBar* MakeScrollBar(QWidget* parent, const char* name, const ScrollBar& model, const QRect& rect) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setGeometry(rect);
    bar->setRange(model.minimum, model.maximum);
    bar->setPageStep(model.largeStep);
    bar->setSingleStep(model.smallStep);
    bar->setValue(model.value);
    return bar;
}

// One option group: element i of `name` inside `frame`, its click forwarded to `handler`(i).
template <std::size_t N>
void MakeOptions(QWidget* window, PortControl& port, ViewRefresh& views,
                 std::array<QRadioButton*, N>& buttons, const std::array<OptionButton, N>& model,
                 QWidget* frame, const char* name, const std::array<QRect, N>& rects,
                 void (PortControl::*handler)(int)) {
    for (std::size_t i = 0; i < N; ++i) {
        auto* button = new QRadioButton(Q(model[i].caption), frame);
        button->setObjectName(IndexedName(name, i));
        button->setGeometry(rects[i]);
        button->setChecked(model[i].selected);
        const int index = static_cast<int>(i);
        QObject::connect(button, &QRadioButton::clicked, window, [&port, &views, handler, index] {
            (port.*handler)(index);
            views.refreshAll();
        });
        buttons[i] = button;
    }
}

template <std::size_t N>
void SyncOptions(const std::array<QRadioButton*, N>& buttons, const std::array<OptionButton, N>& model) {
    int selected = -1;
    for (std::size_t i = 0; i < N; ++i) {
        const QString caption = Q(model[i].caption);
        if (buttons[i]->text() != caption) buttons[i]->setText(caption);
        if (model[i].selected && selected < 0) selected = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < N; ++i) {
        QRadioButton* button = buttons[i];
        const bool checked = static_cast<int>(i) == selected;
        if (button->isChecked() == checked) continue;
        const QSignalBlocker blocker(button);
        if (checked) {
            button->setChecked(true);  // unchecks the others of the group
        } else {
            // An exclusive group cannot be emptied by unchecking its checked button.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
}

void SyncLabel(QLabel* label, const Label& model) {
    const QString caption = Q(model.caption);
    if (label->text() != caption) label->setText(caption);
}

void SyncScrollBar(QScrollBar* bar, const ScrollBar& model) {
    const QSignalBlocker blocker(bar);
    if (bar->minimum() != model.minimum || bar->maximum() != model.maximum)
        bar->setRange(model.minimum, model.maximum);
    if (bar->pageStep() != model.largeStep) bar->setPageStep(model.largeStep);
    if (bar->singleStep() != model.smallStep) bar->setSingleStep(model.smallStep);
    if (bar->value() != model.value) bar->setValue(model.value);
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

ComPlcWindow::ComPlcWindow(PortControl& port, ViewRefresh& views, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), port_(port), views_(views) {
    const ComPlcControls& c = port_.controls;
    setObjectName(QStringLiteral("ComPLC"));
    setWindowTitle(Q(c.caption));
    // A font a pixel smaller than the main window's and a small option indicator (below) keep every
    // caption whole in these narrow boxes: "TimeOut" has 40 pixels, the options "7" and "8" have 25.
    setFont(SansFont(10));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(QRgb(BACKGROUND_RGB)));
    setPalette(grey);
    setAutoFillBackground(true);
    setFixedSize(PixelRect(0, 0, CLIENT_WIDTH, CLIENT_HEIGHT).size());

    QGroupBox* frame1 = MakeFrame(this, "Frame1", "Puerto", PixelRect(60, 0, 915, 1815));
    std::array<QRect, 6> commRects;
    for (int i = 0; i < 6; ++i) commRects[i] = PixelRect(120, 240 + 240 * i, i == 2 ? 375 : 495, 240);
    MakeOptions(this, port_, views_, opComm_, c.opComm, frame1, "opComm", commRects,
                &PortControl::OptionClicked_opComm);

    QGroupBox* frame2 = MakeFrame(this, "Frame2", "Baudios", PixelRect(60, 1860, 1755, 735));
    MakeOptions(this, port_, views_, opBaudios_, c.opBaudios, frame2, "opBaudios",
                {PixelRect(120, 180, 735, 240), PixelRect(120, 420, 735, 240), PixelRect(960, 180, 735, 240),
                 PixelRect(960, 420, 735, 240)},
                &PortControl::OptionClicked_opBaudios);

    QGroupBox* advanced = MakeFrame(this, "frAvanzadas", "Avanzadas", PixelRect(1020, 0, 3435, 1815));
    const std::array<QRect, 2> pairRects{PixelRect(120, 240, 375, 240), PixelRect(600, 240, 375, 240)};
    MakeOptions(this, port_, views_, opPalabra_, c.opPalabra,
                MakeFrame(advanced, "Frame5", "Palabra", PixelRect(60, 240, 1095, 615)), "opPalabra",
                pairRects, &PortControl::OptionClicked_opPalabra);
    MakeOptions(this, port_, views_, opStopBit_, c.opStopBit,
                MakeFrame(advanced, "Frame7", "Stop bit", PixelRect(1200, 240, 1095, 615)), "opStopBit",
                pairRects, &PortControl::OptionClicked_opStopBit);
    MakeOptions(this, port_, views_, opDTR_, c.opDTR,
                MakeFrame(advanced, "Frame4", "DTR", PixelRect(2340, 240, 1035, 615)), "opDTR", pairRects,
                &PortControl::OptionClicked_opDTR);
    MakeOptions(this, port_, views_, opParidad_, c.opParidad,
                MakeFrame(advanced, "Frame6", "Paridad", PixelRect(60, 900, 1095, 840)), "opParidad",
                {PixelRect(120, 240, 375, 240), PixelRect(120, 480, 375, 240), PixelRect(600, 240, 375, 240),
                 PixelRect(600, 480, 375, 240)},
                &PortControl::OptionClicked_opParidad);

    MakeLabel(advanced, "Label2", "Delay", PixelRect(1260, 840, 405, 195));
    lbDelay_ = MakeLabel(advanced, "lbDelay", c.lbDelay.caption, PixelRect(1800, 840, 390, 195));
    adjDelay_ = MakeScrollBar(advanced, "adjDelay", c.adjDelay, PixelRect(1260, 1020, 2115, 240));
    MakeLabel(advanced, "Label3", "TimeOut", PixelRect(1260, 1320, 600, 195));
    lbTimeOut_ = MakeLabel(advanced, "lbTimeOut", c.lbTimeOut.caption, PixelRect(1860, 1320, 375, 195));
    adjTimeOut_ = MakeScrollBar(advanced, "adjTimeOut", c.adjTimeOut, PixelRect(1260, 1500, 2115, 240));
    // valueChanged is blocked while refresh() sets the value, so only the user's moves arrive here.
    connect(adjDelay_, &QScrollBar::valueChanged, this, [this](int value) {
        port_.ScrollChanged_adjDelay(value);
        views_.refreshAll();
    });
    connect(adjTimeOut_, &QScrollBar::valueChanged, this, [this](int value) {
        port_.ScrollChanged_adjTimeOut(value);
        views_.refreshAll();
    });

    cmdAceptar_ = new QPushButton(Q(c.cmdAceptar.caption), this);
    cmdAceptar_->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar_->setGeometry(PixelRect(3240, 1860, 1215, 720));
    connect(cmdAceptar_, &QPushButton::clicked, this, [this] {
        port_.Aceptar();
        views_.refreshAll();
    });

    label1_ = MakeLabel(this, "Label1", CREDITS_LABEL, PixelRect(60, 2700, 1875, 210));
    label1_->setFont(SansFont(11));  // "Arial" 8 pt
    label1_->installEventFilter(this);

    auto* optionStyle = new SmallOptionStyle;
    optionStyle->setParent(this);
    for (QRadioButton* option : findChildren<QRadioButton*>()) option->setStyle(optionStyle);

    viewId_ = views_.add([this] { refresh(); });
    refresh();
}

ComPlcWindow::~ComPlcWindow() { views_.remove(viewId_); }

void ComPlcWindow::refresh() {
    const ComPlcControls& c = port_.controls;
    const QString caption = Q(c.caption);
    if (windowTitle() != caption) setWindowTitle(caption);

    SyncOptions(opComm_, c.opComm);
    SyncOptions(opBaudios_, c.opBaudios);
    SyncOptions(opPalabra_, c.opPalabra);
    SyncOptions(opStopBit_, c.opStopBit);
    SyncOptions(opDTR_, c.opDTR);
    SyncOptions(opParidad_, c.opParidad);
    SyncLabel(lbDelay_, c.lbDelay);
    SyncLabel(lbTimeOut_, c.lbTimeOut);
    SyncScrollBar(adjDelay_, c.adjDelay);
    SyncScrollBar(adjTimeOut_, c.adjTimeOut);

    const QString accept = Q(c.cmdAceptar.caption);
    if (cmdAceptar_->text() != accept) cmdAceptar_->setText(accept);
    if (cmdAceptar_->isEnabled() != c.cmdAceptar.enabled) cmdAceptar_->setEnabled(c.cmdAceptar.enabled);
    if (cmdAceptar_->isVisibleTo(this) != c.cmdAceptar.visible) cmdAceptar_->setVisible(c.cmdAceptar.visible);

    // Placed where the core says, only when that changes, so that a window the user moved stays.
    if (!SameRect(placed_, c.window.rect)) {
        placed_ = c.window.rect;
        move(PixelRect(placed_).topLeft());
    }
    if (c.window.visible && !isVisible()) {
        setWindowModality(c.window.modal ? Qt::ApplicationModal : Qt::NonModal);
        show();
        activateWindow();
    } else if (!c.window.visible && isVisible()) {
        hide();
    }
}

void ComPlcWindow::closeEvent(QCloseEvent* event) {
    // The core decides what closing means; refresh() then hides the window.
    event->ignore();
    port_.WindowClosed();
    views_.refreshAll();
}

bool ComPlcWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label1_ && event->type() == QEvent::MouseButtonDblClick) {
        port_.Label1DoubleClick();
        views_.refreshAll();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace visor

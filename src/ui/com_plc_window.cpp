#include "ui/com_plc_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "platform/qt/qt_serial_port.h"
#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

namespace {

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

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, const QRect& rect) {
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(rect);
    return frame;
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

}  // namespace

// One option group: element i of `name` inside `frame`, its click forwarded to `handler`(i).
template <std::size_t N>
void ComPlcWindow::makeOptions(std::array<QRadioButton*, N>& buttons,
                               const std::array<OptionButton, N>& model, QWidget* frame, const char* name,
                               const std::array<QRect, N>& rects, void (PortControl::*handler)(int)) {
    for (std::size_t i = 0; i < N; ++i) {
        auto* button = new QRadioButton(Q(model[i].caption), frame);
        button->setObjectName(Indexed(name, i));
        button->setGeometry(rects[i]);
        button->setChecked(model[i].selected);
        const int index = static_cast<int>(i);
        connect(button, &QRadioButton::clicked, this, [this, handler, index] {
            PortControl& port = port_;
            run([&port, handler, index] { (port.*handler)(index); });
        });
        buttons[i] = button;
    }
}

ComPlcWindow::ComPlcWindow(PortControl& port, ViewRefresh& views, QWidget* parent)
    // A font a pixel smaller than the main window's and a small option indicator (below) keep every
    // caption whole in these narrow boxes: "TimeOut" has 40 pixels, the options "7" and "8" have 25.
    : WindowBase(views, port.controls, port.controls.window, parent,
                 {.name = QStringLiteral("ComPLC"), .fontPixels = 10}),
      port_(port) {
    const ComPlcControls& c = port_.controls;

    QGroupBox* frame1 = MakeFrame(this, "Frame1", "Puerto", PixelRect(60, 0, 915, 1815));
    std::array<QRect, 6> commRects;
    for (int i = 0; i < 6; ++i) commRects[i] = PixelRect(120, 240 + 240 * i, i == 2 ? 375 : 495, 240);
    makeOptions(opComm_, c.opComm, frame1, "opComm", commRects, &PortControl::OptionClicked_opComm);
    for (std::size_t i = 0; i < opComm_.size(); ++i)
        opComm_[i]->setToolTip(Q(QtSerialPort::DeviceForPort(static_cast<int>(i) + 1)));

    QGroupBox* frame2 = MakeFrame(this, "Frame2", "Baudios", PixelRect(60, 1860, 1755, 735));
    makeOptions(opBaudios_, c.opBaudios, frame2, "opBaudios",
                {PixelRect(120, 180, 735, 240), PixelRect(120, 420, 735, 240), PixelRect(960, 180, 735, 240),
                 PixelRect(960, 420, 735, 240)},
                &PortControl::OptionClicked_opBaudios);

    QGroupBox* advanced = MakeFrame(this, "frAvanzadas", "Avanzadas", PixelRect(1020, 0, 3435, 1815));
    const std::array<QRect, 2> pairRects{PixelRect(120, 240, 375, 240), PixelRect(600, 240, 375, 240)};
    makeOptions(opPalabra_, c.opPalabra,
                MakeFrame(advanced, "Frame5", "Palabra", PixelRect(60, 240, 1095, 615)), "opPalabra",
                pairRects, &PortControl::OptionClicked_opPalabra);
    makeOptions(opStopBit_, c.opStopBit,
                MakeFrame(advanced, "Frame7", "Stop bit", PixelRect(1200, 240, 1095, 615)), "opStopBit",
                pairRects, &PortControl::OptionClicked_opStopBit);
    makeOptions(opDTR_, c.opDTR, MakeFrame(advanced, "Frame4", "DTR", PixelRect(2340, 240, 1035, 615)),
                "opDTR", pairRects, &PortControl::OptionClicked_opDTR);
    makeOptions(opParidad_, c.opParidad,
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
    connect(adjDelay_, &QScrollBar::valueChanged, this,
            [this](int value) { run([this, value] { port_.ScrollChanged_adjDelay(value); }); });
    connect(adjTimeOut_, &QScrollBar::valueChanged, this,
            [this](int value) { run([this, value] { port_.ScrollChanged_adjTimeOut(value); }); });

    cmdAceptar_ = new QPushButton(Q(c.cmdAceptar.caption), this);
    cmdAceptar_->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar_->setGeometry(PixelRect(3240, 1860, 1215, 720));
    connect(cmdAceptar_, &QPushButton::clicked, this, [this] { run([this] { port_.Aceptar(); }); });

    label1_ = MakeLabel(this, "Label1", CREDITS_LABEL, PixelRect(60, 2700, 1875, 210));
    label1_->setFont(SansFont(11));  // "Arial" 8 pt
    label1_->installEventFilter(this);

    auto* optionStyle = new SmallOptionStyle;
    optionStyle->setParent(this);
    for (QRadioButton* option : findChildren<QRadioButton*>()) option->setStyle(optionStyle);

    startRefreshing();
}

void ComPlcWindow::refreshWidgets() {
    const ComPlcControls& c = port_.controls;
    Apply(opComm_, c.opComm);
    Apply(opBaudios_, c.opBaudios);
    Apply(opPalabra_, c.opPalabra);
    Apply(opStopBit_, c.opStopBit);
    Apply(opDTR_, c.opDTR);
    Apply(opParidad_, c.opParidad);
    Apply(lbDelay_, c.lbDelay);
    Apply(lbTimeOut_, c.lbTimeOut);
    Apply(adjDelay_, c.adjDelay);
    Apply(adjTimeOut_, c.adjTimeOut);
    Apply(cmdAceptar_, c.cmdAceptar);
}

bool ComPlcWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label1_ && event->type() == QEvent::MouseButtonDblClick) {
        run([this] { port_.Label1DoubleClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace visor

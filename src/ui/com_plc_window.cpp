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

// The places of an option group's buttons in their frame, in twips.
template <std::size_t N>
using OptionPlaces = std::array<Rect, N>;

}  // namespace

ComPlcWindow::ComPlcWindow(PortControl& port, ViewRefresh& views, QWidget* parent)
    // A font a pixel smaller than the main window's and a small option indicator (below) keep every
    // caption whole in these narrow boxes: "TimeOut" has 40 pixels, the options "7" and "8" have 25.
    : WindowBase(views, port.controls, port.controls.window, parent,
                 {.name = QStringLiteral("ComPLC"), .flags = OWNED_DIALOG, .fontPixels = 10}),
      port_(port) {
    const ComPlcWindowControls& c = port_.controls;

    // One option group: element i of `name` inside `frame`, its click going to `clicked`(i).
    auto options = [this]<std::size_t N>(Options<N>& buttons, const std::array<OptionButton, N>& model,
                                         QWidget* frame, const char* name, const OptionPlaces<N>& places,
                                         void (PortControl::*clicked)(int)) {
        for (std::size_t i = 0; i < N; ++i) {
            const Rect& r = places[i];
            buttons[i] = Place(new QRadioButton(Q(model[i].caption), frame), Indexed(name, i), r.left, r.top,
                               r.width, r.height);
            buttons[i]->setChecked(model[i].selected);
            connectToCore(buttons[i], &QRadioButton::clicked,
                          [&port = port_, clicked, i] { (port.*clicked)(static_cast<int>(i)); });
        }
    };

    QGroupBox* frame1 = Place(new QGroupBox(QStringLiteral("Puerto"), this), "Frame1", 60, 0, 915, 1815);
    OptionPlaces<6> commPlaces;
    for (int i = 0; i < 6; ++i) commPlaces[i] = Rect{120, 240 + 240 * i, i == 2 ? 375 : 495, 240};
    options(opComm_, c.opComm, frame1, "opComm", commPlaces, &PortControl::OptionClicked_opComm);
    for (std::size_t i = 0; i < opComm_.size(); ++i)
        opComm_[i]->setToolTip(Q(QtSerialPort::DeviceForPort(static_cast<int>(i) + 1)));

    QGroupBox* frame2 = Place(new QGroupBox(QStringLiteral("Baudios"), this), "Frame2", 60, 1860, 1755, 735);
    options(opBaudios_, c.opBaudios, frame2, "opBaudios",
            {Rect{120, 180, 735, 240}, Rect{120, 420, 735, 240}, Rect{960, 180, 735, 240},
             Rect{960, 420, 735, 240}},
            &PortControl::OptionClicked_opBaudios);

    QGroupBox* advanced =
        Place(new QGroupBox(QStringLiteral("Avanzadas"), this), "frAvanzadas", 1020, 0, 3435, 1815);
    const OptionPlaces<2> pairPlaces{Rect{120, 240, 375, 240}, Rect{600, 240, 375, 240}};
    auto* frame5 = Place(new QGroupBox(QStringLiteral("Palabra"), advanced), "Frame5", 60, 240, 1095, 615);
    auto* frame7 = Place(new QGroupBox(QStringLiteral("Stop bit"), advanced), "Frame7", 1200, 240, 1095, 615);
    auto* frame4 = Place(new QGroupBox(QStringLiteral("DTR"), advanced), "Frame4", 2340, 240, 1035, 615);
    auto* frame6 = Place(new QGroupBox(QStringLiteral("Paridad"), advanced), "Frame6", 60, 900, 1095, 840);
    options(opPalabra_, c.opPalabra, frame5, "opPalabra", pairPlaces, &PortControl::OptionClicked_opPalabra);
    options(opStopBit_, c.opStopBit, frame7, "opStopBit", pairPlaces, &PortControl::OptionClicked_opStopBit);
    options(opDTR_, c.opDTR, frame4, "opDTR", pairPlaces, &PortControl::OptionClicked_opDTR);
    options(opParidad_, c.opParidad, frame6, "opParidad",
            {Rect{120, 240, 375, 240}, Rect{120, 480, 375, 240}, Rect{600, 240, 375, 240},
             Rect{600, 480, 375, 240}},
            &PortControl::OptionClicked_opParidad);

    Place(new QLabel(QStringLiteral("Delay"), advanced), "Label2", 1260, 840, 405, 195);
    lbDelay_ = Place(new QLabel(Q(c.lbDelay.caption), advanced), "lbDelay", 1800, 840, 390, 195);
    adjDelay_ = Place(new QScrollBar(Qt::Horizontal, advanced), "adjDelay", 1260, 1020, 2115, 240);
    Place(new QLabel(QStringLiteral("TimeOut"), advanced), "Label3", 1260, 1320, 600, 195);
    lbTimeOut_ = Place(new QLabel(Q(c.lbTimeOut.caption), advanced), "lbTimeOut", 1860, 1320, 375, 195);
    adjTimeOut_ = Place(new QScrollBar(Qt::Horizontal, advanced), "adjTimeOut", 1260, 1500, 2115, 240);
    Apply(adjDelay_, c.adjDelay);
    Apply(adjTimeOut_, c.adjTimeOut);
    // valueChanged is blocked while refresh() sets the value, so only the user's moves arrive here.
    connectToCore(adjDelay_, &QScrollBar::valueChanged,
                  [this](int value) { port_.ScrollChanged_adjDelay(value); });
    connectToCore(adjTimeOut_, &QScrollBar::valueChanged,
                  [this](int value) { port_.ScrollChanged_adjTimeOut(value); });

    cmdAceptar_ = Place(new QPushButton(Q(c.cmdAceptar.caption), this), "cmdAceptar", 3240, 1860, 1215, 720);
    connectToCore(cmdAceptar_, &QPushButton::clicked, [this] { port_.Aceptar(); });

    label1_ = Place(new QLabel(QString::fromUtf8(CREDITS_LABEL), this), "Label1", 60, 2700, 1875, 210);
    label1_->setFont(SansFont(11));  // "Arial" 8 pt
    label1_->installEventFilter(this);

    auto* optionStyle = new SmallOptionStyle;
    optionStyle->setParent(this);
    for (QRadioButton* option : findChildren<QRadioButton*>()) option->setStyle(optionStyle);

    startRefreshing();
}

void ComPlcWindow::refreshWidgets() {
    const ComPlcWindowControls& c = port_.controls;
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

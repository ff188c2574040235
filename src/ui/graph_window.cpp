#include "ui/graph_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "ui/bind.h"
#include "ui/geometry.h"
#include "ui/picture_box.h"

namespace visor {

namespace {

constexpr unsigned ZOOM_RECTANGLE_RGB = 0xFFFF80;
constexpr unsigned COORDINATE_BOX_RGB = 0x400040;

QString TwoLines(const std::string& text) {
    QString q = Q(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

PictureBox::Overlay Overlay(const OverlayLine& l, unsigned rgb) {
    return {l.x1, l.y1, l.x2, l.y2, QColor(QRgb(rgb))};
}

}  // namespace

QPushButton* GraphWindow::makeButton(const char* name, const Button& model, const QRect& rect,
                                     void (TrendGraph::*action)()) {
    auto* button = new QPushButton(Q(model.caption), this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    connect(button, &QPushButton::clicked, this, [this, action] {
        TrendGraph& trend = trend_;
        run([&trend, action] { (trend.*action)(); });
    });
    return button;
}

QCheckBox* GraphWindow::makeCheck(const char* name, const CheckBox& model, const QRect& rect,
                                  void (TrendGraph::*action)(bool)) {
    auto* box = new QCheckBox(Q(model.caption), this);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    connect(box, &QCheckBox::clicked, this, [this, action](bool checked) {
        TrendGraph& trend = trend_;
        run([&trend, action, checked] { (trend.*action)(checked); });
    });
    return box;
}

// A spin button: two arrow buttons that repeat while held, the decreasing one down (Y) or left
// (X), the increasing one up or right.
void GraphWindow::makeSpin(QWidget* frame, const char* name, GraphSpin spin, const QRect& rect) {
    const bool horizontal = spin == SP_X1 || spin == SP_X10 || spin == SP_XSCALE;
    auto* box = new QWidget(frame);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    auto arrow = [&](Qt::ArrowType type, const char* arrowName, const QRect& place, bool up) {
        auto* b = new QToolButton(box);
        b->setObjectName(QLatin1String(arrowName));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(place);
        connect(b, &QToolButton::clicked, this, [this, spin, up] {
            run([this, spin, up] { up ? trend_.SpinUp(spin) : trend_.SpinDown(spin); });
        });
    };
    const int w = rect.width(), h = rect.height();
    if (horizontal) {
        arrow(Qt::LeftArrow, "down", QRect(0, 0, w / 2, h), false);
        arrow(Qt::RightArrow, "up", QRect(w / 2, 0, w - w / 2, h), true);
    } else {
        arrow(Qt::UpArrow, "up", QRect(0, 0, w, h / 2), true);
        arrow(Qt::DownArrow, "down", QRect(0, h / 2, w, h - h / 2), false);
    }
}

GraphWindow::GraphWindow(TrendGraph& trend, ViewRefresh& views, QWidget* parent)
    // The whole layout fits inside the window's given size, the scale strip below the drawing too.
    : WindowBase(views, trend.controls, trend.controls.window, parent,
                 {.name = QStringLiteral("frmGrafico"),
                  .flags = Qt::Window | Qt::MSWindowsFixedSizeDialogHint,
                  .colours = WindowColours::GreyBackground}),
      trend_(trend) {
    const GraphWindowControls& c = trend_.controls;
    setMouseTracking(true);

    picScaleV_ = new PictureBox(this, PixelRect(0, 0, SCALE_V_WIDTH, GRAPH_AREA_HEIGHT).size());
    picScaleV_->setObjectName(QStringLiteral("picScaleV"));
    picScaleV_->move(0, 0);
    picGr_ = new PictureBox(this, PixelRect(0, 0, GRAPH_AREA_WIDTH, GRAPH_AREA_HEIGHT).size());
    picGr_->setObjectName(QStringLiteral("picGr"));
    picGr_->move(PixelRect(600, 0, 0, 0).topLeft());
    picGr_->setCursor(Qt::CrossCursor);
    picGr_->setMouseTracking(true);
    picScaleH_ = new PictureBox(this, PixelRect(0, 0, SCALE_H_WIDTH, SCALE_H_HEIGHT).size());
    picScaleH_->setObjectName(QStringLiteral("picScaleH"));
    picScaleH_->move(PixelRect(600, 5580, 0, 0).topLeft());
    for (PictureBox* strip : {picScaleV_, picScaleH_}) {
        strip->setMouseTracking(true);
        strip->installEventFilter(this);
    }
    connect(picGr_, &PictureBox::pressed, this,
            [this](int b, float x, float y) { run([this, b, x, y] { trend_.PictureMouseDown(b, x, y); }); });
    connect(picGr_, &PictureBox::moved, this,
            [this](float x, float y) { run([this, x, y] { trend_.PictureMouseMove(x, y); }); });
    connect(picGr_, &PictureBox::released, this,
            [this](int b, float x, float y) { run([this, b, x, y] { trend_.PictureMouseUp(b, x, y); }); });

    label2_ = MakeLabel(this, "Label2", "", PixelRect(0, 5580, 615, 615));
    ApplyColour(label2_, COLOUR_BLACK);
    label2_->setMouseTracking(true);
    label2_->installEventFilter(this);

    lbInd_ = new QLabel(QStringLiteral("??"), picGr_);
    lbInd_->setObjectName(QStringLiteral("lbInd"));
    lbInd_->resize(PixelRect(0, 0, COORDINATE_BOX_WIDTH, COORDINATE_BOX_HEIGHT).size());
    lbInd_->setAlignment(Qt::AlignCenter);
    lbInd_->setAutoFillBackground(true);
    QPalette ind = lbInd_->palette();
    ind.setColor(QPalette::Window, QColor(QRgb(COORDINATE_BOX_RGB)));
    ind.setColor(QPalette::WindowText, Qt::yellow);
    lbInd_->setPalette(ind);
    lbInd_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbInd_->hide();

    lbXY_ = MakeLabel(this, "lbXY", "0", PixelRect(7380, 720, 975, 435));
    lbXY_->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbXY_->setAlignment(Qt::AlignCenter);

    cmdSetG_ = makeButton("cmdSetG", c.cmdSetG, PixelRect(7440, 60, 915, 555), &TrendGraph::Seteos);
    cmdRedibujar_ =
        makeButton("cmdRedibujar", c.cmdRedibujar, PixelRect(8460, 60, 915, 555), &TrendGraph::Redibujar);
    cmdZoomBack_ =
        makeButton("cmdZoomBack", c.cmdZoomBack, PixelRect(8460, 660, 915, 795), &TrendGraph::ZoomBack);
    cmdZoomBack_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    cmdBorrarGrafico_ = makeButton("cmdBorrarGrafico", c.cmdBorrarGrafico, PixelRect(7440, 1200, 915, 255),
                                   &TrendGraph::Borrar);

    // The Y frame: GOTO on the left, the scroll steps by 1K, 100 and 10 in columns, the two zoom
    // steps below the last two.
    frame1_ = new QGroupBox(Q(c.Frame1.caption), this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setGeometry(PixelRect(7380, 1560, 2115, 1395));
    MakeLabel(frame1_, "lbGoto", "GOTO", PixelRect(60, 180, 735, 195));
    txtGoto_ = new QLineEdit(Q(c.txtGoto.text), frame1_);
    txtGoto_->setObjectName(QStringLiteral("txtGoto"));
    txtGoto_->setGeometry(PixelRect(60, 375, 735, 285));
    connect(txtGoto_, &QLineEdit::textEdited, this,
            [this](const QString& t) { run([this, t] { trend_.SetGotoText(t.toStdString()); }); });
    connect(txtGoto_, &QLineEdit::returnPressed, this,
            [this] { run([this] { trend_.GotoKeyPress(KEY_RETURN); }); });
    MakeLabel(frame1_, "lbY1K", "1K", PixelRect(900, 180, 360, 195));
    MakeLabel(frame1_, "lbY100", "100", PixelRect(1320, 180, 360, 195));
    MakeLabel(frame1_, "lbY10", "10", PixelRect(1740, 180, 360, 195));
    makeSpin(frame1_, "spY100", SP_Y100, PixelRect(900, 375, 300, 480));
    makeSpin(frame1_, "spY10", SP_Y10, PixelRect(1320, 375, 300, 480));
    makeSpin(frame1_, "spY1", SP_Y1, PixelRect(1740, 375, 300, 480));
    MakeLabel(frame1_, "lbYScale", "SCALE", PixelRect(60, 960, 735, 195));
    makeSpin(frame1_, "spYScale10", SP_YSCALE10, PixelRect(1320, 900, 300, 420));
    makeSpin(frame1_, "spYScale", SP_YSCALE, PixelRect(1740, 900, 300, 420));

    frame2_ = new QGroupBox(Q(c.Frame2.caption), this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    frame2_->setGeometry(PixelRect(7380, 3000, 2115, 855));
    MakeLabel(frame2_, "lbXScale", "SCALE", PixelRect(60, 180, 600, 195));
    MakeLabel(frame2_, "lbX100", "100", PixelRect(780, 180, 600, 195));
    MakeLabel(frame2_, "lbX10", "10", PixelRect(1440, 180, 600, 195));
    makeSpin(frame2_, "spXScale", SP_XSCALE, PixelRect(60, 420, 600, 300));
    makeSpin(frame2_, "spX10", SP_X10, PixelRect(780, 420, 600, 300));
    makeSpin(frame2_, "spX1", SP_X1, PixelRect(1440, 420, 600, 300));

    chkAutoShift_ = makeCheck("chkAutoShift", c.chkAutoShift, PixelRect(7380, 3900, 1215, 195),
                              &TrendGraph::SetAutoShift);
    chkEjes_ = makeCheck("chkEjes", c.chkEjes, PixelRect(7380, 4140, 1035, 195), &TrendGraph::SetEjes);
    chkViewXYBox_ = makeCheck("chkViewXYBox", c.chkViewXYBox, PixelRect(7380, 4380, 1455, 195),
                              &TrendGraph::SetViewXYBox);
    chkNuevoX_ = makeCheck("chkNuevoX", c.chkNuevoX, PixelRect(7380, 4620, 975, 195), &TrendGraph::SetNuevoX);
    chkAutoCentr_ = makeCheck("chkAutoCentr", c.chkAutoCentr, PixelRect(7380, 4860, 1515, 195),
                              &TrendGraph::SetAutoCentr);
    // Below the switches, where the window had room to spare.
    cmdExportar_ =
        makeButton("cmdExportar", c.cmdExportar, PixelRect(7440, 5280, 1935, 375), &TrendGraph::Exportar);

    trend_.attachSurfaces(picGr_, picScaleV_, picScaleH_);
    startRefreshing();
}

GraphWindow::~GraphWindow() { trend_.attachSurfaces(nullptr, nullptr, nullptr); }

void GraphWindow::refreshWidgets() {
    const GraphWindowControls& c = trend_.controls;
    Apply(cmdSetG_, c.cmdSetG);
    Apply(cmdRedibujar_, c.cmdRedibujar);
    Apply(cmdZoomBack_, c.cmdZoomBack);
    Apply(cmdBorrarGrafico_, c.cmdBorrarGrafico);
    Apply(cmdExportar_, c.cmdExportar);
    Apply(frame1_, c.Frame1);
    Apply(frame2_, c.Frame2);
    Apply(txtGoto_, c.txtGoto);
    Apply(chkAutoShift_, c.chkAutoShift);
    Apply(chkEjes_, c.chkEjes);
    Apply(chkViewXYBox_, c.chkViewXYBox);
    Apply(chkNuevoX_, c.chkNuevoX);
    Apply(chkAutoCentr_, c.chkAutoCentr);
    const QString xy = TwoLines(c.lbXY.caption);
    if (lbXY_->text() != xy) lbXY_->setText(xy);

    std::vector<PictureBox::Overlay> overlays;
    for (const OverlayLine& side : c.Line1)
        if (side.visible) overlays.push_back(Overlay(side, ZOOM_RECTANGLE_RGB));
    for (const OverlayLine* hair : {&c.Line2, &c.Line3})
        if (hair->visible) overlays.push_back(Overlay(*hair, PaletteRgb(COLOUR_BACKGROUND)));
    picGr_->setOverlays(std::move(overlays));

    if (c.lbInd.visible) {
        lbInd_->setText(TwoLines(c.lbInd.caption));
        lbInd_->move(picGr_->toPixels(c.lbInd.left, c.lbInd.top).toPoint());
        lbInd_->show();
    } else {
        lbInd_->hide();
    }
}

// The pointer over the window's background, the strips or the corner square.
bool GraphWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == label2_) {
            run([this] { trend_.CornerMouseMove(); });
        } else if (watched == picScaleV_ || watched == picScaleH_) {
            run([this] { trend_.BackgroundMouseMove(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GraphWindow::mouseMoveEvent(QMouseEvent* event) {
    run([this] { trend_.BackgroundMouseMove(); });
    QWidget::mouseMoveEvent(event);
}

}  // namespace visor

#include "ui/graph_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include "ui/bind.h"
#include "ui/geometry.h"
#include "ui/picture_box.h"
#include "ui/up_down_button.h"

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

GraphWindow::GraphWindow(TrendGraph& trend, ViewRefresh& views, QWidget* parent)
    // The whole layout fits inside the window's given size, the scale strip below the drawing too.
    // A face a pixel smaller than the main window's keeps "Ver coordenadas" whole beside its box.
    : WindowBase(views, trend.controls, trend.controls.window, parent,
                 {.name = QStringLiteral("frmGrafico"),
                  .flags = LARGE_WINDOW | Qt::MSWindowsFixedSizeDialogHint,
                  .colours = WindowColours::GreyBackground,
                  .fontPixels = 10}),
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
    // The horizontal strip lies over the drawing's last row (and the vertical one's): the view
    // and its scale span the rows above it, so the bottom of the range shows.
    const int shownRows = picScaleH_->y() - picGr_->y();
    picGr_->setScaleArea(QSize(picGr_->width(), shownRows));
    picScaleV_->setScaleArea(QSize(picScaleV_->width(), shownRows));
    for (PictureBox* strip : {picScaleV_, picScaleH_}) {
        strip->setMouseTracking(true);
        strip->installEventFilter(this);
    }
    connectToCore(picGr_, &PictureBox::pressed,
                  [this](int b, float x, float y) { trend_.PictureMouseDown(b, x, y); });
    connectToCore(picGr_, &PictureBox::moved, [this](float x, float y) { trend_.PictureMouseMove(x, y); });
    connectToCore(picGr_, &PictureBox::released,
                  [this](int b, float x, float y) { trend_.PictureMouseUp(b, x, y); });

    // The corner square overlaps the first column of the horizontal strip, where its tick at the
    // left edge and the first label are: it lies beneath the strips.
    label2_ = Place(new QLabel(this), "Label2", 0, 5580, 615, 615);
    ApplyColour(label2_, COLOUR_BLACK);
    label2_->setMouseTracking(true);
    label2_->installEventFilter(this);
    label2_->lower();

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

    lbXY_ = Place(new QLabel(QStringLiteral("0"), this), "lbXY", 7380, 720, 975, 435);
    lbXY_->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbXY_->setAlignment(Qt::AlignCenter);

    cmdSetG_ = Place(new QPushButton(Q(c.cmdSetG.caption), this), "cmdSetG", 7440, 60, 915, 555);
    cmdRedibujar_ =
        Place(new QPushButton(Q(c.cmdRedibujar.caption), this), "cmdRedibujar", 8460, 60, 915, 555);
    cmdZoomBack_ = Place(new QPushButton(Q(c.cmdZoomBack.caption), this), "cmdZoomBack", 8460, 660, 915, 795);
    cmdZoomBack_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    cmdBorrarGrafico_ =
        Place(new QPushButton(Q(c.cmdBorrarGrafico.caption), this), "cmdBorrarGrafico", 7440, 1200, 915, 255);
    connectToCore(cmdSetG_, &QPushButton::clicked, [this] { trend_.Seteos(); });
    connectToCore(cmdRedibujar_, &QPushButton::clicked, [this] { trend_.Redibujar(); });
    connectToCore(cmdZoomBack_, &QPushButton::clicked, [this] { trend_.ZoomBack(); });
    connectToCore(cmdBorrarGrafico_, &QPushButton::clicked, [this] { trend_.Borrar(); });

    // A spin button: the decreasing arrow down (Y) or left (X), the increasing one up or right.
    const auto spin = [this](QWidget* frame, const char* name, GraphSpin which, Qt::Orientation orientation,
                             int left, int top, int width, int height) {
        auto* arrows = Place(new UpDownButton(frame, orientation), name, left, top, width, height);
        connectToCore(arrows, &UpDownButton::up, [this, which] { trend_.SpinUp(which); });
        connectToCore(arrows, &UpDownButton::down, [this, which] { trend_.SpinDown(which); });
    };

    // The Y frame: GOTO on the left, the scroll steps by 1K, 100 and 10 in columns, the two zoom
    // steps below the last two.
    frame1_ = Place(new QGroupBox(Q(c.Frame1.caption), this), "Frame1", 7380, 1560, 2115, 1395);
    Place(new QLabel(QStringLiteral("GOTO"), frame1_), "lbGoto", 60, 180, 735, 195);
    txtGoto_ = Place(new QLineEdit(Q(c.txtGoto.text), frame1_), "txtGoto", 60, 375, 735, 285);
    connectToCore(txtGoto_, &QLineEdit::textEdited,
                  [this](const QString& t) { trend_.SetGotoText(t.toStdString()); });
    connectToCore(txtGoto_, &QLineEdit::returnPressed, [this] { trend_.GotoKeyPress(KEY_RETURN); });
    Place(new QLabel(QStringLiteral("1K"), frame1_), "lbY1K", 900, 180, 360, 195);
    Place(new QLabel(QStringLiteral("100"), frame1_), "lbY100", 1320, 180, 360, 195);
    Place(new QLabel(QStringLiteral("10"), frame1_), "lbY10", 1740, 180, 360, 195);
    spin(frame1_, "spY100", SP_Y100, Qt::Vertical, 900, 375, 300, 480);
    spin(frame1_, "spY10", SP_Y10, Qt::Vertical, 1320, 375, 300, 480);
    spin(frame1_, "spY1", SP_Y1, Qt::Vertical, 1740, 375, 300, 480);
    Place(new QLabel(QStringLiteral("SCALE"), frame1_), "lbYScale", 60, 960, 735, 195);
    spin(frame1_, "spYScale10", SP_YSCALE10, Qt::Vertical, 1320, 900, 300, 420);
    spin(frame1_, "spYScale", SP_YSCALE, Qt::Vertical, 1740, 900, 300, 420);

    frame2_ = Place(new QGroupBox(Q(c.Frame2.caption), this), "Frame2", 7380, 3000, 2115, 855);
    Place(new QLabel(QStringLiteral("SCALE"), frame2_), "lbXScale", 60, 180, 600, 195);
    Place(new QLabel(QStringLiteral("100"), frame2_), "lbX100", 780, 180, 600, 195);
    Place(new QLabel(QStringLiteral("10"), frame2_), "lbX10", 1440, 180, 600, 195);
    spin(frame2_, "spXScale", SP_XSCALE, Qt::Horizontal, 60, 420, 600, 300);
    spin(frame2_, "spX10", SP_X10, Qt::Horizontal, 780, 420, 600, 300);
    spin(frame2_, "spX1", SP_X1, Qt::Horizontal, 1440, 420, 600, 300);

    chkAutoShift_ =
        Place(new QCheckBox(Q(c.chkAutoShift.caption), this), "chkAutoShift", 7380, 3900, 1215, 195);
    chkEjes_ = Place(new QCheckBox(Q(c.chkEjes.caption), this), "chkEjes", 7380, 4140, 1035, 195);
    chkViewXYBox_ =
        Place(new QCheckBox(Q(c.chkViewXYBox.caption), this), "chkViewXYBox", 7380, 4380, 1455, 195);
    chkNuevoX_ = Place(new QCheckBox(Q(c.chkNuevoX.caption), this), "chkNuevoX", 7380, 4620, 975, 195);
    chkAutoCentr_ =
        Place(new QCheckBox(Q(c.chkAutoCentr.caption), this), "chkAutoCentr", 7380, 4860, 1515, 195);
    connectToCore(chkAutoShift_, &QCheckBox::clicked, [this](bool on) { trend_.SetAutoShift(on); });
    connectToCore(chkEjes_, &QCheckBox::clicked, [this](bool on) { trend_.SetEjes(on); });
    connectToCore(chkViewXYBox_, &QCheckBox::clicked, [this](bool on) { trend_.SetViewXYBox(on); });
    connectToCore(chkNuevoX_, &QCheckBox::clicked, [this](bool on) { trend_.SetNuevoX(on); });
    connectToCore(chkAutoCentr_, &QCheckBox::clicked, [this](bool on) { trend_.SetAutoCentr(on); });
    // Below the switches, where the window had room to spare.
    cmdExportar_ =
        Place(new QPushButton(Q(c.cmdExportar.caption), this), "cmdExportar", 7440, 5280, 1935, 375);
    connectToCore(cmdExportar_, &QPushButton::clicked, [this] { trend_.Exportar(); });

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
            // A label passes the pointer on to its window, whose background hides the coordinate
            // box: the corner square hides only the crosshair.
            run([this] { trend_.CornerMouseMove(); });
            return true;
        }
        if (watched == picScaleV_ || watched == picScaleH_) {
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

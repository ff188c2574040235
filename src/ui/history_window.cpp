#include "ui/history_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "graphs/graph_settings.h"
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

HistoryWindow::HistoryWindow(HistoryForm& history, ViewRefresh& views, QWidget* parent)
    : WindowBase(views, history.controls, history.controls.window, parent,
                 {.name = QStringLiteral("frmRegistroHistorico"),
                  .flags = LARGE_WINDOW | Qt::MSWindowsFixedSizeDialogHint,
                  .colours = WindowColours::GreyBackground,
                  .fontPixels = 10}),
      history_(history) {
    const HistoryWindowControls& c = history_.controls;
    setMouseTracking(true);

    // The drawing and its strips where the trend graph has them.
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
    const int shownRows = picScaleH_->y() - picGr_->y();
    picGr_->setScaleArea(QSize(picGr_->width(), shownRows));
    picScaleV_->setScaleArea(QSize(picScaleV_->width(), shownRows));
    for (PictureBox* strip : {picScaleV_, picScaleH_}) {
        strip->setMouseTracking(true);
        strip->installEventFilter(this);
    }
    connectToCore(picGr_, &PictureBox::pressed,
                  [this](int b, float x, float y) { history_.PictureMouseDown(b, x, y); });
    connectToCore(picGr_, &PictureBox::moved, [this](float x, float y) { history_.PictureMouseMove(x, y); });
    connectToCore(picGr_, &PictureBox::released,
                  [this](int b, float x, float y) { history_.PictureMouseUp(b, x, y); });
    corner_ = Place(new QLabel(this), "Label2", 0, 5580, 615, 615);
    ApplyColour(corner_, COLOUR_BLACK);
    corner_->setMouseTracking(true);
    corner_->installEventFilter(this);
    corner_->lower();

    lbInd_ = new QLabel(QStringLiteral("??"), picGr_);
    lbInd_->setObjectName(QStringLiteral("lbInd"));
    lbInd_->resize(PixelRect(0, 0, HISTORY_BOX_WIDTH, COORDINATE_BOX_HEIGHT).size());
    lbInd_->setAlignment(Qt::AlignCenter);
    lbInd_->setAutoFillBackground(true);
    QPalette ind = lbInd_->palette();
    ind.setColor(QPalette::Window, QColor(QRgb(COORDINATE_BOX_RGB)));
    ind.setColor(QPalette::WindowText, Qt::yellow);
    lbInd_->setPalette(ind);
    lbInd_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbInd_->hide();

    constexpr int L = HISTORY_SIDE_LEFT, W = HISTORY_SIDE_WIDTH, HALF = (HISTORY_SIDE_WIDTH - 60) / 2;
    cmdAbrir_ = Place(new QPushButton(Q(c.cmdAbrir.caption), this), "cmdAbrir", L, 60, HALF, 375);
    cmdExportar_ =
        Place(new QPushButton(Q(c.cmdExportar.caption), this), "cmdExportar", L + HALF + 60, 60, HALF, 375);
    cmdTodo_ = Place(new QPushButton(Q(c.cmdTodo.caption), this), "cmdTodo", L, 495, HALF, 375);
    cmdZoomBack_ =
        Place(new QPushButton(Q(c.cmdZoomBack.caption), this), "cmdZoomBack", L + HALF + 60, 495, HALF, 375);
    cmdZoomBack_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    connectToCore(cmdAbrir_, &QPushButton::clicked, [this] { history_.Abrir(); });
    connectToCore(cmdExportar_, &QPushButton::clicked, [this] { history_.Exportar(); });
    connectToCore(cmdTodo_, &QPushButton::clicked, [this] { history_.Todo(); });
    connectToCore(cmdZoomBack_, &QPushButton::clicked, [this] { history_.ZoomBack(); });

    Place(new QLabel(QStringLiteral("Curvas"), this), "lbCurvas", L, 960, W, 195);
    for (int i = 0; i < HISTORY_CURVE_COUNT; ++i) {
        const int top = 1170 + i * 345;
        auto* swatch =
            Place(new QLabel(this), Indexed("lbColor", static_cast<std::size_t>(i)), L, top + 45, 180, 210);
        swatch->setAutoFillBackground(true);
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, QColor(QRgb(PaletteRgb(CurveColour(i)))));
        swatch->setPalette(p);
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* list = Place(new QComboBox(this), Indexed("cboCurva", static_cast<std::size_t>(i)), L + 240,
                           top, W - 240, 300);
        list->setMaxVisibleItems(20);
        cboCurva_[static_cast<std::size_t>(i)] = list;
        connectToCore(list, QOverload<int>::of(&QComboBox::activated),
                      [this, i](int index) { history_.SetCurve(i, index); });
    }
    chkAutoShift_ = Place(new QCheckBox(Q(c.chkAutoShift.caption), this), "chkAutoShift", L, 4000, W, 255);
    chkEjes_ = Place(new QCheckBox(Q(c.chkEjes.caption), this), "chkEjes", L, 4270, W, 255);
    chkViewXYBox_ = Place(new QCheckBox(Q(c.chkViewXYBox.caption), this), "chkViewXYBox", L, 4540, W, 255);
    connectToCore(chkAutoShift_, &QCheckBox::clicked, [this](bool on) { history_.SetAutoShift(on); });
    connectToCore(chkEjes_, &QCheckBox::clicked, [this](bool on) { history_.SetEjes(on); });
    connectToCore(chkViewXYBox_, &QCheckBox::clicked, [this](bool on) { history_.SetViewXYBox(on); });
    lbXY_ = Place(new QLabel(this), "lbXY", L, 4860, W, 540);
    lbXY_->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbXY_->setAlignment(Qt::AlignCenter);
    lbXY_->setWordWrap(true);

    // Below the picture, the graph's Y and X frames: the same spin buttons, GOTO for the bottom
    // edge, and on the time axis a time to go to.
    const auto spin = [this](QWidget* frame, const char* name, HistorySpin which, Qt::Orientation orientation,
                             int left, int top, int width, int height) {
        auto* arrows = Place(new UpDownButton(frame, orientation), name, left, top, width, height);
        connectToCore(arrows, &UpDownButton::up, [this, which] { history_.SpinUp(which); });
        connectToCore(arrows, &UpDownButton::down, [this, which] { history_.SpinDown(which); });
    };
    constexpr int F = HISTORY_FRAMES_TOP, FH = HISTORY_FRAMES_HEIGHT;
    frame1_ = Place(new QGroupBox(Q(c.Frame1.caption), this), "Frame1", 60, F, 3000, FH);
    Place(new QLabel(QStringLiteral("GOTO"), frame1_), "lbGoto", 60, 180, 735, 195);
    txtGoto_ = Place(new QLineEdit(Q(c.txtGoto.text), frame1_), "txtGoto", 60, 420, 735, 285);
    connectToCore(txtGoto_, &QLineEdit::textEdited,
                  [this](const QString& t) { history_.SetGotoText(t.toStdString()); });
    connectToCore(txtGoto_, &QLineEdit::returnPressed, [this] { history_.GotoKeyPress(KEY_RETURN); });
    Place(new QLabel(QStringLiteral("1K"), frame1_), "lbY1K", 900, 180, 360, 195);
    Place(new QLabel(QStringLiteral("100"), frame1_), "lbY100", 1320, 180, 360, 195);
    Place(new QLabel(QStringLiteral("10"), frame1_), "lbY10", 1740, 180, 360, 195);
    spin(frame1_, "spY100", HS_Y1K, Qt::Vertical, 900, 375, 300, 480);
    spin(frame1_, "spY10", HS_Y100, Qt::Vertical, 1320, 375, 300, 480);
    spin(frame1_, "spY1", HS_Y10, Qt::Vertical, 1740, 375, 300, 480);
    Place(new QLabel(QStringLiteral("SCALE"), frame1_), "lbYScale", 2220, 180, 720, 195);
    spin(frame1_, "spYScale10", HS_YSCALE100, Qt::Vertical, 2220, 375, 300, 480);
    spin(frame1_, "spYScale", HS_YSCALE10, Qt::Vertical, 2640, 375, 300, 480);

    frame2_ = Place(new QGroupBox(Q(c.Frame2.caption), this), "Frame2", 3120, F, L - 3180, FH);
    Place(new QLabel(QStringLiteral("Ir a"), frame2_), "lbIrA", 60, 180, 1740, 195);
    txtIrA_ = Place(new QLineEdit(Q(c.txtIrA.text), frame2_), "txtIrA", 60, 420, 1740, 285);
    txtIrA_->setPlaceholderText(QStringLiteral("dd/mm/aaaa hh:mm:ss"));
    connectToCore(txtIrA_, &QLineEdit::textEdited,
                  [this](const QString& t) { history_.SetIrAText(t.toStdString()); });
    connectToCore(txtIrA_, &QLineEdit::returnPressed, [this] { history_.IrAKeyPress(KEY_RETURN); });
    Place(new QLabel(QStringLiteral("SCALE"), frame2_), "lbXScale", 1920, 180, 600, 195);
    Place(new QLabel(QStringLiteral("100%"), frame2_), "lbX100", 2640, 180, 600, 195);
    Place(new QLabel(QStringLiteral("10%"), frame2_), "lbX10", 3360, 180, 600, 195);
    spin(frame2_, "spXScale", HS_XSCALE, Qt::Horizontal, 1920, 420, 600, 300);
    spin(frame2_, "spX10", HS_X100, Qt::Horizontal, 2640, 420, 600, 300);
    spin(frame2_, "spX1", HS_X10, Qt::Horizontal, 3360, 420, 600, 300);

    lbEstado_ = Place(new QLabel(this), "lbEstado", 60, HISTORY_STATUS_TOP, L - 120, 300);
    lbEstado_->setTextFormat(Qt::PlainText);
    lbEstado_->setWordWrap(false);
    prgLectura_ = Place(new QProgressBar(this), "prgLectura", L, HISTORY_STATUS_TOP, HALF, 285);
    prgLectura_->setRange(0, 100);
    prgLectura_->hide();
    cmdCancelar_ = Place(new QPushButton(Q(c.cmdCancelar.caption), this), "cmdCancelar", L + HALF + 60,
                         HISTORY_STATUS_TOP - 15, HALF, 315);
    connectToCore(cmdCancelar_, &QPushButton::clicked, [this] { history_.Cancelar(); });
    onCommand(c.savePicture, [this] { savePicture(); });

    history_.attachSurfaces(picGr_, picScaleV_, picScaleH_);
    startRefreshing();
}

HistoryWindow::~HistoryWindow() { history_.attachSurfaces(nullptr, nullptr, nullptr); }

QImage HistoryWindow::picture() {
    const QImage& drawing = picGr_->image();
    QImage whole(picGr_->x() + picGr_->width(), picScaleH_->y() + picScaleH_->height(), QImage::Format_RGB32);
    whole.fill(Qt::black);
    QPainter painter(&whole);
    painter.drawImage(picScaleV_->pos(), picScaleV_->image());
    painter.drawImage(picGr_->pos(), drawing);
    painter.drawImage(picScaleH_->pos(), picScaleH_->image());
    return whole;
}

void HistoryWindow::savePicture() {
    const std::string& path = history_.controls.picturePath;
    if (!picture().save(Q(path), "PNG"))
        history_.SetStatus("No se pudo guardar la imagen " + path + ".", true);
}

void HistoryWindow::refreshWidgets() {
    const HistoryWindowControls& c = history_.controls;
    Apply(cmdAbrir_, c.cmdAbrir);
    Apply(cmdTodo_, c.cmdTodo);
    Apply(cmdZoomBack_, c.cmdZoomBack);
    Apply(cmdExportar_, c.cmdExportar);
    Apply(cmdCancelar_, c.cmdCancelar);
    Apply(chkAutoShift_, c.chkAutoShift);
    Apply(chkEjes_, c.chkEjes);
    Apply(chkViewXYBox_, c.chkViewXYBox);
    Apply(frame1_, c.Frame1);
    Apply(frame2_, c.Frame2);
    Apply(txtGoto_, c.txtGoto);
    Apply(txtIrA_, c.txtIrA);
    for (int i = 0; i < HISTORY_CURVE_COUNT; ++i)
        Apply(cboCurva_[static_cast<std::size_t>(i)], c.cboCurva[static_cast<std::size_t>(i)]);
    const QString xy = TwoLines(c.lbXY.caption);
    if (lbXY_->text() != xy) lbXY_->setText(xy);
    Apply(lbEstado_, c.lbEstado);
    lbEstado_->setToolTip(Q(c.lbEstado.caption));
    QPalette status = palette();
    if (c.statusProblem) status.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
    if (lbEstado_->palette().color(QPalette::WindowText) != status.color(QPalette::WindowText))
        lbEstado_->setPalette(status);
    prgLectura_->setVisible(c.prgLectura.visible);
    prgLectura_->setValue(c.prgLectura.value);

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

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove &&
        (watched == corner_ || watched == picScaleV_ || watched == picScaleH_))
        run([this] { history_.BackgroundMouseMove(); });
    return QWidget::eventFilter(watched, event);
}

void HistoryWindow::mouseMoveEvent(QMouseEvent* event) {
    run([this] { history_.BackgroundMouseMove(); });
    QWidget::mouseMoveEvent(event);
}

}  // namespace visor

#include "ui/graph_settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

namespace {

constexpr int ROW_TOP = 2160;
constexpr int ROW_STEP = 300;

// The frame around the range boxes with its two axes, the leaders from the boxes to the edges
// they set, and the leaders from the column headings to their switches. Decoration only.
class AxesPicture : public QWidget {
public:
    explicit AxesPicture(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        auto px = [](int twips) { return TwipsToPixels(twips); };
        auto line = [&](int x1, int y1, int x2, int y2) { p.drawLine(px(x1), px(y1), px(x2), px(y2)); };
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(PixelRect(60, 60, 3675, 1575).adjusted(0, 0, -1, -1));
        p.setPen(QPen(QColor(0x00, 0x00, 0xFF), 1));
        line(420, 1200, 420, 150);  // vertical axis with its arrow head
        line(420, 150, 360, 270);
        line(420, 150, 480, 270);
        line(420, 1200, 1440, 1200);  // horizontal axis with its arrow head
        line(1440, 1200, 1320, 1140);
        line(1440, 1200, 1320, 1260);
        p.setPen(QPen(QColor(0x00, 0x80, 0x00), 1));
        line(540, 262, 420, 180);      // top value to the top of the axis
        line(540, 742, 420, 900);      // bottom value to its lower end
        line(457, 1260, 420, 1200);    // left value to the origin
        line(1027, 1260, 1440, 1200);  // right value to the end of the horizontal axis
        p.setPen(QPen(Qt::black, 1));
        line(1995, 1777, 2527, 2160);  // "Solo Byte" to its column
        line(1815, 1957, 2287, 2160);  // "Dibujar"
        line(2880, 1777, 2767, 2160);  // "Hexadecimal"
    }
};

void ApplyList(QComboBox* w, const BindingList& s) {
    QStringList items;
    for (const std::string& item : s.items) items << Q(item);
    QStringList shown;
    for (int i = 0; i < w->count(); ++i) shown << w->itemText(i);
    const QSignalBlocker quiet(w);
    if (shown != items) {
        w->clear();
        w->addItems(items);
    }
    if (w->currentIndex() != s.selected) w->setCurrentIndex(s.selected);
    if (w->currentText() != Q(s.text)) w->setEditText(Q(s.text));
}

}  // namespace

GraphSettingsWindow::GraphSettingsWindow(GraphSettings& settings, TrendGraph& trend, ViewRefresh& views,
                                         QWidget* parent)
    // A face a pixel smaller than the main window's keeps the column headings whole ("Hexadecimal"
    // has 61 pixels).
    : WindowBase(views, settings.controls, settings.controls.window, parent,
                 {.name = QStringLiteral("frmSetG"), .fontPixels = 10}),
      settings_(settings),
      trend_(trend) {
    const GraphSettingsWindowControls& c = settings_.controls;

    auto* axes = new AxesPicture(this);
    axes->setObjectName(QStringLiteral("Shape1"));
    axes->setGeometry(rect());

    // The range and period boxes: Enter in any of them applies them all.
    const struct {
        GraphSettingsBox box;
        const char* name;
        Rect place;
    } boxes[] = {{BOX_Y1, "txtY1", {540, 120, 855, 285}},
                 {BOX_Y2, "txtY2", {540, 600, 855, 285}},
                 {BOX_X1, "txtX1", {180, 1260, 555, 285}},
                 {BOX_X2, "txtX2", {780, 1260, 495, 285}},
                 {BOX_TIME, "txtTimeAdq", {2520, 180, 495, 285}}};
    for (const auto& [box, name, r] : boxes) {
        QLineEdit* edit = Place(new QLineEdit(Q(settings_.controls.box(box).text), this), name, r.left, r.top,
                                r.width, r.height);
        connectToCore(edit, &QLineEdit::textEdited,
                      [this, box](const QString& t) { settings_.SetText(box, t.toStdString()); });
        connectToCore(edit, &QLineEdit::returnPressed, [this] { trend_.SettingsKeyPress(KEY_RETURN); });
        edit->installEventFilter(this);
        boxes_[box] = edit;
    }
    Place(new QLabel(QStringLiteral("Tiempo adq."), this), "Label1", 1500, 240, 975, 255);

    cmdAceptarXY_ =
        Place(new QPushButton(Q(c.cmdAceptarXY.caption), this), "cmdAceptarXY", 2640, 1200, 915, 315);
    connectToCore(cmdAceptarXY_, &QPushButton::clicked, [this] { trend_.SettingsAceptar(); });

    Place(new QLabel(QStringLiteral("Solo Byte"), this), "Label3", 1320, 1680, 675, 195);
    Place(new QLabel(QStringLiteral("Dibujar"), this), "Label2", 1320, 1860, 495, 195);
    Place(new QLabel(QStringLiteral("Hexadecimal"), this), "Label4", 2880, 1680, 915, 195);

    for (int i = 0; i < CURVE_COUNT; ++i) {
        const int top = ROW_TOP + ROW_STEP * i;
        auto* list = Place(new QComboBox(this), Indexed("cbBind", i), 60, top, 1815, 315);
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        connectToCore(list, QOverload<int>::of(&QComboBox::activated),
                      [this, i](int index) { settings_.BindPicked(i, index); });
        connectToCore(list->lineEdit(), &QLineEdit::textEdited,
                      [this, i](const QString& t) { settings_.BindEdited(i, t.toStdString()); });
        cbBind_[i] = list;

        lbMuestraColor_[i] = Place(new QLabel(this), Indexed("lbMuestraColor", i), 1920, top + 60, 195, 195);
        // The three switches of the row, each to its own setting of curve i.
        const auto rowSwitch = [this, i, top](const char* name, int left,
                                              void (GraphSettings::*set)(int, bool)) {
            auto* box = Place(new QCheckBox(this), Indexed(name, i), left, top, 255, 315);
            connectToCore(box, &QCheckBox::clicked,
                          [&settings = settings_, set, i](bool checked) { (settings.*set)(i, checked); });
            return box;
        };
        chkCurvaEnabled_[i] = rowSwitch("chkCurvaEnabled", 2160, &GraphSettings::SetCurveEnabled);
        chkByte_[i] = rowSwitch("chkByte", 2400, &GraphSettings::SetByteOnly);
        chkHexa_[i] = rowSwitch("chkHexa", 2640, &GraphSettings::SetHexadecimal);
        lbValor_[i] =
            Place(new QLabel(QStringLiteral("?"), this), Indexed("lbValor", i), 2940, top, 690, 315);
        lbValor_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        lbValor_[i]->setAlignment(Qt::AlignCenter);
    }

    cmdCerrar_ = Place(new QPushButton(Q(c.cmdCerrar.caption), this), "cmdCerrar", 2760, 4980, 975, 315);
    connectToCore(cmdCerrar_, &QPushButton::clicked, [this] { settings_.Cerrar(); });

    startRefreshing();
}

void GraphSettingsWindow::refreshWidgets() {
    GraphSettingsWindowControls& c = settings_.controls;
    for (int b = BOX_X1; b <= BOX_TIME; ++b) Apply(boxes_[b], c.box(static_cast<GraphSettingsBox>(b)));
    Apply(cmdAceptarXY_, c.cmdAceptarXY);
    Apply(cmdCerrar_, c.cmdCerrar);
    for (int i = 0; i < CURVE_COUNT; ++i) {
        ApplyList(cbBind_[i], c.cbBind[i]);
        if (c.lbMuestraColor[i].colour != COLOUR_BACKGROUND)
            ApplyColour(lbMuestraColor_[i], c.lbMuestraColor[i].colour);
        Apply(chkCurvaEnabled_[i], c.chkCurvaEnabled[i]);
        Apply(chkByte_[i], c.chkByte[i]);
        Apply(chkHexa_[i], c.chkHexa[i]);
        Apply(lbValor_[i], c.lbValor[i]);
    }
}

// A box that receives the focus selects its whole text, also when a click brought it; one that
// loses it shows the start of its number again.
bool GraphSettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->setCursorPosition(0);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace visor

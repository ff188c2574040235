#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include "ui/bevel_panel.h"
#include "ui/etched_frame.h"
#include "ui/geometry.h"
#include "ui/up_down_button.h"

namespace visor {

namespace {

constexpr int WINDOW_WIDTH_TWIPS = 10230;
constexpr int WINDOW_HEIGHT_TWIPS = 6570;
constexpr int PANEL_PITCH_TWIPS = 3420;
const QColor BACKGROUND(0xC0, 0xC0, 0xC0);

QColor RgbColour(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QString Indexed(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// Stands in for "MS Sans Serif" 8 pt on every control of the window.
QFont ControlFont() { return SansFont(11); }

// The classic narrow gap between a check box and its caption: "Hex" and "(-)" have only a few
// pixels to spare. (A style sheet would do it too, but would drop the window's palette.)
class CheckBoxStyle : public QProxyStyle {
public:
    CheckBoxStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing) return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Grid cells with a one-pixel text margin: the narrow columns ("bit" is 17 pixels wide) have no
// room for the style's usual padding.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        const QPalette::ColorRole role =
            (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, role));
        painter->drawText(opt.rect.adjusted(1, 0, -1, 0), static_cast<int>(opt.displayAlignment), text);
        painter->restore();
    }
};

void Apply(QPushButton* w, const Button& s) {
    const QString caption = Q(s.caption);
    if (w->text() != caption) w->setText(caption);
    w->setEnabled(s.enabled);
    w->setVisible(s.visible);
}

void Apply(QCheckBox* w, const CheckBox& s) {
    const QString caption = Q(s.caption);
    if (w->text() != caption) w->setText(caption);
    w->setChecked(s.checked);
    w->setEnabled(s.enabled);
}

void Apply(QLineEdit* w, const TextBox& s) {
    if (s.rect.width > 0 && s.rect.height > 0) {
        const QRect r = PixelRect(s.rect);
        if (w->geometry() != r) w->setGeometry(r);
    }
    const QString text = Q(s.text);
    if (w->text() != text) w->setText(text);
    w->setEnabled(s.enabled);
    w->setVisible(s.visible);
    // The widget remembers which of the core's focus requests it has carried out.
    const QVariant done = w->property("focusRequestsDone");
    if (done.isValid() && done.toUInt() != s.focusRequests) {
        w->setFocus(Qt::OtherFocusReason);
        w->selectAll();
    }
    w->setProperty("focusRequestsDone", s.focusRequests);
}

void Apply(QAction* a, const MenuItem& s) {
    const QString caption = Q(s.caption);
    if (a->text() != caption) a->setText(caption);
    a->setEnabled(s.enabled);
    a->setVisible(s.visible);
    // Only ticked items show the check column, as in the classic menus.
    if (s.checked) a->setCheckable(true);
    a->setChecked(s.checked);
    if (!s.checked) a->setCheckable(false);
}

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    if (pal.color(QPalette::Window) == colour) return;
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

template <class W>
W* Place(W* w, const QString& name, int left, int top, int width, int height) {
    w->setObjectName(name);
    w->setGeometry(PixelRect(left, top, width, height));
    return w;
}

}  // namespace

MainWindow::MainWindow(Monitor& monitor, ViewRefresh& views) : monitor_(monitor), views_(views) {
    setObjectName(QStringLiteral("Visor"));
    buildWindow();
    buildMenus();
    viewId_ = views_.add([this] { refresh(); });
    refresh();
}

MainWindow::~MainWindow() { views_.remove(viewId_); }

void MainWindow::buildWindow() {
    checkBoxStyle_ = new CheckBoxStyle;
    checkBoxStyle_->setParent(this);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, BACKGROUND);
    pal.setColor(QPalette::Button, BACKGROUND);
    // Disabled controls keep their white boxes and show dark grey text: the address box is always
    // disabled and must stay readable, and a switched-off panel must still show its values.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x50, 0x50, 0x50));
    pal.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    setPalette(pal);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    central->setFont(ControlFont());
    central->setFixedSize(TwipsToPixels(WINDOW_WIDTH_TWIPS), TwipsToPixels(WINDOW_HEIGHT_TWIPS));
    setCentralWidget(central);
    // The layout is fixed: the window takes the size of its contents plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    cmdRecibir_ = Place(new QPushButton(central), QStringLiteral("cmdRecibir"), 0, 60, 795, 255);
    cmdDetener_ = Place(new QPushButton(central), QStringLiteral("cmdDetener"), 840, 60, 795, 255);
    connect(cmdRecibir_, &QPushButton::clicked, this,
            [this] { run([this] { monitor_.Recibir(); }); });
    connect(cmdDetener_, &QPushButton::clicked, this,
            [this] { run([this] { monitor_.Detener(); }); });

    for (int p = 0; p < PANEL_COUNT; ++p) buildPanel(p, central);

    // Each "Activado" box straddles the top edge of its frame, so it sits above the frame.
    for (int p = 0; p < PANEL_COUNT; ++p) {
        auto* chk = Place(new QCheckBox(central), Indexed("chkPanelEnabled", p), 2280 + PANEL_PITCH_TWIPS * p,
                          240, 1095, 195);
        chk->setAutoFillBackground(true);
        chk->setStyle(checkBoxStyle_);
        chk->raise();
        connect(chk, &QCheckBox::clicked, this,
                [this, p](bool checked) { run([this, p, checked] { monitor_.SetPanelEnabled(p, checked); }); });
        chkPanelEnabled_[p] = chk;
    }
}

void MainWindow::buildPanel(int p, QWidget* central) {
    PanelWidgets& w = panels_[p];
    auto* frame =
        Place(new EtchedFrame(central), Indexed("frPanel1", p), PANEL_PITCH_TWIPS * p, 360, 3375, 6195);
    w.frPanel1 = frame;

    w.cmdNewDir = Place(new QPushButton(frame), Indexed("cmdNewDir", p), 60, 360, 795, 255);
    w.cmdEnvio = Place(new QPushButton(frame), Indexed("cmdEnvio", p), 60, 660, 795, 255);
    w.cmdCancelarEnvio = Place(new QPushButton(frame), Indexed("cmdCancelarEnvio", p), 60, 960, 795, 255);
    connect(w.cmdNewDir, &QPushButton::clicked, this,
            [this, p] { run([this, p] { monitor_.addressing.NewAddressDialog(p); }); });
    connect(w.cmdEnvio, &QPushButton::clicked, this,
            [this, p] { run([this, p] { monitor_.editing.ToggleEdit(p); }); });
    connect(w.cmdCancelarEnvio, &QPushButton::clicked, this,
            [this, p] { run([this, p] { monitor_.editing.CancelEdit(p); }); });

    w.lbRx = Place(new QLabel(frame), Indexed("lbRx", p), 900, 180, 1035, 75);
    w.lbRx->setAutoFillBackground(true);

    w.txtDireccion = Place(new QLineEdit(frame), Indexed("txtDireccion", p), 900, 300, 435, 435);
    w.txtDireccion->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    w.Spin = Place(new UpDownButton(frame), Indexed("Spin", p), 1380, 300, 255, 435);
    w.Spin_x3 = Place(new UpDownButton(frame), Indexed("Spin_x3", p), 1680, 300, 255, 435);
    connect(w.Spin, &UpDownButton::down, this,
            [this, p] { run([this, p] { monitor_.addressing.SpinDown(p); }); });
    connect(w.Spin, &UpDownButton::up, this, [this, p] { run([this, p] { monitor_.addressing.SpinUp(p); }); });
    connect(w.Spin_x3, &UpDownButton::down, this,
            [this, p] { run([this, p] { monitor_.addressing.SpinX3Down(p); }); });
    connect(w.Spin_x3, &UpDownButton::up, this,
            [this, p] { run([this, p] { monitor_.addressing.SpinX3Up(p); }); });

    // The identifier display: a rounded frame around its "Id" caption and the identifier button.
    w.Shape1 = Place(new QFrame(frame), Indexed("Shape1", p), 2400, 180, 915, 615);
    w.Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    w.Shape1->setStyleSheet(
        QStringLiteral("QFrame { border: 1px solid black; border-radius: 7px; background: transparent; }"));
    w.Panel3D1 = Place(new BevelLabel(frame), Indexed("Panel3D1", p + 3), 2760, 240, 135, 255);
    w.Panel3D1->setBevelled(false);
    w.Panel3D1->setText(QStringLiteral("Id"));
    w.lbId = Place(new BevelLabel(frame), Indexed("lbId", p), 2520, 480, 435, 255);
    connect(w.lbId, &BevelLabel::mousePressed, this,
            [this, p] { run([this, p] { monitor_.addressing.IdMouseDown(p); }); });
    connect(w.lbId, &BevelLabel::mouseReleased, this,
            [this, p] { run([this, p] { monitor_.addressing.IdMouseUp(p); }); });
    w.Spin_id = Place(new UpDownButton(frame), Indexed("Spin_id", p), 3000, 300, 255, 435);
    connect(w.Spin_id, &UpDownButton::down, this,
            [this, p] { run([this, p] { monitor_.addressing.SpinIdDown(p); }); });
    connect(w.Spin_id, &UpDownButton::up, this,
            [this, p] { run([this, p] { monitor_.addressing.SpinIdUp(p); }); });

    // Display options take effect at the panel's next refresh, so they only record the choice.
    auto displayOption = [this, frame, p](const char* name, DisplayOption option, int left, int top,
                                   int width, int height) {
        auto* chk = Place(new QCheckBox(frame), Indexed(name, p), left, top, width, height);
        chk->setStyle(checkBoxStyle_);
        connect(chk, &QCheckBox::clicked, this, [this, p, option](bool checked) {
            run([this, p, option, checked] { monitor_.SetDisplayOption(p, option, checked); });
        });
        return chk;
    };
    w.chkAscii = displayOption("chkAscii", OPTION_ASCII, 900, 780, 735, 255);
    w.chkSigno = displayOption("chkSigno", OPTION_SIGNED, 1620, 840, 435, 195);
    w.chkHex = displayOption("chkHex", OPTION_BYTE_HEX, 900, 1020, 615, 255);
    w.chkHexW = displayOption("chkHexW", OPTION_WORD_HEX, 1620, 1020, 555, 255);

    auto* grid = Place(new QTableWidget(PanelGrid::rows, PanelGrid::cols, frame), Indexed("grDatos", p),
                       GRID_RECT.left, GRID_RECT.top, GRID_RECT.width, GRID_RECT.height);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(TwipsToPixels(GRID_ROW_HEIGHT) + 1);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setAutoScroll(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current cell is the core's; a highlight would sit on the title row at start.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
    grid->setTabKeyNavigation(false);
    grid->setContextMenuPolicy(Qt::PreventContextMenu);
    grid->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    grid->setItemDelegate(new CellDelegate(grid));
    for (int r = 0; r < PanelGrid::rows; ++r)
        for (int c = 0; c < PanelGrid::cols; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Row 0 holds the column titles and is drawn like a header.
            if (r == 0) item->setBackground(BACKGROUND);
            grid->setItem(r, c, item);
        }
    grid->viewport()->installEventFilter(this);
    connect(grid, &QTableWidget::currentCellChanged, this, [this, p](int row, int col, int, int) {
        // Keyboard moves change the current cell too; the core reads it from its state.
        if (row < 0 || col < 0) return;
        monitor_.editing.SelectCell(p, row, col);
    });
    connect(grid, &QTableWidget::cellClicked, this, [this, p](int row, int col) {
        run([this, p, row, col] { monitor_.GridClicked(p, row, col); });
    });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this, p](int row, int col) {
        run([this, p, row, col] { monitor_.GridDoubleClicked(p, row, col); });
    });
    w.grDatos = grid;

    // The cell editor floats over the grid; the core gives its place in the frame.
    w.txtEditDato = new QLineEdit(frame);
    w.txtEditDato->setObjectName(Indexed("txtEditDato", p));
    w.txtEditDato->setGeometry(PixelRect(GRID_RECT.left, GRID_RECT.top, 400, EDITOR_HEIGHT));
    {
        QPalette pal = w.txtEditDato->palette();
        pal.setColor(QPalette::Base, Qt::white);
        w.txtEditDato->setPalette(pal);
    }
    w.txtEditDato->installEventFilter(this);
    connect(w.txtEditDato, &QLineEdit::textEdited, this, [this, p](const QString& text) {
        run([this, p, text] { monitor_.editing.EditorTextChanged(p, text.toStdString()); });
    });

    w.cmdFillByte = Place(new QPushButton(frame), Indexed("cmdFillByte", p), 780, 5400, 435, 195);
    w.txtFillByte = Place(new QLineEdit(frame), Indexed("txtFillByte", p), 780, 5580, 435, 285);
    w.cmdFillWord = Place(new QPushButton(frame), Indexed("cmdFillWord", p), 1260, 5400, 555, 195);
    w.txtFillWord = Place(new QLineEdit(frame), Indexed("txtFillWord", p), 1260, 5580, 555, 285);
    w.txtFillByte->installEventFilter(this);
    w.txtFillWord->installEventFilter(this);
    connect(w.cmdFillByte, &QPushButton::clicked, this,
            [this, p] { run([this, p] { monitor_.editing.FillBytes(p); }); });
    connect(w.cmdFillWord, &QPushButton::clicked, this,
            [this, p] { run([this, p] { monitor_.editing.FillWords(p); }); });
    connect(w.txtFillByte, &QLineEdit::textEdited, this, [this, p](const QString& text) {
        run([this, p, text] { monitor_.editing.FillByteTextChanged(p, text.toStdString()); });
    });
    connect(w.txtFillWord, &QLineEdit::textEdited, this, [this, p](const QString& text) {
        run([this, p, text] { monitor_.editing.FillWordTextChanged(p, text.toStdString()); });
    });
    // Above everything else in the frame, wherever the core moves it.
    w.txtEditDato->raise();
}

QMenu* MainWindow::addMenu(MenuItem& item, const char* name) {
    auto* menu = new QMenu(Q(item.caption), this);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menuBar()->addMenu(menu);
    menuItems_.emplace_back(menu->menuAction(), &item);
    return menu;
}

QAction* MainWindow::addItem(QMenu* menu, MenuItem& item, const QString& name,
                             std::function<void()> operation) {
    QAction* action = menu->addAction(Q(item.caption));
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, operation = std::move(operation)] { run(operation); });
    menuItems_.emplace_back(action, &item);
    return action;
}

void MainWindow::addSeparator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

void MainWindow::buildMenus() {
    MainMenus& m = monitor_.window.menus;

    QMenu* archivo = addMenu(m.mnArchivo, "mnArchivo");
    addSeparator(archivo, "zz1");
    QAction* end = archivo->addAction(Q(m.mnEnd.caption));
    end->setObjectName(QStringLiteral("mnEnd"));
    connect(end, &QAction::triggered, this, [this] { monitor_.Salir(); });
    menuItems_.emplace_back(end, &m.mnEnd);

    QMenu* com = addMenu(m.mncomunicacion, "mncomunicacion");
    addItem(com, m.mnRecibir, QStringLiteral("mnRecibir"), [this] { monitor_.Recibir(); });
    addItem(com, m.mnDetener, QStringLiteral("mnDetener"), [this] { monitor_.Detener(); });
    addItem(com, m.mnRecibirUnaSolaVez, QStringLiteral("mnRecibirUnaSolaVez"),
            [this] { monitor_.RecibirUnaSolaVez(); });
    addSeparator(com, "zz2");
    addItem(com, m.mnSeteosComm, QStringLiteral("mnSeteosComm"), [this] { monitor_.Seteos(); });
    addItem(com, m.mnPuertoA, QStringLiteral("mnPuertoA"), [this] { monitor_.PuertoA(); });
    addItem(com, m.mnPuertob, QStringLiteral("mnPuertob"), [this] { monitor_.PuertoB(); });
    addSeparator(com, "zz4");
    for (int n = 1; n <= static_cast<int>(m.mnCom.size()); ++n)
        addItem(com, m.mnCom[n - 1], QStringLiteral("mnCom%1").arg(n),
                [this, n] { monitor_.SelectCom(n); });
    addSeparator(com, "zz3");
    addItem(com, m.mnAuto, QStringLiteral("mnAuto"), [this] { openPendingWindow("mnAuto"); });

    QMenu* equs = addMenu(m.mnEqus, "mnEqus");
    addItem(equs, m.mnExtraerDeArchivo, QStringLiteral("mnExtraerDeArchivo"),
            [this] { openPendingWindow("mnExtraerDeArchivo"); });
    addItem(equs, m.mnSalvaEqus, QStringLiteral("mnSalvaEqus"), [this] { openPendingWindow("mnSalvaEqus"); });
    addItem(equs, m.mnCargaqus, QStringLiteral("mnCargaqus"), [this] { openPendingWindow("mnCargaqus"); });
    addItem(equs, m.mnBorrarEqu, QStringLiteral("mnBorrarEqu"), [this] { openPendingWindow("mnBorrarEqu"); });

    QMenu* graficos = addMenu(m.nmGraficos, "nmGraficos");
    QAction* verGrafico = addItem(graficos, m.mnVerGrafico, QStringLiteral("mnVerGrafico"),
                                  [this] { openPendingWindow("mnVerGrafico"); });
    verGrafico->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    verGrafico->setShortcutContext(Qt::WindowShortcut);
    addSeparator(graficos, "zz5");
    for (int j = 0; j < static_cast<int>(m.mnVincPnl.size()); ++j)
        addItem(graficos, m.mnVincPnl[j], Indexed("mnVincPnl", j),
                [this, j] { monitor_.addressing.LinkGraph(j); });
    addSeparator(graficos, "zz6");
    addItem(graficos, m.mnDispG, QStringLiteral("mnDispG"), [this] { openPendingWindow("mnDispG"); });
    addItem(graficos, m.mnDispG2, QStringLiteral("mnDispG2"), [this] { openPendingWindow("mnDispG2"); });
    addItem(graficos, m.mnDispG3, QStringLiteral("mnDispG3"), [this] { openPendingWindow("mnDispG3"); });

    QMenu* perifericos = addMenu(m.mnPerifericos, "mnPerifericos");
    addItem(perifericos, m.mnMirax, QStringLiteral("mnMirax"), [this] { openPendingWindow("mnMirax"); });
    addItem(perifericos, m.mnMemoria, QStringLiteral("mnMemoria"),
            [this] { openPendingWindow("mnMemoria"); });

    // "PopUp1" only holds the grids' context menu and never appears in the menu bar.
    popup_ = new QMenu(Q(m.mnPopup1.caption), this);
    popup_->setObjectName(QStringLiteral("mnPopup1"));
    popup_->menuAction()->setObjectName(QStringLiteral("mnPopup1"));
    addItem(popup_, m.mnMarcar, QStringLiteral("mnMarcar"), [this] { monitor_.addressing.ToggleRowMark(); });
}

void MainWindow::run(const std::function<void()>& operation) {
    operation();
    views_.refreshAll();
}

void MainWindow::openPendingWindow(const char* menuItem) { (void)menuItem; }

void MainWindow::closeEvent(QCloseEvent* event) {
    monitor_.Salir();
    event->accept();
}

int MainWindow::panelOfEditor(QObject* watched) const {
    for (int p = 0; p < PANEL_COUNT; ++p)
        if (watched == panels_[p].txtEditDato) return p;
    return -1;
}

int MainWindow::panelOfGrid(QObject* watched) const {
    for (int p = 0; p < PANEL_COUNT; ++p)
        if (panels_[p].grDatos && watched == panels_[p].grDatos->viewport()) return p;
    return -1;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Select after the focus change has settled: a mouse press would otherwise place the
        // cursor and drop the selection.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int p = panelOfEditor(watched);
        if (p >= 0) return editorKey(p, static_cast<QKeyEvent*>(event));
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const int p = panelOfGrid(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (p >= 0 && mouse->button() == Qt::RightButton) {
            gridRightButtonDown(p, mouse->position().toPoint(), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::editorKey(int p, QKeyEvent* event) {
    int key = 0;
    bool consumed = true;
    switch (event->key()) {
        case Qt::Key_Up:
            key = KEY_UP;
            break;
        case Qt::Key_Down:
            key = KEY_DOWN;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = KEY_RETURN;
            break;
        case Qt::Key_Escape:
            key = KEY_ESCAPE;
            break;
        // The editor keeps its own cursor movement for these.
        case Qt::Key_Left:
            key = KEY_LEFT;
            consumed = false;
            break;
        case Qt::Key_Right:
            key = KEY_RIGHT;
            consumed = false;
            break;
        default:
            return false;
    }
    run([this, p, key] { monitor_.editing.MoveEditor(p, key); });
    return consumed;
}

void MainWindow::gridRightButtonDown(int p, const QPoint& position, const QPoint& globalPosition) {
    const QModelIndex index = panels_[p].grDatos->indexAt(position);
    const int row = index.isValid() ? index.row() : -1;
    const int col = index.isValid() ? index.column() : -1;
    const unsigned popupsBefore = monitor_.window.popupRequests;
    run([this, p, row, col] { monitor_.GridRightButtonDown(p, row, col); });
    if (monitor_.window.popupRequests != popupsBefore) popup_->popup(globalPosition);
}

void MainWindow::refresh() {
    MainWindowControls& s = monitor_.window;
    const QString caption = Q(s.caption);
    if (windowTitle() != caption) setWindowTitle(caption);
    if (s.rect.left != placedRect_.left || s.rect.top != placedRect_.top) {
        move(TwipsToPixels(s.rect.left), TwipsToPixels(s.rect.top));
        placedRect_ = s.rect;
    }
    Apply(cmdRecibir_, s.cmdRecibir);
    Apply(cmdDetener_, s.cmdDetener);
    for (int p = 0; p < PANEL_COUNT; ++p) {
        Apply(chkPanelEnabled_[p], s.chkPanelEnabled[p]);
        refreshPanel(p);
    }
    for (auto& [action, item] : menuItems_) Apply(action, *item);
}

void MainWindow::refreshPanel(int p) {
    PanelControls& s = monitor_.window.panels[p];
    PanelWidgets& w = panels_[p];
    const Frame& frame = monitor_.window.frPanel1[p];
    const QString title = Q(frame.caption);
    if (w.frPanel1->title() != title) w.frPanel1->setTitle(title);
    w.frPanel1->setEnabled(frame.enabled);

    Apply(w.cmdNewDir, s.cmdNewDir);
    Apply(w.cmdEnvio, s.cmdEnvio);
    Apply(w.cmdCancelarEnvio, s.cmdCancelarEnvio);
    const QString rx = Q(s.lbRx.caption);
    if (w.lbRx->text() != rx) w.lbRx->setText(rx);
    SetBackground(w.lbRx, RgbColour(PaletteRgb(s.lbRx.colour)));
    Apply(w.txtDireccion, s.txtDireccion);
    const QString id = Q(s.lbId.caption);
    if (w.lbId->text() != id) w.lbId->setText(id);
    w.lbId->setPressed(s.lbId.pressed);
    Apply(w.chkAscii, s.chkAscii);
    Apply(w.chkSigno, s.chkSigno);
    Apply(w.chkHex, s.chkHex);
    Apply(w.chkHexW, s.chkHexW);
    refreshGrid(p);
    Apply(w.cmdFillByte, s.cmdFillByte);
    Apply(w.txtFillByte, s.txtFillByte);
    Apply(w.cmdFillWord, s.cmdFillWord);
    Apply(w.txtFillWord, s.txtFillWord);
    Apply(w.txtEditDato, s.txtEditDato);
}

void MainWindow::refreshGrid(int p) {
    const PanelGrid& s = monitor_.window.panels[p].grDatos;
    QTableWidget* grid = panels_[p].grDatos;
    const QSignalBlocker blocker(grid);
    for (int c = 0; c < PanelGrid::cols; ++c) {
        const int width = TwipsToPixels(s.colWidth[c]);
        if (width > 0 && grid->columnWidth(c) != width) grid->setColumnWidth(c, width);
    }
    for (int r = 0; r < PanelGrid::rows; ++r) {
        // The core's row height leaves out the grid line (its editor placement allows for it);
        // a Qt row includes it.
        const int height = TwipsToPixels(s.rowHeight[r]) + 1;
        if (s.rowHeight[r] > 0 && grid->rowHeight(r) != height) grid->setRowHeight(r, height);
    }
    for (int r = 0; r < PanelGrid::rows; ++r)
        for (int c = 0; c < PanelGrid::cols; ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            const QString text = Q(s.at(r, c));
            if (item->text() != text) item->setText(text);
            const Qt::Alignment alignment =
                Qt::AlignVCenter | (s.colAlign[c] == ALIGN_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
            if (item->textAlignment() != static_cast<int>(alignment.toInt()))
                item->setTextAlignment(alignment);
        }
    if (s.row >= 0 && s.row < PanelGrid::rows && s.col >= 0 && s.col < PanelGrid::cols &&
        (grid->currentRow() != s.row || grid->currentColumn() != s.col))
        grid->setCurrentCell(s.row, s.col);
}

}  // namespace visor

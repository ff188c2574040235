#include "ui/memory_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRawFont>
#include <QStaticText>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <array>

#include "ui/bevel_panel.h"
#include "ui/bind.h"
#include "ui/etched_frame.h"
#include "ui/geometry.h"
#include "ui/up_down_button.h"

namespace visor {

namespace {

// The grid's cells, with a one-pixel text margin (the narrow columns, "bit" is 17 pixels wide,
// have no room for the style's usual padding), painted as the style would but cheaper: a refresh
// repaints a dozen cells or more per exchange, and the style's full item painting and a fresh text
// layout for each came to most of the program's time. A plain cell gets no style call (the view
// has painted its background); a number is set glyph by glyph from the face's own advances (the
// face has no kerning or ligatures among digits), and numbers and other texts alike keep their
// laid-out form from one paint to the next.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The items carry a text, an alignment and, in the title row, a background: a plain cell
        // reads those three and takes the rest from the view's option as it is, which saves
        // copying the option and asking for every role. Any other cell goes through the style.
        const QString text = index.data(Qt::DisplayRole).toString();
        const QVariant background = index.data(Qt::BackgroundRole);
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        const bool right =
            ((alignment.isValid() ? Qt::Alignment(alignment.toInt()) : option.displayAlignment) &
             Qt::AlignRight) != 0;
        // The view draws no grid (see the grid's set-up): each cell draws its own right and bottom
        // line, in its last pixel column and row, where the view would have drawn them.
        const QRect cell = option.rect;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        const bool plain =
            !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) &&
            (!background.isValid() || qvariant_cast<QBrush>(background).style() == Qt::NoBrush);
        if (style) {
            if (!plain) {
                QStyleOptionViewItem opt = option;
                initStyleOption(&opt, index);
                opt.rect = cell.adjusted(0, 0, -1, -1);
                opt.text.clear();
                style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            }
            const QColor line = QColor::fromRgba(
                static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
            painter->fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), line);
            painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width() - 1, 1), line);
        }
        if (text.isEmpty()) return;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        const QPalette::ColorRole role =
            (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        const QRect area = cell.adjusted(1, 0, -2, -1);
        useFont(option.font);

        // The painter goes back as it came: its pen, and its clip where a text had to be cut.
        const QPen before = painter->pen();
        const QColor colour = option.palette.color(group, role);
        if (pen_.color() != colour) pen_.setColor(colour);
        painter->setPen(pen_);
        if (const Number* number = asNumber(text)) {
            const qreal x = right ? area.right() + 1 - number->width : area.left();
            const qreal baseline = area.top() + (area.height() - lineHeight_) / 2 + ascent_;
            const bool cut = number->width > area.width();
            if (cut) {
                painter->save();
                painter->setClipRect(area, Qt::IntersectClip);
            }
            painter->drawGlyphRun(QPointF(x, baseline), number->glyphs);
            if (cut) painter->restore();
        } else {
            const QStaticText& laidOut = layout(text);
            const QSizeF size = laidOut.size();
            const qreal x = right ? area.right() + 1 - size.width() : area.left();
            const qreal y = area.top() + (area.height() - size.height()) / 2;
            painter->save();
            if (size.width() > area.width()) painter->setClipRect(area, Qt::IntersectClip);
            painter->setFont(option.font);
            painter->drawStaticText(QPointF(x, y), laidOut);
            painter->restore();
        }
        painter->setPen(before);
    }

private:
    void useFont(const QFont& font) const {
        if (font == font_ && face_.isValid()) return;
        font_ = font;
        layouts_.clear();
        numbers_.clear();
        face_ = QRawFont::fromFont(font);
        glyphs_.fill(0);
        known_.fill(false);
        const QFontMetricsF metrics(font);
        ascent_ = metrics.ascent();
        lineHeight_ = metrics.height();
    }

    static bool IsNumberCharacter(char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || c == u' ' || c == u'-' || c == u'h';
    }

    // A number set from the face's glyphs, and its width; no glyphs: the text is not a number.
    struct Number {
        QGlyphRun glyphs;
        qreal width = 0;
    };

    // What is kept of `text` from one paint to the next, made by `make` the first time. The texts
    // of a panel are numbers and names: a few thousand at most; past that, start over.
    template <class T, class Make>
    static const T& Kept(QHash<QString, T>& kept, const QString& text, const Make& make) {
        if (kept.size() > 4096) kept.clear();
        auto found = kept.find(text);
        if (found == kept.end()) found = kept.insert(text, make());
        return *found;
    }

    // The glyphs of `text` when it is made of digits, hexadecimal capitals, spaces, signs and the
    // "h" of hexadecimal only; nullptr otherwise.
    const Number* asNumber(const QString& text) const {
        const Number& number = Kept(numbers_, text, [&] { return setAsNumber(text); });
        return number.glyphs.isEmpty() ? nullptr : &number;
    }

    Number setAsNumber(const QString& text) const {
        if (!face_.isValid() || text.size() > 32) return {};
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(text.size());
        positions.reserve(text.size());
        qreal x = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (!IsNumberCharacter(u)) return {};
            if (!known_[u]) {
                const QList<quint32> one = face_.glyphIndexesForString(QString(c));
                if (one.size() != 1 || one[0] == 0) return {};
                glyphs_[u] = one[0];
                advances_[u] = face_.advancesForGlyphIndexes(one).value(0).x();
                known_[u] = true;
            }
            indexes.push_back(glyphs_[u]);
            positions.push_back(QPointF(x, 0));
            x += advances_[u];
        }
        Number number;
        number.glyphs.setRawFont(face_);
        number.glyphs.setGlyphIndexes(indexes);
        number.glyphs.setPositions(positions);
        number.width = x;
        return number;
    }

    const QStaticText& layout(const QString& text) const {
        return Kept(layouts_, text, [&] {
            QStaticText laidOut(text);
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
            laidOut.prepare(QTransform(), font_);
            return laidOut;
        });
    }

    mutable QFont font_;
    mutable QHash<QString, QStaticText> layouts_;
    mutable QRawFont face_;
    mutable std::array<quint32, 128> glyphs_{};
    mutable std::array<qreal, 128> advances_{};
    mutable std::array<bool, 128> known_{};
    mutable qreal ascent_ = 0;
    mutable qreal lineHeight_ = 0;
    mutable QHash<QString, Number> numbers_;
    mutable QPen pen_;
};

// The style works out its palette's shades on every call, also for the background of a cell's
// row, which the grid's plain cells (neither selected nor alternate) never have: the view asks for
// it once per cell it repaints, and the grid answers that case itself.
class GridStyle : public QProxyStyle {
public:
    GridStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelItemViewRow)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                if (!(item->state & State_Selected) && !(item->features & QStyleOptionViewItem::Alternate))
                    return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

// The reception lamp: a coloured strip that changes on every exchange. It paints its colour
// itself; a palette change per exchange would cost more than the rest of the panel's refresh.
class ReceptionLamp : public QLabel {
public:
    explicit ReceptionLamp(QWidget* parent) : QLabel(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setTextFormat(Qt::PlainText);
    }
    void showState(const Label& s) {
        const QString caption = Q(s.caption);
        if (text() != caption) setText(caption);
        setColour(s.colour);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.fillRect(rect(), colour_);
        }
        // A bare strip, as it is while the program runs, has nothing more to draw.
        if (!text().isEmpty() || frameShape() != QFrame::NoFrame) QLabel::paintEvent(event);
    }

private:
    void setColour(int colourNumber) {
        const unsigned rgb = PaletteRgb(colourNumber);
        const QColor colour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        if (colour == colour_) return;
        colour_ = colour;
        update();
    }

    QColor colour_ = BackgroundGrey();
};

MemoryPanel::MemoryPanel(int p, QWidget* central, Monitor& monitor, QStyle* checkBoxStyle, Run run)
    : QObject(central), p_(p), monitor_(monitor), run_(std::move(run)) {
    auto* frame =
        Place(new EtchedFrame(central), Indexed("frPanel1", p_), PANEL_PITCH_TWIPS * p_, 360, 3375, 6195);
    w_.frPanel1 = frame;

    w_.cmdNewDir = Place(new QPushButton(frame), Indexed("cmdNewDir", p_), 60, 360, 795, 255);
    w_.cmdEnvio = Place(new QPushButton(frame), Indexed("cmdEnvio", p_), 60, 660, 795, 255);
    w_.cmdCancelarEnvio = Place(new QPushButton(frame), Indexed("cmdCancelarEnvio", p_), 60, 960, 795, 255);
    QObject::connect(w_.cmdNewDir, &QPushButton::clicked, this,
                     [this] { run_([this] { monitor_.addressing.NewAddressDialog(p_); }); });
    QObject::connect(w_.cmdEnvio, &QPushButton::clicked, this,
                     [this] { run_([this] { monitor_.editing.ToggleEdit(p_); }); });
    QObject::connect(w_.cmdCancelarEnvio, &QPushButton::clicked, this,
                     [this] { run_([this] { monitor_.editing.CancelEdit(p_); }); });

    w_.lbRx = Place(new ReceptionLamp(frame), Indexed("lbRx", p_), 900, 180, 1035, 75);

    w_.txtDireccion = Place(new QLineEdit(frame), Indexed("txtDireccion", p_), 900, 300, 435, 435);
    w_.txtDireccion->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    w_.Spin = Place(new UpDownButton(frame), Indexed("Spin", p_), 1380, 300, 255, 435);
    w_.Spin_x3 = Place(new UpDownButton(frame), Indexed("Spin_x3", p_), 1680, 300, 255, 435);
    QObject::connect(w_.Spin, &UpDownButton::down, this,
                     [this] { run_([this] { monitor_.addressing.SpinDown(p_); }); });
    QObject::connect(w_.Spin, &UpDownButton::up, this,
                     [this] { run_([this] { monitor_.addressing.SpinUp(p_); }); });
    QObject::connect(w_.Spin_x3, &UpDownButton::down, this,
                     [this] { run_([this] { monitor_.addressing.SpinX3Down(p_); }); });
    QObject::connect(w_.Spin_x3, &UpDownButton::up, this,
                     [this] { run_([this] { monitor_.addressing.SpinX3Up(p_); }); });

    // The identifier display: a rounded frame around its "Id" caption and the identifier button.
    w_.Shape1 = Place(new QFrame(frame), Indexed("Shape1", p_), 2400, 180, 915, 615);
    w_.Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    w_.Shape1->setStyleSheet(
        QStringLiteral("QFrame { border: 1px solid black; border-radius: 7px; background: transparent; }"));
    w_.Panel3D1 = Place(new BevelLabel(frame), Indexed("Panel3D1", p_ + 3), 2760, 240, 135, 255);
    w_.Panel3D1->setBevelled(false);
    w_.Panel3D1->setText(QStringLiteral("Id"));
    w_.lbId = Place(new BevelLabel(frame), Indexed("lbId", p_), 2520, 480, 435, 255);
    QObject::connect(w_.lbId, &BevelLabel::mousePressed, this,
                     [this] { run_([this] { monitor_.addressing.IdMouseDown(p_); }); });
    QObject::connect(w_.lbId, &BevelLabel::mouseReleased, this,
                     [this] { run_([this] { monitor_.addressing.IdMouseUp(p_); }); });
    w_.Spin_id = Place(new UpDownButton(frame), Indexed("Spin_id", p_), 3000, 300, 255, 435);
    QObject::connect(w_.Spin_id, &UpDownButton::down, this,
                     [this] { run_([this] { monitor_.addressing.SpinIdDown(p_); }); });
    QObject::connect(w_.Spin_id, &UpDownButton::up, this,
                     [this] { run_([this] { monitor_.addressing.SpinIdUp(p_); }); });

    // Display options take effect at the panel's next refresh, so they only record the choice.
    auto displayOption = [this, frame, checkBoxStyle](const char* name, DisplayOption option, int left,
                                                      int top, int width, int height) {
        auto* chk = Place(new QCheckBox(frame), Indexed(name, p_), left, top, width, height);
        chk->setStyle(checkBoxStyle);
        QObject::connect(chk, &QCheckBox::clicked, this, [this, option](bool checked) {
            run_([this, option, checked] { monitor_.SetDisplayOption(p_, option, checked); });
        });
        return chk;
    };
    w_.chkAscii = displayOption("chkAscii", OPTION_ASCII, 900, 780, 735, 255);
    w_.chkSigno = displayOption("chkSigno", OPTION_SIGNED, 1620, 840, 435, 195);
    w_.chkHex = displayOption("chkHex", OPTION_BYTE_HEX, 900, 1020, 615, 255);
    w_.chkHexW = displayOption("chkHexW", OPTION_WORD_HEX, 1620, 1020, 555, 255);

    auto* grid = Place(new QTableWidget(PanelGrid::rows, PanelGrid::cols, frame), Indexed("grDatos", p_),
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
    // Qt's grid lines cost a line drawing per row and column of every repainted area, more than
    // the cells' text; the cells draw them instead.
    grid->setShowGrid(false);
    grid->setItemDelegate(new CellDelegate(grid));
    auto* gridStyle = new GridStyle;
    gridStyle->setParent(grid);
    grid->setStyle(gridStyle);
    for (int r = 0; r < PanelGrid::rows; ++r)
        for (int c = 0; c < PanelGrid::cols; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Row 0 holds the column titles and is drawn like a header.
            if (r == 0) item->setBackground(BackgroundGrey());
            grid->setItem(r, c, item);
        }
    grid->viewport()->installEventFilter(this);
    QObject::connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // Keyboard moves change the current cell too; the core reads it from its state.
        if (row < 0 || col < 0) return;
        run_([this, row, col] { monitor_.GridCellChanged(p_, row, col); });
    });
    QObject::connect(grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
        run_([this, row, col] { monitor_.GridClicked(p_, row, col); });
    });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        run_([this, row, col] { monitor_.GridDoubleClicked(p_, row, col); });
    });
    w_.grDatos = grid;

    // The cell editor floats over the grid; the core gives its place in the frame.
    w_.txtEditDato = new QLineEdit(frame);
    w_.txtEditDato->setObjectName(Indexed("txtEditDato", p));
    w_.txtEditDato->setGeometry(PixelRect(GRID_RECT.left, GRID_RECT.top, 400, EDITOR_HEIGHT));
    {
        QPalette pal = w_.txtEditDato->palette();
        pal.setColor(QPalette::Base, Qt::white);
        w_.txtEditDato->setPalette(pal);
    }
    w_.txtEditDato->installEventFilter(this);
    QObject::connect(w_.txtEditDato, &QLineEdit::textEdited, this, [this](const QString& text) {
        run_([this, text] { monitor_.editing.EditorTextChanged(p_, text.toStdString()); });
    });

    w_.cmdFillByte = Place(new QPushButton(frame), Indexed("cmdFillByte", p_), 780, 5400, 435, 195);
    w_.txtFillByte = Place(new QLineEdit(frame), Indexed("txtFillByte", p_), 780, 5580, 435, 285);
    w_.cmdFillWord = Place(new QPushButton(frame), Indexed("cmdFillWord", p_), 1260, 5400, 555, 195);
    w_.txtFillWord = Place(new QLineEdit(frame), Indexed("txtFillWord", p_), 1260, 5580, 555, 285);
    w_.txtFillByte->installEventFilter(this);
    w_.txtFillWord->installEventFilter(this);
    QObject::connect(w_.cmdFillByte, &QPushButton::clicked, this,
                     [this] { run_([this] { monitor_.editing.FillBytes(p_); }); });
    QObject::connect(w_.cmdFillWord, &QPushButton::clicked, this,
                     [this] { run_([this] { monitor_.editing.FillWords(p_); }); });
    QObject::connect(w_.txtFillByte, &QLineEdit::textEdited, this, [this](const QString& text) {
        run_([this, text] { monitor_.editing.FillByteTextChanged(p_, text.toStdString()); });
    });
    QObject::connect(w_.txtFillWord, &QLineEdit::textEdited, this, [this](const QString& text) {
        run_([this, text] { monitor_.editing.FillWordTextChanged(p_, text.toStdString()); });
    });
    // Above everything else in the frame, wherever the core moves it.
    w_.txtEditDato->raise();
}

// `before` (nullptr: unknown) is what the widgets show: only the controls that changed are
// written, since an exchange mostly changes a lamp and a few cells.
void MemoryPanel::refresh(const PanelControls& s, const Frame& frame, const PanelControls* before) {
    const auto changed = [&]<class T>(T PanelControls::*control) {
        return !before || !(before->*control == s.*control);
    };
    Apply(w_.frPanel1, frame);
    if (changed(&PanelControls::cmdNewDir)) Apply(w_.cmdNewDir, s.cmdNewDir);
    if (changed(&PanelControls::cmdEnvio)) Apply(w_.cmdEnvio, s.cmdEnvio);
    if (changed(&PanelControls::cmdCancelarEnvio)) Apply(w_.cmdCancelarEnvio, s.cmdCancelarEnvio);
    if (changed(&PanelControls::lbRx)) w_.lbRx->showState(s.lbRx);
    if (changed(&PanelControls::txtDireccion)) Apply(w_.txtDireccion, s.txtDireccion);
    if (changed(&PanelControls::lbId)) {
        const QString id = Q(s.lbId.caption);
        if (w_.lbId->text() != id) w_.lbId->setText(id);
        w_.lbId->setPressed(s.lbId.pressed);
    }
    if (changed(&PanelControls::chkAscii)) Apply(w_.chkAscii, s.chkAscii);
    if (changed(&PanelControls::chkSigno)) Apply(w_.chkSigno, s.chkSigno);
    if (changed(&PanelControls::chkHex)) Apply(w_.chkHex, s.chkHex);
    if (changed(&PanelControls::chkHexW)) Apply(w_.chkHexW, s.chkHexW);
    if (changed(&PanelControls::grDatos)) Apply(w_.grDatos, s.grDatos, appliedGrid_);
    if (changed(&PanelControls::cmdFillByte)) Apply(w_.cmdFillByte, s.cmdFillByte);
    if (changed(&PanelControls::txtFillByte)) Apply(w_.txtFillByte, s.txtFillByte);
    if (changed(&PanelControls::cmdFillWord)) Apply(w_.cmdFillWord, s.cmdFillWord);
    if (changed(&PanelControls::txtFillWord)) Apply(w_.txtFillWord, s.txtFillWord);
    if (changed(&PanelControls::txtEditDato)) Apply(w_.txtEditDato, s.txtEditDato);
}

bool MemoryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Select after the focus change has settled: a mouse press would otherwise place the
        // cursor and drop the selection.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == w_.txtEditDato)
        return editorKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress && w_.grDatos && watched == w_.grDatos->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            gridRightButtonDown(mouse->position().toPoint(), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool MemoryPanel::editorKey(QKeyEvent* event) {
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
    run_([this, key] { monitor_.editing.MoveEditor(p_, key); });
    return consumed;
}

void MemoryPanel::gridRightButtonDown(const QPoint& position, const QPoint& globalPosition) {
    const QModelIndex index = w_.grDatos->indexAt(position);
    const int row = index.isValid() ? index.row() : -1;
    const int col = index.isValid() ? index.column() : -1;
    emit rightButtonAt(globalPosition);
    run_([this, row, col] { monitor_.GridRightButtonDown(p_, row, col); });
}

}  // namespace visor

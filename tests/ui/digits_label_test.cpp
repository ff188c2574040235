// The large digits label redraws only the characters a new value changes: whatever the values
// before, what it shows must be what a label showing the new value from the start shows, in its
// picture and on the screen, where only the room of the pixels that changed is repainted.
#include "ui/digits_label.h"

#include <QPaintEvent>
#include <QScreen>
#include <QtTest>

#include "ui/geometry.h"
#include "ui/large_display_window.h"
#include "ui/program_fonts.h"

using namespace visor;

namespace {

// The large display's label, on a window of the program's palette.
struct Shown {
    QWidget window;
    DigitsLabel* label = MakeValueLabel(&window);

    Shown() {
        ApplyWindowColours(&window, WindowColours::Classic);
        window.resize(320, 90);
    }

    QImage picture(QImage::Format format = QImage::Format_RGB32) {
        QImage image(window.size(), format);
        image.fill(Qt::white);
        window.render(&image);
        return image;
    }
};

// Keeps the rectangles the label is asked to paint.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* watched, QList<QRect>& painted) : painted_(painted) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }

private:
    QList<QRect>& painted_;
};

}  // namespace

class DigitsLabelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }

    // In a window's usual format and in one with an alpha channel.
    void aNewValueLooksAsIfShownFromTheStart_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QImage::Format>("format");
        const std::pair<const char*, QStringList> runs[] = {
            {"last digit", {"00000", "00001"}},
            {"every digit", {"12345", "67890"}},
            {"shorter", {"65535", "7"}},
            {"longer", {"7", "FFFF h"}},
            {"empty and back", {"34 h", "", "4660"}},
            {"a run", {"0", "1", "10", "100", "99", "9 h", "0"}},
            {"one digit into another", {"3", "8", "6", "9", "1", "7", "0"}},
            {"hexadecimal", {"FFFF h", "ABCD h", "0 h", "12"}},
        };
        for (const auto& [name, values] : runs) {
            QTest::addRow("%s", name) << values << QImage::Format_RGB32;
            QTest::addRow("%s, alpha", name) << values << QImage::Format_ARGB32_Premultiplied;
        }
    }
    void aNewValueLooksAsIfShownFromTheStart() {
        QFETCH(QStringList, values);
        QFETCH(QImage::Format, format);
        Shown running;
        for (const QString& value : values) {
            running.label->setDigits(value);
            running.picture(format);
        }
        Shown fresh;
        fresh.label->setDigits(values.last());
        QCOMPARE(running.picture(format), fresh.picture(format));
    }

    // On the screen: the window shown, each value painted as it comes, the screen's picture read
    // back; a new last digit repaints one character's room.
    void theScreenShowsTheNewValueRepaintingOnlyWhatChanged() {
        const QStringList values = {"00000", "12345", "12346", "7", "FFFF h", "0 h", "65535", "65530"};
        Shown running;
        QList<QRect> painted;
        PaintWatch watch(running.label, painted);
        running.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&running.window));
        for (const QString& value : values) {
            painted.clear();
            running.label->setDigits(value);
            QTRY_VERIFY(!painted.isEmpty());
            const QImage screen = running.window.screen()->grabWindow(running.window.winId()).toImage();
            Shown fresh;
            fresh.label->setDigits(value);
            QCOMPARE(screen.convertToFormat(QImage::Format_RGB32), fresh.picture());
        }
        const QRect room = running.label->contentsRect();
        const int advance = QFontMetrics(running.label->font()).horizontalAdvance(QLatin1Char('0'));
        QCOMPARE(painted.size(), 1);
        QVERIFY2(painted[0].left() >= room.right() + 1 - advance && painted[0].right() <= room.right(),
                 "65535 to 65530 repaints within the last digit's room");
        QVERIFY2(painted[0].height() < room.height(), "and only the rows where 5 and 0 differ");
    }

    void aNewColourRedrawsEverything() {
        Shown running;
        running.label->setDigits(QStringLiteral("123"));
        running.picture();
        QPalette red = running.label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        running.label->setPalette(red);
        Shown fresh;
        fresh.label->setPalette(red);
        fresh.label->setDigits(QStringLiteral("123"));
        QCOMPARE(running.picture(), fresh.picture());
    }
};

QTEST_MAIN(DigitsLabelTest)
#include "digits_label_test.moc"

// The large digits label redraws only the characters a new value changes: whatever the values
// before, what it shows must be what a label showing the new value from the start shows.
#include "ui/digits_label.h"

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
            running.label->setText(value);
            running.picture(format);
        }
        Shown fresh;
        fresh.label->setText(values.last());
        QCOMPARE(running.picture(format), fresh.picture(format));
    }

    void aNewColourRedrawsEverything() {
        Shown running;
        running.label->setText(QStringLiteral("123"));
        running.picture();
        QPalette red = running.label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        running.label->setPalette(red);
        Shown fresh;
        fresh.label->setPalette(red);
        fresh.label->setText(QStringLiteral("123"));
        QCOMPARE(running.picture(), fresh.picture());
    }
};

QTEST_MAIN(DigitsLabelTest)
#include "digits_label_test.moc"

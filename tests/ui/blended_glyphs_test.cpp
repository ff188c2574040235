// The glyphs kept as pictures: a row of them copied is, pixel for pixel, the row the raster
// engine draws, at any place within a pixel, on either of the window's image formats, where the
// glyphs crowd one another and where the paint's region cuts through them (the engine draws
// those).
#include "ui/blended_glyphs.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "ui/program_fonts.h"

using visor::BlendedGlyphs;

namespace {

// Rows of every character a number has, each row at its own place within a pixel, drawn by the
// engine as one glyph run a row, or glyph by glyph through the kept pictures.
class Rows : public QWidget {
public:
    explicit Rows(bool copied) : copied_(copied) {
        resize(260, 20 * ROWS + 10);
        face_ = QRawFont::fromFont(QGuiApplication::font());
        indexes_ = face_.glyphIndexesForString(QStringLiteral("0123456789ABCDEF-h 8"));
    }
    // Pixels added to each glyph's advance.
    void setSpacing(qreal spacing) {
        const QList<QPointF> advances = face_.advancesForGlyphIndexes(indexes_);
        positions_.clear();
        qreal x = 0;
        for (qsizetype i = 0; i < indexes_.size(); ++i) {
            positions_.push_back(QPointF(x, 0));
            x += advances[i].x() + spacing;
        }
    }
    int copies = 0;

protected:
    static constexpr int ROWS = 12;
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(rect(), PAPER);
        painter.setPen(INK);
        const bool copying = copied_ && glyphs_.begin(&painter, event->region(), PAPER);
        for (int row = 0; row < ROWS; ++row) {
            const QPointF origin(3 + row * 0.173, 14 + 20 * row + row * 0.29);
            if (copying) {
                glyphs_.beginCell(rect(), face_, INK.rgba());
                for (qsizetype i = 0; i < indexes_.size(); ++i)
                    glyphs_.draw(&painter, indexes_[i], origin + positions_[i]);
            } else {
                QGlyphRun run;
                run.setRawFont(face_);
                run.setGlyphIndexes(indexes_);
                run.setPositions(positions_);
                painter.drawGlyphRun(origin, run);
            }
        }
        if (copying) copies = glyphs_.copies();
    }

private:
    static inline const QColor PAPER{Qt::white};
    static inline const QColor INK{0x20, 0x20, 0x20};
    const bool copied_;
    QRawFont face_;
    QList<quint32> indexes_;
    QList<QPointF> positions_;
    BlendedGlyphs glyphs_;
};

// Lines and boxes of one colour, some of them reaching out of the widget, filled by the engine or
// written straight.
class Fills : public QWidget {
public:
    explicit Fills(bool straight) : straight_(straight) { resize(120, 90); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const bool writing = straight_ && writer_.begin(&painter, event->region(), Qt::white);
        if (writing)
            writer_.beginCell(QRect(10, 10, 60, 40), QRawFont::fromFont(font()), QColor(Qt::black).rgba());
        const QColor colours[] = {QColor(0xa0, 0xa0, 0xa0), QColor(0x20, 0x40, 0x60), QColor(255, 0, 0, 128)};
        int k = 0;
        for (const QColor& colour : colours) {
            for (const QRect& rect :
                 {QRect(10 + k, 10, 1, 40), QRect(10, 49 - k, 60, 1), QRect(100 + k, 80, 30, 30),
                  QRect(-5, 20 + k, 20, 3), QRect(30, 30 + k, 5, 5)}) {
                if (writing)
                    writer_.fill(&painter, rect, colour);
                else
                    painter.fillRect(rect, colour);
            }
            k += 7;
        }
    }

private:
    const bool straight_;
    BlendedGlyphs writer_;
};

template <class W>
QImage Rendered(W& rows, QImage::Format format, const QRegion& region) {
    QImage image(rows.size(), format);
    image.fill(Qt::gray);
    rows.render(&image, QPoint(), region);
    return image;
}

}  // namespace

class BlendedGlyphsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(visor::RegisterProgramFonts()); }

    // The first paint makes and checks the pictures, the second copies them. Crowded by a whole
    // number of pixels, the glyphs keep their places within a pixel, and so their checked
    // pictures, but each lies over its neighbour.
    void copiesLookAsTheEngineDraws_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<qreal>("firstSpacing");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<bool>("bands");
        QTest::addColumn<bool>("copies");
        QTest::newRow("RGB32") << QImage::Format_RGB32 << 0.0 << 0.0 << false << true;
        QTest::newRow("ARGB32 premultiplied")
            << QImage::Format_ARGB32_Premultiplied << 0.0 << 0.0 << false << true;
        QTest::newRow("spaced") << QImage::Format_RGB32 << 1.37 << 1.37 << false << true;
        QTest::newRow("crowded, its pictures checked apart")
            << QImage::Format_RGB32 << 0.0 << -3.0 << false << false;
        QTest::newRow("crowded from the start") << QImage::Format_RGB32 << -2.6 << -2.6 << false << false;
        QTest::newRow("a region in bands across the glyphs")
            << QImage::Format_RGB32 << 0.0 << 0.0 << true << false;
    }
    void copiesLookAsTheEngineDraws() {
        QFETCH(QImage::Format, format);
        QFETCH(qreal, firstSpacing);
        QFETCH(qreal, spacing);
        QFETCH(bool, bands);
        QFETCH(bool, copies);
        Rows engine(false), copied(true);
        QRegion region(copied.rect());
        if (bands) {
            region = QRegion();
            for (int y = 0; y < copied.height(); y += 7) region += QRect(0, y, copied.width(), 4);
        }
        for (const qreal each : {firstSpacing, spacing}) {
            engine.setSpacing(each);
            copied.setSpacing(each);
            QCOMPARE(Rendered(copied, format, region), Rendered(engine, format, region));
        }
        // Crowded or cut, most glyphs are left to the engine: the comparison says that every one
        // of those was found.
        if (copies) QVERIFY2(copied.copies > 200, "most glyphs copied");
    }

    // A colour is filled by the engine the first time, then written straight: the same pixels,
    // cut by the region as the engine cuts them; a colour seen through is left to the engine.
    void fillsLookAsTheEngineFills_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("bands");
        QTest::newRow("RGB32") << QImage::Format_RGB32 << false;
        QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied << false;
        QTest::newRow("a region in bands") << QImage::Format_RGB32 << true;
    }
    void fillsLookAsTheEngineFills() {
        QFETCH(QImage::Format, format);
        QFETCH(bool, bands);
        Fills engine(false), straight(true);
        QRegion region(straight.rect());
        if (bands) {
            region = QRegion();
            for (int y = 0; y < straight.height(); y += 5) region += QRect(3, y, straight.width() - 6, 2);
        }
        for (int paint = 0; paint < 2; ++paint)
            QCOMPARE(Rendered(straight, format, region), Rendered(engine, format, region));
    }
};

QTEST_MAIN(BlendedGlyphsTest)
#include "blended_glyphs_test.moc"

// The faces Visor carries: they load from the executable itself, and every window the program shows
// by itself draws with them, so its look does not hang on the fonts of the machine. Run it also with
// a font configuration that holds no Liberation face to see that nothing comes from the system.
#include "ui/program_fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/visor_app.h"
#include "app_over_fakes.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "ui/com_plc_window.h"
#include "ui/comm_error_log_window.h"
#include "ui/geometry.h"
#include "ui/graph_settings_window.h"
#include "ui/graph_window.h"
#include "ui/main_window.h"
#include "ui/message_window.h"
#include "widget_checks.h"

using namespace visor;

namespace {

// The program's windows over the fakes, built as main.cpp builds them.
struct Program : test::AppOverFakes {
    ComPlcWindow comPlc{app.link.port, views};
    CommErrorLogWindow errorLog{app.link.errorLog, views};
    MessageWindow message{app.graphs.message, views};
    MainWindow window{app.mainForm, views};
};

// The graph and its settings window over the same fakes.
struct GraphWindows : test::AppOverFakes {
    GraphWindow graph{app.graphs.trend, views};
    GraphSettingsWindow settings{app.graphs.graphSettings, app.graphs.trend, views};
};

}  // namespace

class ProgramFontsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }

    void theCarriedFacesAreFoundByName() {
        const QFontInfo sans(SansFont());
        QCOMPARE(sans.family(), QLatin1String(SANS_FAMILY));
        QVERIFY(sans.exactMatch());
        QVERIFY(!sans.fixedPitch());
        const QFontInfo mono(MonoFont(13));
        QCOMPARE(mono.family(), QLatin1String(MONO_FAMILY));
        QVERIFY(mono.exactMatch());
        QVERIFY(mono.fixedPitch());
    }

    // Message boxes, input boxes and file dialogs are the application's: they draw with the same face.
    void theStandardBoxesDrawWithTheCarriedSans() {
        QCOMPARE(QFontInfo(QApplication::font()).family(), QLatin1String(SANS_FAMILY));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Texto"));
        QCOMPARE(QFontInfo(box.font()).family(), QLatin1String(SANS_FAMILY));
    }

    void everyControlDrawsWithTheCarriedSans() {
        Program p;
        auto* lbMsg = p.message.findChild<QLabel*>(QStringLiteral("lbMsg"));
        QVERIFY(lbMsg);
        QStringList strangers;
        for (QWidget* root : {p.window.centralWidget(), static_cast<QWidget*>(&p.comPlc),
                              static_cast<QWidget*>(&p.errorLog), static_cast<QWidget*>(lbMsg)}) {
            QList<QWidget*> widgets = root->findChildren<QWidget*>();
            widgets.prepend(root);
            for (QWidget* w : widgets) {
                const QString family = QFontInfo(w->font()).family();
                if (family != QLatin1String(SANS_FAMILY))
                    strangers << QStringLiteral("%1 (%2): %3")
                                     .arg(w->objectName(), QLatin1String(w->metaObject()->className()),
                                          family);
            }
        }
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QStringLiteral("; "))));
    }

    // The settings dialog has the narrowest boxes of all.
    void everyCaptionOfTheSettingsDialogFits() {
        Program p;
        const QStringList cut = test::CutCaptions(&p.comPlc);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The graph's switches and headings, with the captions and read-outs they show at their
    // longest: "Ver coordenadas" and "Hexadecimal" have the least room.
    void everyCaptionOfTheGraphWindowsFits() {
        GraphWindows w;
        w.app.graphs.trend.ShowGraph();
        w.app.graphs.trend.PictureMouseMove(-9999.9f, -9999.9f);
        w.app.graphs.graphSettings.Show();
        w.views.refreshAll();
        QStringList cut = test::CutCaptions(&w.graph);
        cut << test::CutCaptions(&w.settings);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(ProgramFontsTest)
#include "program_fonts_test.moc"

// The standard dialogs over Qt: filters as the program writes them become Qt's name filters, a
// question returns the button pressed (Enter the default), a file dialog returns the path chosen
// or nothing for a cancel.
#include "platform/qt/qt_desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "platform/qt/view_refresh.h"
#include "ui/program_fonts.h"
#include "ui/program_language.h"

using namespace visor;

namespace {

// Runs `user` on the modal dialog once it is up.
template <class Dialog, class F>
void WhenShown(F user) {
    QTimer::singleShot(0, [user] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "no modal dialog of the expected kind");
        user(dialog);
    });
}

}  // namespace

class QtDesktopTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does at start.
    void initTestCase() {
        QVERIFY(RegisterProgramFonts());
        QVERIFY(InstallSpanishTranslations(*QCoreApplication::instance()));
    }

    void standardButtonsSpeakSpanish() {
        ViewRefresh views;
        QtDesktop desktop(views);
        WhenShown<QMessageBox>([](QMessageBox* box) {
            QCOMPARE(box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sí"));
            QCOMPARE(box->button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("No"));
            box->button(QMessageBox::No)->click();
        });
        desktop.questionBox("Reemplazar?", 32, "Error", Answer::No);
        WhenShown<QInputDialog>([](QInputDialog* dialog) {
            QStringList buttons;
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                buttons << b->text().remove(QLatin1Char('&'));
            buttons.sort();
            QCOMPARE(buttons, (QStringList{QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));
            dialog->reject();
        });
        desktop.inputBox("Nuevo Id", "Id", "1");
    }

    void filtersBecomeQtNameFilters() {
        QCOMPARE(QtNameFilters("Archivos EQU (*.equ)|*.equ|Todos los archivos (*.*)|*.*"),
                 QStringLiteral("Archivos EQU (*.equ);;Todos los archivos (*.*)"));
        QCOMPARE(QtNameFilters("Programas|*.prg;*.PRG"), QStringLiteral("Programas (*.prg *.PRG)"));
        QCOMPARE(QtNameFilters(""), QString());
    }

    void questionReturnsTheButtonPressed() {
        ViewRefresh views;
        QtDesktop desktop(views);
        for (Answer preset : {Answer::Yes, Answer::No}) {
            WhenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
            QCOMPARE(desktop.questionBox("Reemplazar?", 32, "Error", preset), preset);
        }
        WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QCOMPARE(desktop.questionBox("Reemplazar?", 32, "Error", Answer::No), Answer::Yes);
    }

    // Names and paths from outside may look like markup; every box shows them as they are.
    void textFromOutsideIsShownAsText() {
        ViewRefresh views;
        QtDesktop desktop(views);
        const std::string name = "<b>PUMP</b> & <i>x</i>";
        WhenShown<QMessageBox>([](QMessageBox* box) {
            QCOMPARE(box->textFormat(), Qt::PlainText);
            box->accept();
        });
        desktop.messageBox(name, 48, "Error");
        WhenShown<QInputDialog>([](QInputDialog* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                QCOMPARE(label->textFormat(), Qt::PlainText);
            dialog->reject();
        });
        QCOMPARE(desktop.inputBox(name, "Nuevo", "x"), std::string());
    }

    void fileDialogReturnsThePathOrNothing() {
        ViewRefresh views;
        QtDesktop desktop(views);
        QTemporaryDir dir;
        const FileDialogRequest request{"Salvar como...", "Imagen (*.mpl)|*.mpl", dir.path().toStdString(),
                                        "memoria.mpl"};
        WhenShown<QFileDialog>([](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Salvar como..."));
            dialog->reject();
        });
        QVERIFY(!desktop.saveFileDialog(request).has_value());

        WhenShown<QFileDialog>([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
        const auto chosen = desktop.saveFileDialog(request);
        QVERIFY(chosen.has_value());
        QCOMPARE(QString::fromStdString(*chosen), dir.filePath(QStringLiteral("memoria.mpl")));
    }
};

QTEST_MAIN(QtDesktopTest)
#include "qt_desktop_test.moc"

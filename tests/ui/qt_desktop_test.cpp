// The standard dialogs over Qt: filters as the program writes them become Qt's name filters, a
// question returns the button pressed (Enter the default), a file dialog returns the path chosen
// or nothing for a cancel.
#include "platform/qt/qt_desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>

#if !defined(_WIN32)
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/qt/view_refresh.h"
#include "ui/program_fonts.h"
#include "ui/program_language.h"

using namespace visor;

namespace {

// Runs `user` on the modal dialog once it is up.
template <class Dialog, class F>
void WhenShown(F user) {
    // The zero timer fires only when an event loop runs, which here is the dialog's own. WhenShown
    // must therefore come before the call that opens the dialog, because that call blocks until
    // the dialog closes. The function is copied into the lambda since WhenShown has returned by
    // then.
    QTimer::singleShot(0, [user] {
        // The cast gives null when nothing modal is up or the dialog is of another class, so a
        // wrong kind of box fails here instead of being driven by mistake.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "no modal dialog of the expected kind");
        user(dialog);
    });
}

}  // namespace

// Tests that open a dialog first queue the user's part with WhenShown, then make the blocking call
// on the desktop. Variables captured by reference stay alive, because the call returns only after
// the queued part has closed the dialog.
class QtDesktopTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does at start.
    void initTestCase() {
        QVERIFY(RegisterProgramFonts());
        // Translations go in before any dialog is built, so that its buttons and labels are
        // created with the Spanish texts.
        QVERIFY(InstallSpanishTranslations(*QCoreApplication::instance()));
    }

    // Whatever the machine's locale, and for the texts Qt's catalogue still lacks.
    void theDialogsSpeakSpanish() {
        QCOMPARE(QLocale().language(), QLocale::Spanish);
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"),
                 QStringLiteral("Carpeta"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
    }

    void standardButtonsSpeakSpanish() {
        ViewRefresh views;
        QtDesktop desktop(views);
        WhenShown<QMessageBox>([](QMessageBox* box) {
            // The ampersand that marks a button's shortcut key is removed, so only the visible
            // word is compared.
            QCOMPARE(box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sí"));
            QCOMPARE(box->button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("No"));
            box->button(QMessageBox::No)->click();
        });
        desktop.questionBox("Reemplazar?", 32, "Error", Answer::No);
        WhenShown<QInputDialog>([](QInputDialog* dialog) {
            QStringList buttons;
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                buttons << b->text().remove(QLatin1Char('&'));
            // The order of the buttons varies with the platform's style, so they are sorted before
            // the comparison.
            buttons.sort();
            QCOMPARE(buttons, (QStringList{QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));
            dialog->reject();
        });
        desktop.inputBox("Nuevo Id", "Id", "1");
    }

    void filtersBecomeQtNameFilters() {
        // Description and patterns alternate between the bars. Qt takes the patterns from the last
        // parentheses, so they are appended even where the description already shows them: "EQU
        // (*.equ)" with "*.equ" ends in "(*.equ) (*.equ)".
        QCOMPARE(QtNameFilters("Archivos EQU (*.equ)|*.equ|Todos los archivos (*.*)|*.*"),
                 QStringLiteral("Archivos EQU (*.equ) (*.equ);;Todos los archivos (*.*) (*.*)"));
        // Semicolons between patterns become the spaces Qt expects.
        QCOMPARE(QtNameFilters("Programas|*.prg;*.PRG"), QStringLiteral("Programas (*.prg *.PRG)"));
        QCOMPARE(QtNameFilters(""), QString());
    }

    // The list of types reads each description as the program wrote it, nothing added.
    void fileTypesReadAsWritten() {
        ViewRefresh views;
        QtDesktop desktop(views);
        QTemporaryDir dir;
        QStringList shown;
        WhenShown<QFileDialog>([&shown](QFileDialog* dialog) {
            // fileTypeCombo is a widget inside Qt's own file dialog, so finding it also needs the
            // dialog to be Qt's and not the system's.
            const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
            dialog->reject();
        });
        desktop.openFileDialog({"Extracción de EQUs", "Programas PLC *.prg|*.prg|Todos los archivos *.*|*.*",
                                dir.path().toStdString(), ""});
        QCOMPARE(shown, (QStringList{QStringLiteral("Programas PLC *.prg"),
                                     QStringLiteral("Todos los archivos *.*")}));
    }

    // "*.equ" preset shows in the name box; accepted, it lists what it matches and the dialog
    // stays; a name typed then is the file chosen.
    void wildcardNameListsTheFilesItMatches() {
        ViewRefresh views;
        QtDesktop desktop(views);
        QTemporaryDir dir;
        QString preset;
        bool stayedOpen = false;
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            preset = name->text();
            // accept is protected in QFileDialog, so it is invoked by name. The call runs at once
            // in this thread, and the next line can already see whether the dialog stayed open.
            QMetaObject::invokeMethod(dialog, "accept");
            stayedOpen = dialog->isVisible();
            // The temporary folder holds no file of this name, so accepting it raises no question
            // about replacing one.
            name->setText(QStringLiteral("PLANTA.equ"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const auto chosen =
            desktop.saveFileDialog({"Salvar EQUs", "EQUs *.equ|*.equ|Todos los archivos *.*|*.*",
                                    dir.path().toStdString(), "*.equ"});
        QCOMPARE(preset, QStringLiteral("*.equ"));
        QVERIFY(stayedOpen);
        QVERIFY(chosen.has_value());
        QCOMPARE(QString::fromStdString(*chosen), dir.filePath(QStringLiteral("PLANTA.equ")));
    }

    // A remembered folder that is gone, or that the user cannot write (an installed program's own
    // folder), gives way to the home folder.
    void dialogsStartWhereTheUserCanSave() {
        QTemporaryDir dir;
        QCOMPARE(FileDialogStartFolder(dir.path().toStdString()), dir.path());
        QCOMPARE(FileDialogStartFolder(dir.filePath(QStringLiteral("gone")).toStdString()), QDir::homePath());
        // Read and execute without write: the folder exists and can be listed, but nothing can be
        // saved in it.
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
#if !defined(_WIN32)
        // Root writes any folder: the answer is asked of a child process run as nobody.
        if (::geteuid() == 0) {
            // QTemporaryDir gives access to its owner alone. Without opening it to others, the
            // child could not reach the locked folder at all, and the home folder would be
            // returned for the wrong reason.
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                          QFileDevice::ExeOther));
            // Dropping root cannot be undone, so a child does it and the test process keeps its
            // rights.
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // The user id goes last: once it is no longer root, the process may not change its
                // groups.
                const bool nobody =
                    ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
                // The child reports through its exit code, 0 only if it became nobody and got the
                // home folder. _exit skips destructors and exit handlers, so the child does not
                // delete the temporary folder the parent still uses.
                const bool home = FileDialogStartFolder(locked.toStdString()) == QDir::homePath();
                ::_exit(nobody && home ? 0 : 1);
            }
            int status = 0;
            // A signal can interrupt the wait, which is then simply repeated. Any other result
            // ends the loop.
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            // The exit code means something only if the child ended normally, so that is tested
            // first.
            QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                     "as nobody, a locked folder did not give way");
            // Root could write the locked folder, so the direct check below holds only for an
            // ordinary user.
            return;
        }
#endif
        QCOMPARE(FileDialogStartFolder(locked.toStdString()), QDir::homePath());
    }

    void questionReturnsTheButtonPressed() {
        ViewRefresh views;
        QtDesktop desktop(views);
        // Both presets are tried, so a box where Enter always pressed the same button would fail
        // one of them.
        for (Answer preset : {Answer::Yes, Answer::No}) {
            WhenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
            QCOMPARE(desktop.questionBox("Reemplazar?", 32, "Error", preset), preset);
        }
        // A click on the button that is not the default must win over the preset.
        WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QCOMPARE(desktop.questionBox("Reemplazar?", 32, "Error", Answer::No), Answer::Yes);
    }

    // Names and paths from outside may look like markup; every box shows them as they are.
    void textFromOutsideIsShownAsText() {
        ViewRefresh views;
        QtDesktop desktop(views);
        // By default Qt guesses the format and would draw this name as rich text, losing the tags.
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
        // A cancelled input box gives an empty string, not the initial "x".
        QCOMPARE(desktop.inputBox(name, "Nuevo", "x"), std::string());
    }

    void fileDialogReturnsThePathOrNothing() {
        ViewRefresh views;
        QtDesktop desktop(views);
        QTemporaryDir dir;
        // The same request serves both rounds, so only the user's action differs between no value
        // and a path.
        const FileDialogRequest request{"Salvar como...", "Imagen (*.mpl)|*.mpl", dir.path().toStdString(),
                                        "memoria.mpl"};
        WhenShown<QFileDialog>([](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Salvar como..."));
            dialog->reject();
        });
        QVERIFY(!desktop.saveFileDialog(request).has_value());

        // Each WhenShown serves one dialog, so the second round queues its own. Accepting
        // untouched returns the preset name joined to the starting folder.
        WhenShown<QFileDialog>([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
        const auto chosen = desktop.saveFileDialog(request);
        QVERIFY(chosen.has_value());
        QCOMPARE(QString::fromStdString(*chosen), dir.filePath(QStringLiteral("memoria.mpl")));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(QtDesktopTest)
#include "qt_desktop_test.moc"

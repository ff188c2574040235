#include "platform/qt/qt_desktop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "forms/controls.h"

namespace visor {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QMessageBox::Icon IconForStyle(int style) {
    switch (style & 0x70) {
        case MB_ICON_STOP:
            return QMessageBox::Critical;
        case MB_ICON_QUESTION:
            return QMessageBox::Question;
        case MB_ICON_EXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICON_INFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

bool HasWildcards(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// A typed name with wildcards ("*.equ") lists the files it matches, as the name box of the
// usual desktop dialogs does, instead of choosing a file called "*.equ".
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* model = findChild<QFileSystemModel*>();
        if (name && model && HasWildcards(name->text())) {
            model->setNameFilters(name->text().split(QLatin1Char(' '), Qt::SkipEmptyParts));
            return;
        }
        QFileDialog::accept();
    }
};

}  // namespace

QString FileDialogStartFolder(const std::string& remembered) {
    const QFileInfo folder(remembered.empty() ? QDir::currentPath() : Q(remembered));
    if (folder.isDir() && folder.isWritable()) return folder.absoluteFilePath();
    return QDir::homePath();
}

// "EQUs *.equ|*.equ|Todos|*.*" -> "EQUs *.equ (*.equ);;Todos (*.*)": Qt reads the patterns from
// the last parentheses, and the dialog hides them (HideNameFilterDetails), so the list shows each
// description exactly as the program wrote it.
QString QtNameFilters(const std::string& filter) {
    const QStringList pieces = Q(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        const QString description = pieces[i].trimmed();
        const QString patterns =
            pieces[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

QtDesktop::QtDesktop(ViewRefresh& views) : views_(views) {}

void QtDesktop::messageBox(const std::string& text, int style, const std::string& title) {
    // The windows beneath show what the core did before it asked.
    views_.refreshAll();
    QMessageBox box(IconForStyle(style), Q(title), Q(text), QMessageBox::Ok, QApplication::activeWindow());
    // Messages carry names and paths from outside: shown as text, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    views_.refreshAll();
}

std::string QtDesktop::inputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultAnswer) {
    views_.refreshAll();
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Q(title));
    dialog.setLabelText(Q(prompt));
    dialog.setTextValue(Q(defaultAnswer));
    for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    views_.refreshAll();
    return accepted ? dialog.textValue().toStdString() : std::string();
}

Answer QtDesktop::questionBox(const std::string& text, int style, const std::string& title,
                              Answer defaultButton) {
    views_.refreshAll();
    QMessageBox box(IconForStyle(style), Q(title), Q(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Closing the box without a button counts as the safe answer.
    box.setEscapeButton(QMessageBox::No);
    const bool yes = box.exec() == QMessageBox::Yes;
    views_.refreshAll();
    return yes ? Answer::Yes : Answer::No;
}

Answer QtDesktop::choiceBox(const std::string& text, int style, const std::string& title,
                            Answer defaultButton) {
    views_.refreshAll();
    QMessageBox box(IconForStyle(style), Q(title), Q(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton == Answer::Yes  ? QMessageBox::Yes
                         : defaultButton == Answer::No ? QMessageBox::No
                                                       : QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    const int pressed = box.exec();
    views_.refreshAll();
    return pressed == QMessageBox::Yes  ? Answer::Yes
           : pressed == QMessageBox::No ? Answer::No
                                        : Answer::Cancel;
}

std::optional<std::string> QtDesktop::openFileDialog(const FileDialogRequest& request) {
    return fileDialog(request, false);
}

std::optional<std::string> QtDesktop::saveFileDialog(const FileDialogRequest& request) {
    return fileDialog(request, true);
}

std::vector<std::string> QtDesktop::openFilesDialog(const FileDialogRequest& request) {
    return fileDialogPaths(request, false, true);
}

std::optional<std::string> QtDesktop::fileDialog(const FileDialogRequest& request, bool save) {
    std::vector<std::string> paths = fileDialogPaths(request, save, false);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

std::vector<std::string> QtDesktop::fileDialogPaths(const FileDialogRequest& request, bool save, bool many) {
    views_.refreshAll();
    ProgramFileDialog dialog(QApplication::activeWindow(), Q(request.title),
                             FileDialogStartFolder(request.directory), QtNameFilters(request.filter));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save   ? QFileDialog::AnyFile
                       : many ? QFileDialog::ExistingFiles
                              : QFileDialog::ExistingFile);
    // The program asks its own question before replacing a file.
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
#if defined(__linux__)
    // GTK's own dialog runs on GLib's event loop, and the program normally runs on Qt's: asked
    // of the loop itself, whatever chose it.
    const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    if (!loop || !loop->inherits("QEventDispatcherGlib")) dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    // A preset name with wildcards ("*.equ") is shown in the name box as it is; accepted, it
    // lists the files it matches (ProgramFileDialog).
    if (!request.fileName.empty()) {
        const QString name = Q(request.fileName);
        if (!HasWildcards(name)) {
            dialog.selectFile(name);
        } else if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            box->setText(name);
        }
    }
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    views_.refreshAll();
    std::vector<std::string> paths;
    if (accepted)
        for (const QString& file : dialog.selectedFiles()) paths.push_back(file.toStdString());
    return paths;
}

std::optional<std::string> QtDesktop::folderDialog(const std::string& title, const std::string& directory) {
    views_.refreshAll();
    QFileDialog dialog(QApplication::activeWindow(), Q(title), FileDialogStartFolder(directory));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
#if defined(__linux__)
    const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    if (!loop || !loop->inherits("QEventDispatcherGlib")) dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    views_.refreshAll();
    if (!accepted) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

ScreenSize QtDesktop::screenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect pixels = screen->geometry();
    return {pixels.width() * TWIPS_PER_PIXEL, pixels.height() * TWIPS_PER_PIXEL};
}

void QtDesktop::setBusyCursor(bool busy) {
    // Override cursors stack: keep exactly one of ours at most.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtDesktop::terminate() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace visor

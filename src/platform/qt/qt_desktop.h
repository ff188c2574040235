// Standard dialogs and desktop facts of the running program, over Qt Widgets.
#pragma once

#include "platform/desktop.h"
#include "platform/qt/view_refresh.h"

class QString;

namespace visor {

// A filter of description/pattern pairs ("Texto|*.txt|Todos|*.*") as Qt's name filters.
QString QtNameFilters(const std::string& filter);
// The folder a file dialog starts in: the remembered one (the working folder when none) while it
// exists and can be written, the user's home folder otherwise: an installed program's own folder
// is no place to save in.
QString FileDialogStartFolder(const std::string& remembered);

class QtDesktop : public Desktop {
public:
    explicit QtDesktop(ViewRefresh& views);

    void messageBox(const std::string& text, int style, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;
    Answer questionBox(const std::string& text, int style, const std::string& title,
                       Answer defaultButton) override;
    Answer choiceBox(const std::string& text, int style, const std::string& title,
                     Answer defaultButton) override;
    std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> folderDialog(const std::string& title, const std::string& directory) override;
    std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;
    std::vector<std::string> openFilesDialog(const FileDialogRequest& request) override;
    ScreenSize screenSize() const override;
    void setBusyCursor(bool busy) override;
    [[noreturn]] void terminate() override;

private:
    std::optional<std::string> fileDialog(const FileDialogRequest& request, bool save);
    std::vector<std::string> fileDialogPaths(const FileDialogRequest& request, bool save, bool many);

    ViewRefresh& views_;
    bool busy_ = false;
};

}  // namespace visor

// Standard dialogs and desktop facts the program asks of the platform.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace visor {

// Message box styles, as the icon numbers the program's messages are given with.
constexpr int MB_ICON_STOP = 16;
constexpr int MB_ICON_QUESTION = 32;
constexpr int MB_ICON_EXCLAMATION = 48;
constexpr int MB_ICON_INFORMATION = 64;

// What a file dialog offers: its title, the filter as description/pattern pairs separated by
// vertical bars ("Archivos EQU (*.equ)|*.equ|Todos (*.*)|*.*", patterns of a pair separated by
// ";"), and the folder and file name it starts with.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    std::string directory;
    std::string fileName;
};

enum class Answer { Yes, No, Cancel };

struct ScreenSize {
    int width = 0;   // twips
    int height = 0;  // twips
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // A modal message box with an OK button and the icon of `style`.
    virtual void messageBox(const std::string& text, int style, const std::string& title) = 0;
    // A modal text input box; returns "" on cancel.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultAnswer) = 0;
    // A modal question with Yes and No buttons and the icon of `style`; Enter presses `defaultButton`.
    virtual Answer questionBox(const std::string& text, int style, const std::string& title,
                               Answer defaultButton) = 0;
    // A modal question with Yes, No and Cancel buttons; Enter presses `defaultButton`, closing the
    // box counts as Cancel.
    virtual Answer choiceBox(const std::string& text, int style, const std::string& title,
                             Answer defaultButton) = 0;
    // Modal file dialogs; the full path chosen, nothing when the user cancels.
    virtual std::optional<std::string> openFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFileDialog(const FileDialogRequest& request) = 0;
    // The open dialog that picks one or more existing files; none on a cancel. One file by
    // default, for a platform whose dialog picks only one.
    virtual std::vector<std::string> openFilesDialog(const FileDialogRequest& request) {
        std::optional<std::string> one = openFileDialog(request);
        return one ? std::vector<std::string>{*one} : std::vector<std::string>{};
    }
    // A modal dialog that picks an existing folder, starting in `directory`; nothing on a cancel.
    // None by default: a platform without one leaves the folder to be typed.
    virtual std::optional<std::string> folderDialog(const std::string& /*title*/,
                                                    const std::string& /*directory*/) {
        return std::nullopt;
    }
    virtual ScreenSize screenSize() const = 0;
    virtual void setBusyCursor(bool busy) = 0;
    // Ends the process at once, without running any further handler.
    [[noreturn]] virtual void terminate() = 0;
};

}  // namespace visor

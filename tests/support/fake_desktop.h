// Dialogs answered from a script and recorded for assertions.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace visor::test {

struct ShownMessage {
    std::string text;
    int style;
    std::string title;
};

struct InputRequest {
    std::string prompt, title, defaultAnswer;
};

struct QuestionAsked {
    std::string text;
    int style;
    std::string title;
    Answer defaultButton;
};

struct FileDialogShown {
    bool save;
    FileDialogRequest request;
};

// Not a std::exception: the acquisition loop's guard of its slots must not catch the program's end.
struct Terminated {};

class FakeDesktop : public Desktop {
public:
    void messageBox(const std::string& text, int style, const std::string& title) override {
        messages.push_back({text, style, title});
    }
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override {
        inputs.push_back({prompt, title, defaultAnswer});
        if (answers.empty()) return "";
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    // Scripted answers; without one the user presses the default button or cancels.
    Answer questionBox(const std::string& text, int style, const std::string& title,
                       Answer defaultButton) override {
        questions.push_back({text, style, title, defaultButton});
        if (questionAnswers.empty()) return defaultButton;
        const Answer a = questionAnswers.front();
        questionAnswers.pop_front();
        return a;
    }
    // The same script as questionBox.
    Answer choiceBox(const std::string& text, int style, const std::string& title,
                     Answer defaultButton) override {
        return questionBox(text, style, title, defaultButton);
    }
    std::optional<std::string> openFileDialog(const FileDialogRequest& request) override {
        return fileDialog(false, request);
    }
    std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override {
        return fileDialog(true, request);
    }
    std::optional<std::string> folderDialog(const std::string& title, const std::string& directory) override {
        folderDialogs.push_back({title, directory});
        if (folderAnswers.empty()) return std::nullopt;
        std::optional<std::string> a = folderAnswers.front();
        folderAnswers.pop_front();
        return a;
    }
    ScreenSize screenSize() const override { return screen; }
    void setBusyCursor(bool busy) override { busyCursorChanges.push_back(busy); }
    [[noreturn]] void terminate() override { throw Terminated(); }

    std::vector<ShownMessage> messages;
    std::vector<InputRequest> inputs;
    std::deque<std::string> answers;
    std::vector<QuestionAsked> questions;
    std::deque<Answer> questionAnswers;
    std::vector<FileDialogShown> fileDialogs;
    std::deque<std::optional<std::string>> fileAnswers;              // a path, or nullopt for a cancel
    std::vector<std::pair<std::string, std::string>> folderDialogs;  // title, starting folder
    std::deque<std::optional<std::string>> folderAnswers;
    std::vector<bool> busyCursorChanges;
    ScreenSize screen{1920 * 15, 1080 * 15};

private:
    std::optional<std::string> fileDialog(bool save, const FileDialogRequest& request) {
        fileDialogs.push_back({save, request});
        if (fileAnswers.empty()) return std::nullopt;
        std::optional<std::string> a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
};

}  // namespace visor::test

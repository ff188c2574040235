// The toolkit's start, said in the program's language when it finds no display. Qt ends the
// process in English (and with a core dump, status 134) when no display can be opened; while this
// object says the toolkit is starting, that end becomes a message in Spanish that names
// `visor --headless`, and status 1. The toolkit's own warnings of its display plugins are held
// meanwhile, and passed on once the toolkit has started.
#pragma once

#include <QString>
#include <QtGlobal>
#include <string>
#include <vector>

namespace visor {

// What the program says when it has no display: two lines, `display` being $DISPLAY (empty when
// it is not set).
std::string NoDisplayMessage(const std::string& display);

class DisplayAtStart {
public:
    DisplayAtStart();
    ~DisplayAtStart();
    DisplayAtStart(const DisplayAtStart&) = delete;
    DisplayAtStart& operator=(const DisplayAtStart&) = delete;

    // The toolkit found its display: the held warnings go out, and from now on messages go where
    // they went before.
    void Started();

private:
    static void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);

    struct Held {
        QtMsgType type;
        std::string category;
        QString text;
    };
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Held>* held_ = nullptr;
    std::vector<Held> heldHere_;
    bool started_ = false;
};

}  // namespace visor

#include "ui/display_at_start.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace visor {

std::string NoDisplayMessage(const std::string& display) {
    const std::string which = display.empty() ? "DISPLAY no está definida" : "DISPLAY=" + display;
    return "visor: las ventanas necesitan una pantalla y no se pudo abrir ninguna (" + which +
           ").\nvisor --headless lee el controlador sin pantalla ni ventanas.\n";
}

DisplayAtStart::DisplayAtStart() {
    held_ = &heldHere_;
    previous_ = qInstallMessageHandler(&DisplayAtStart::OnMessage);
}

DisplayAtStart::~DisplayAtStart() { Started(); }

void DisplayAtStart::Started() {
    if (started_) return;
    started_ = true;
    qInstallMessageHandler(previous_);
    held_ = nullptr;
    for (const Held& h : heldHere_) {
        const QMessageLogContext context(nullptr, 0, nullptr, h.category.c_str());
        if (previous_)
            previous_(h.type, context, h.text);
        else
            std::fprintf(stderr, "%s: %s\n", h.category.c_str(), h.text.toLocal8Bit().constData());
    }
    heldHere_.clear();
}

void DisplayAtStart::OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // The toolkit could not start on any display; nothing of the program is running yet.
        std::fputs(NoDisplayMessage(qEnvironmentVariable("DISPLAY").toStdString()).c_str(), stderr);
        std::_Exit(1);
    }
    if (held_ && context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        held_->push_back({type, context.category, text});
        return;
    }
    if (previous_)
        previous_(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace visor

// The window "Grabar registro" and the sign of a running recording on the main window: the folder
// and the size limit, start and stop, and what the recording is doing (its file, the lines
// written, or why it stopped by itself). Its settings are kept in visor-record.ini, saved at each
// start. A recording that stops by itself brings this window up with the reason instead of a
// modal box, which would hold the acquisition until someone answered it.
#pragma once

#include <functional>
#include <string>

#include "forms/controls.h"
#include "platform/desktop.h"
#include "record/record_settings.h"
#include "record/recording.h"

namespace visor {

extern const char* const RECORD_WINDOW_TITLE;  // "Grabar registro"

struct RecordWindowControls {
    std::string caption = RECORD_WINDOW_TITLE;
    WindowState window{false, false, false, Rect{2400, 2400, 6120, 2220}};
    Label lbCarpeta{"Carpeta:"};
    TextBox txtCarpeta;
    Button cmdElegir{"&Elegir..."};
    Label lbLimite{"Tamaño máximo de cada archivo (MB):"};
    TextBox txtLimite{"100"};
    Label lbEstado{"Detenida."};
    Button cmdIniciar{"&Iniciar"};
    Button cmdDetener{"&Detener", false};
    Button cmdCerrar{"&Cerrar"};
    Button cmdVerRegistro{"&Ver registro..."};
    bool operator==(const RecordWindowControls&) const = default;
};

// The sign in the main window's menu bar, where it hides nothing.
struct RecordSign {
    bool visible = false;
    bool failed = false;  // stopped by itself: shown in red until the next start
    std::string text;
    bool operator==(const RecordSign&) const = default;
};

class RecordForm {
public:
    RecordForm(Recording& recording, Desktop& desktop);

    // Where visor-record.ini lives; read at each opening of the window while nothing records.
    void setSettingsPath(std::string path) { settingsPath_ = std::move(path); }
    const std::string& settingsPath() const { return settingsPath_; }
    // What the file holds; the defaults when it is missing or cannot be read.
    RecordSettings loadSettings() const;

    void Show();  // the menu item "Grabar registro..."
    void Close();
    void FolderChanged(const std::string& text) { controls.txtCarpeta.text = text; }
    void Elegir();  // picks the folder in the desktop's folder dialog
    void LimitChanged(const std::string& text) { controls.txtLimite.text = text; }
    void Iniciar();
    void Detener() { recording_.Stop(); }
    // "Ver registro...": the recordings opened again as curves, by whoever set onShowHistory
    // (the history window, beside the program), given the file written last, or "" before any.
    void VerRegistro();
    std::function<void(const std::string& path)> onShowHistory;

    // The recording's status into the controls and the sign.
    void StatusChanged();
    // The recording stopped by itself.
    void Failed(const std::string& message);

    RecordWindowControls controls;
    RecordSign sign;

private:
    Recording& recording_;
    Desktop& desktop_;
    std::string settingsPath_;
};

}  // namespace visor

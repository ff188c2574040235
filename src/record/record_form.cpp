#include "record/record_form.h"

#include <cstdio>
#include <vector>

#include "forms/text_rules.h"
#include "platform/stored_files.h"

namespace visor {

const char* const RECORD_WINDOW_TITLE = "Grabar registro";

namespace {

constexpr long long BYTES_PER_MB = 1024LL * 1024;

// "1 fila", "1.234.567 filas": thousands grouped by a point, as Spanish writes them.
std::string Rows(long long rows) {
    const std::string digits = Decimal(rows);
    const std::size_t sign = rows < 0 ? 1 : 0;
    std::string grouped = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        if (i > sign && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    return grouped + (rows == 1 ? " fila" : " filas");
}

}  // namespace

RecordForm::RecordForm(Recording& recording, Desktop& desktop) : recording_(recording), desktop_(desktop) {}

RecordSettings RecordForm::loadSettings() const {
    RecordSettings s;
    std::string error;
    if (!settingsPath_.empty()) LoadRecordSettings(settingsPath_, s, error);
    return s;
}

void RecordForm::Show() {
    if (!recording_.status().running && !controls.window.visible) {
        RecordSettings s;
        std::string error;
        if (!settingsPath_.empty() && !LoadRecordSettings(settingsPath_, s, error))
            desktop_.messageBox(error, MB_ICON_EXCLAMATION, RECORD_WINDOW_TITLE);
        controls.txtCarpeta.text = s.folder;
        controls.txtLimite.text = Decimal(s.maxFileMegabytes);
    }
    BringUp(controls.window);
}

void RecordForm::Close() { controls.window.visible = false; }

void RecordForm::VerRegistro() {
    if (!onShowHistory) return;
    const RecordingStatus& s = recording_.status();
    onShowHistory(s.fileName.empty() || s.folder.empty() ? std::string() : s.folder + "/" + s.fileName);
}

void RecordForm::Elegir() {
    if (auto chosen = desktop_.folderDialog("Carpeta del registro", controls.txtCarpeta.text))
        controls.txtCarpeta.text = *chosen;
}

void RecordForm::Iniciar() {
    const long long limit = DecimalValue(controls.txtLimite.text);
    if (limit < RECORD_MIN_FILE_MB || limit > RECORD_MAX_FILE_MB) {
        desktop_.messageBox("El tamaño máximo de cada archivo debe ser de " + Decimal(RECORD_MIN_FILE_MB) +
                                " a " + Decimal(RECORD_MAX_FILE_MB) + " MB.",
                            MB_ICON_EXCLAMATION, RECORD_WINDOW_TITLE);
        return;
    }
    RecordSettings s;
    s.folder = controls.txtCarpeta.text;
    // A folder given with a closing "/" names the same folder.
    while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
    s.maxFileMegabytes = static_cast<int>(limit);
    std::string error;
    if (!recording_.Start(s.folder, limit * BYTES_PER_MB, error)) {
        desktop_.messageBox(error, MB_ICON_EXCLAMATION, RECORD_WINDOW_TITLE);
        return;
    }
    controls.txtCarpeta.text = s.folder;
    controls.txtLimite.text = Decimal(limit);
    if (settingsPath_.empty()) return;
    // A file that is not the recording's own (too large, unreadable) is not written over.
    RecordSettings saved;
    if (!LoadRecordSettings(settingsPath_, saved, error)) {
        std::fprintf(stderr, "visor: %s: no se guarda la configuración de la grabación\n", error.c_str());
        return;
    }
    const std::string text = EncodeRecordSettings(s);
    if (!ReplaceFileContent(settingsPath_, std::vector<std::uint8_t>(text.begin(), text.end()), false, error))
        std::fprintf(stderr, "visor: no se pudo guardar %s: %s\n", settingsPath_.c_str(), error.c_str());
}

void RecordForm::StatusChanged() {
    const RecordingStatus& st = recording_.status();
    const bool running = st.running;
    controls.txtCarpeta.enabled = !running;
    controls.txtLimite.enabled = !running;
    controls.cmdElegir.enabled = !running;
    controls.cmdIniciar.enabled = !running;
    controls.cmdDetener.enabled = running;
    if (running) {
        const std::string file = st.fileName.empty() ? "esperando la primera lectura" : st.fileName;
        const std::string dropped = st.dropped > 0 ? ", " + Decimal(st.dropped) + " descartadas" : "";
        controls.lbEstado =
            Label{"Grabando: " + file + ", " + Rows(st.rows) + dropped + ".", COLOUR_BACKGROUND};
        sign =
            RecordSign{true, false,
                       (st.fileName.empty() ? std::string("Grabando") : st.fileName) + " · " + Rows(st.rows)};
    } else if (!st.failure.empty()) {
        controls.lbEstado = Label{st.failure, COLOUR_BACKGROUND};
        sign = RecordSign{true, true, "Grabación detenida"};
    } else {
        controls.lbEstado = Label{"Detenida.", COLOUR_BACKGROUND};
        sign = RecordSign{};
    }
}

void RecordForm::Failed(const std::string&) {
    StatusChanged();
    BringUp(controls.window);
}

}  // namespace visor

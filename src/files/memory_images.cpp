// A task fixes its region and controller when it starts, then walks the region's blocks in
// transfer order: a save reads each block once and appends its bytes to memImage; an upload
// writes each block from memImage, a main-space block up to three times. Every task ends the
// same way, also when an exchange throws: its flag cleared, the window usable again.
#include "files/memory_images.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/center_form.h"
#include "forms/at_scope_end.h"
#include "forms/text_rules.h"
#include "link/acquisition.h"
#include "platform/stored_files.h"

namespace visor {

const char* const FILL_RANGE_MESSAGE = "Los valores permitidos son entre 0 y 255";

namespace {

std::string UpperHex(long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// The character of code v (Latin-1) in UTF-8; control characters have no glyph and give "".
std::string CharacterOf(long long v) {
    if (v < 32 || (v >= 127 && v < 160) || v > 255) return "";
    std::string text;
    if (v < 128) {
        text += static_cast<char>(v);
    } else {
        text += static_cast<char>(0xC0 | (v >> 6));
        text += static_cast<char>(0x80 | (v & 0x3F));
    }
    return text;
}

// The code of the first character of UTF-8 text (a stray byte counts as its own value).
long long FirstCode(const std::string& text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned first = byte(0);
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (static_cast<std::size_t>(more) >= text.size()) return first;
    long long code = more == 0 ? first : first & (0x3F >> more);
    for (std::size_t i = 1; i <= static_cast<std::size_t>(more); ++i) {
        if ((byte(i) & 0xC0) != 0x80) return first;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return code;
}

std::string RegionName(bool low) { return low ? "baja" : "alta"; }

}  // namespace

MemoryImages::MemoryImages(const AppSettings& settings, Desktop& desktop)
    : settings_(settings), desktop_(desktop) {}

void MemoryImages::Show() {
    controls.window.exists = true;
    CenterForm(controls.window.rect, desktop_);
    const bool low = requests.memLowSelected == 1;
    controls.opMemL.selected = low;
    controls.opMemH.selected = !low;
    for (int i = 0; i < 3; ++i) controls.opPanel[i].selected = i == requests.memPanel;
    BringUp(controls.window);
}

void MemoryImages::OptionClicked_opMemL() {
    if (!controls.frMem.enabled) return;  // one request at a time
    requests.memLowSelected = 1;
    controls.opMemL.selected = true;
    controls.opMemH.selected = false;
}

void MemoryImages::OptionClicked_opMemH() {
    if (!controls.frMem.enabled) return;  // one request at a time
    requests.memLowSelected = 0;
    controls.opMemL.selected = false;
    controls.opMemH.selected = true;
}

void MemoryImages::OptionClicked_opPanel(int i) {
    if (!controls.frMem.enabled || i < 0 || i >= PANEL_COUNT) return;
    requests.memPanel = i;
    for (int k = 0; k < PANEL_COUNT; ++k) controls.opPanel[k].selected = k == i;
}

void MemoryImages::Salvar() {
    if (!controls.frMem.enabled) return;  // one request at a time
    requests.memSaveRequested = true;
    ++requestCount_;
    controls.frMem.enabled = false;
}

void MemoryImages::Recuperar() {
    if (!controls.frMem.enabled) return;  // one request at a time
    requests.memRestoreRequested = true;
    ++requestCount_;
    controls.frMem.enabled = false;
}

void MemoryImages::Borrar() {
    if (!controls.frMem.enabled) return;  // one request at a time
    requests.memFillValue =
        static_cast<int>(std::clamp<long long>(DecimalValue(controls.txtMemVal[0].text), 0, 255));
    requests.memFillRequested = true;
    ++requestCount_;
    controls.frMem.enabled = false;
}

void MemoryImages::Cancelar() {
    requests.memSaveRequested = false;
    requests.memRestoreRequested = false;
    requests.memFillRequested = false;
    controls.frMem.enabled = true;
}

void MemoryImages::WindowClosed() {
    requests.memSaveRequested = false;
    // A save that was only requested is gone with it; a running task makes the window usable when it ends.
    if (!taskRunning_) controls.frMem.enabled = !anyRequested();
    controls.window.visible = false;
    controls.window.exists = false;
}

bool MemoryImages::anyRequested() const {
    return requests.memSaveRequested || requests.memRestoreRequested || requests.memFillRequested;
}

void MemoryImages::TextChanged_txtMemVal(int i, const std::string& text) {
    if (i < 0 || i > 2) return;
    controls.txtMemVal[i].text = text;
    SyncFillBoxes(i);
}

void MemoryImages::SyncFillBoxes(int typed) {
    auto& boxes = controls.txtMemVal;
    const std::string& text = boxes[typed].text;
    long long v = 0;
    if (typed == FILL_DECIMAL) {
        v = DecimalValue(text);
    } else if (typed == FILL_HEX) {
        v = HexValue(text);
    } else {
        if (text.empty()) return;  // no character, no code: the other boxes stay
        v = FirstCode(text);
    }
    if (v < 0 || v > 255) {
        desktop_.messageBox(FILL_RANGE_MESSAGE, MB_ICON_EXCLAMATION, "Error");
        // Only the box typed in is put back, from the value the other boxes still show.
        if (typed == FILL_DECIMAL) boxes[FILL_DECIMAL].text = Decimal(HexValue(boxes[FILL_HEX].text));
        if (typed == FILL_HEX) boxes[FILL_HEX].text = UpperHex(DecimalValue(boxes[FILL_DECIMAL].text));
        if (typed == FILL_CHARACTER)
            boxes[FILL_CHARACTER].text = CharacterOf(DecimalValue(boxes[FILL_DECIMAL].text));
        return;
    }
    if (typed != FILL_DECIMAL) boxes[FILL_DECIMAL].text = Decimal(v);
    if (typed != FILL_HEX) boxes[FILL_HEX].text = UpperHex(v);
    if (typed != FILL_CHARACTER) boxes[FILL_CHARACTER].text = CharacterOf(v);
}

MemoryImages::Transfer MemoryImages::startTransfer() const {
    const int panel = std::clamp(requests.memPanel, 0, PANEL_COUNT - 1);
    Transfer t;
    t.low = requests.memLowSelected == 1;
    t.plcId = settings_.panelStation[panel];
    t.frameFormat = settings_.panelFrameKind[panel];
    t.request = requestCount_;
    return t;
}

void MemoryImages::prepareFrame(ExchangeServices& exchange, const Transfer& t, const ImageBlock& block,
                                int command) const {
    FrameBuffer& f = exchange.frame();
    f.plcId = t.plcId;
    f.frameFormat = t.frameFormat;
    f.block = static_cast<std::int16_t>(block.block);
    f.command = static_cast<std::int16_t>(command);
}

void MemoryImages::startProgress(const Transfer& t) {
    controls.Gauge1 = Gauge{0, GaugeMaximum(t.low), 0};
    controls.lbProgreso.caption = ProgressText(t.low, 0);
    controls.lbErrores.caption = "0";
}

void MemoryImages::showProgress(const Transfer& t, int step) {
    controls.Gauge1.value = step;
    controls.lbProgreso.caption = ProgressText(t.low, step);
    controls.lbErrores.caption = Decimal(t.errors);
}

bool MemoryImages::stillWanted(const Transfer& t, bool flag) const {
    return flag && requestCount_ == t.request;
}

void MemoryImages::taskEnded(const Transfer& t, bool& flag) {
    // A new request made while this task ran its last block is kept for its own turn.
    if (requestCount_ == t.request) flag = false;
    controls.lbProgresoVisible = false;
    controls.frMem.enabled = !anyRequested();
    controls.lbProc.caption.clear();
    taskRunning_ = false;
}

void MemoryImages::SaveMemory(ExchangeServices& exchange) {
    Transfer t = startTransfer();
    taskRunning_ = true;
    const AtScopeEnd ended([this, &t] { taskEnded(t, requests.memSaveRequested); });
    controls.lbProc.caption = "Baja";
    requests.memImage.clear();
    startProgress(t);
    controls.lbProgresoVisible = true;

    const std::vector<ImageBlock>& blocks = RegionBlocks(t.low);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const ImageBlock& block = blocks[i];
        prepareFrame(exchange, t, block, block.readCommand);
        bool valid = false;
        if (block.readCommand == CMD_READ_BLOCK) {
            valid = exchange.ReadBlock();
        } else {
            exchange.SendFrame();
            valid = exchange.ReceiveFrame();
        }
        if (!valid) ++t.errors;
        // A failed block keeps its place with what the buffer held, so the image keeps its length.
        const FrameBuffer& f = exchange.frame();
        for (int k = 0; k < BLOCK_SIZE; ++k)
            requests.memImage.push_back(static_cast<std::uint8_t>(f.data[k] & 0xFF));
        showProgress(t, t.low ? block.block : static_cast<int>(i) + 1);
        // Cancelled or the window closed: no file.
        if (!stillWanted(t, requests.memSaveRequested)) return;
    }

    if (t.low) {
        requests.memSaveRequested = false;
        controls.frMem.enabled = !anyRequested();
    }
    if (t.errors > 0) {
        const std::string text =
            "No se pudieron leer " + Decimal(t.errors) + " de " +
            Decimal(static_cast<long long>(blocks.size())) +
            " bloques: sus bytes en la imagen no son los del PLC.\n¿Quiere guardarla igual?";
        if (desktop_.questionBox(text, MB_ICON_QUESTION, "Errores", Answer::No) != Answer::Yes) return;
    }
    const std::optional<std::string> name =
        desktop_.saveFileDialog({"Salvar como...", ImageFileFilter(t.low), "", ImageFileName(t.low)});
    if (name) WriteImageFile(*name);
}

void MemoryImages::WriteImageFile(const std::string& name) {
    if (name.empty()) return;
    if (FileExists(name)) {
        const std::string text = "El archivo " + name + " ya existe:\n¿Quiere sobreescribirlo?";
        if (desktop_.questionBox(text, MB_ICON_QUESTION, "Reemplazar?", Answer::No) != Answer::Yes) return;
    }
    // The old file stays whole until the new one is complete.
    std::string error;
    if (!ReplaceFileContent(name, requests.memImage, /*keepOldTail=*/false, error))
        desktop_.messageBox("No se pudo guardar la memoria: " + error, MB_ICON_EXCLAMATION, "Error");
}

void MemoryImages::RestoreMemory(ExchangeServices& exchange) {
    Transfer t = startTransfer();
    taskRunning_ = true;
    const AtScopeEnd ended([this, &t] { taskEnded(t, requests.memRestoreRequested); });
    controls.lbProc.caption = "Sube";
    // While the file is chosen the window already shows a fresh start, not the last task's end.
    startProgress(t);
    controls.lbProgresoVisible = true;
    const std::optional<std::string> name = desktop_.openFileDialog(
        {"Recuperar memoria desde disco", ImageFileFilter(t.low), "", ImageFileName(t.low)});
    if (!name || name->empty()) return;
    if (!loadRestoreFile(*name, t.low)) return;
    UploadImage(exchange, t, requests.memRestoreRequested);
}

bool MemoryImages::loadRestoreFile(const std::string& path, bool low) {
    ImageFileRead read = ReadImageFile(path);
    if (!read.ok) {
        desktop_.messageBox("Error Nº" + Decimal(read.errorNumber) + ". " + read.errorText + ": " + path,
                            MB_ICON_EXCLAMATION, "Error");
        return false;
    }
    const std::size_t size = RegionSize(low);
    if (read.bytes.size() != size) {
        const bool shorter = read.bytes.size() < size;
        const std::string text =
            "El archivo " + path + " tiene " + Decimal(static_cast<long long>(read.bytes.size())) +
            " bytes y la memoria " + RegionName(low) + " " + Decimal(static_cast<long long>(size)) + ".\n" +
            (shorter ? "Los bytes que faltan se enviarán como 0." : "Los bytes de más no se enviarán.") +
            "\n¿Quiere enviarlo igual?";
        if (desktop_.questionBox(text, MB_ICON_QUESTION, "Recuperar", Answer::No) != Answer::Yes)
            return false;
    }
    requests.memImage = std::move(read.bytes);
    return true;
}

void MemoryImages::FillMemory(ExchangeServices& exchange) {
    Transfer t = startTransfer();
    taskRunning_ = true;
    const AtScopeEnd ended([this, &t] { taskEnded(t, requests.memFillRequested); });
    requests.memImage.assign(RegionSize(t.low), static_cast<std::uint8_t>(requests.memFillValue & 0xFF));
    controls.lbProc.caption = "Borra";
    UploadImage(exchange, t, requests.memFillRequested);
}

void MemoryImages::UploadImage(ExchangeServices& exchange, Transfer& t, const bool& flag) {
    startProgress(t);
    const std::vector<ImageBlock>& blocks = RegionBlocks(t.low);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const ImageBlock& block = blocks[i];
        const BlockBytes bytes = BlockOf(requests.memImage, block.position);
        bool written = false;
        for (int attempt = 0; attempt < block.writeTries && !written; ++attempt) {
            prepareFrame(exchange, t, block, block.writeCommand);
            FrameBuffer& f = exchange.frame();
            for (int k = 0; k < BLOCK_SIZE; ++k) f.data[k] = bytes[k];
            exchange.SendFrame();
            // Only a confirmed write has put the bytes in the controller.
            written = exchange.ReceiveFrame() && exchange.frame().data[0] == WRITE_CONFIRMATION;
        }
        if (!written) ++t.errors;
        showProgress(t, t.low ? block.block : static_cast<int>(i) + 1);
        // A cancel stops the high memory between blocks; the low memory is always written whole.
        if (!t.low && !stillWanted(t, flag)) return;
    }
}

}  // namespace visor

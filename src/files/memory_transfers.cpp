// The memory tasks of slots 6, 7 and 8. A task fixes its region and controller when it starts,
// then walks the region's blocks in transfer order: a save reads each block once and appends its
// bytes to memImage, then offers the image to a file; a restore loads a file into memImage and a
// fill sets every byte of it, and both upload it, writing each block from memImage, a main-space
// block up to three times. Every task ends the same way, also when an exchange throws: its flag
// cleared, the window usable again.
#include <algorithm>
#include <optional>
#include <utility>

#include "files/memory_images.h"
#include "forms/at_scope_end.h"
#include "forms/text_rules.h"
#include "platform/stored_files.h"

namespace visor {

namespace {

std::string RegionName(bool low) { return low ? "baja" : "alta"; }

}  // namespace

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

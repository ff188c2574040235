// The memory window's events. A click on "&Salvar", "&Recuperar" or "&Borrar" only records its
// request and locks the options until the task that serves it ends (files/memory_transfers.cpp);
// "&Cancelar" and closing the window clear the requests, which a running task sees between
// blocks. The three fill boxes show one value in decimal, hexadecimal and as a character: typing
// in one updates the other two, and a value out of 0..255 puts the typed box back.
#include "files/memory_images.h"

#include <algorithm>
#include <cstdio>

#include "forms/text_rules.h"
#include "shared/center_form.h"
#include "shared/cp1252_text.h"

namespace visor {

const char* const FILL_RANGE_MESSAGE = "Los valores permitidos son entre 0 y 255";
// A character is written as its code page 1252 code, the controller's own 8-bit text.
const char* const FILL_CHARACTER_MESSAGE =
    "Solo se pueden escribir caracteres de la página de códigos 1252 (Windows, Europa occidental)";

namespace {

std::string UpperHex(long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// The character of code v (code page 1252) in UTF-8; control characters have no glyph and give "".
std::string CharacterOf(long long v) {
    if (v < 0 || v > 255 || !Cp1252Printable(static_cast<unsigned char>(v))) return "";
    return Cp1252ByteToUtf8(static_cast<unsigned char>(v));
}

// The code point of the first character of UTF-8 text (a stray byte counts as its own value).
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
        const long long character = FirstCode(text);
        // A stray byte (not UTF-8) is taken as the code it is.
        const bool stray = character < 0x100 && static_cast<unsigned char>(text[0]) == character;
        v = stray ? character : character > 0x10FFFF ? -1 : Cp1252Byte(static_cast<char32_t>(character));
    }
    if (v < 0 || v > 255) {
        desktop_.messageBox(typed == FILL_CHARACTER ? FILL_CHARACTER_MESSAGE : FILL_RANGE_MESSAGE,
                            MB_ICON_EXCLAMATION, "Error");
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

}  // namespace visor

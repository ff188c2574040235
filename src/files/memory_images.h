// The memory window "Memoria" and the three memory tasks: save (controller to disk), restore
// (disk to controller) and fill. The window only records a request; slots 6, 7 and 8 of the
// acquisition loop run the task through their SlotTask, one block per exchange, updating the
// window's progress as they go. Because every exchange lets events run, the window's cancel and
// close reach a running task through the request flags it tests between blocks. The window's
// events are in memory_images.cpp, the tasks in memory_transfers.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "files/image_files.h"
#include "forms/controls.h"
#include "link/slot_task.h"
#include "platform/desktop.h"
#include "shared/app_settings.h"

namespace visor {

// A progress gauge: its range and value (a value above the maximum shows it full).
struct Gauge {
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    bool operator==(const Gauge&) const = default;
};

// The fill value boxes: decimal, hexadecimal, character.
constexpr int FILL_DECIMAL = 0;
constexpr int FILL_HEX = 1;
constexpr int FILL_CHARACTER = 2;

struct MemoryWindowControls {
    std::string caption = "Memoria";
    WindowState window{false, false, false, Rect{0, 0, 5580, 3390}};
    Frame frMem{"Opciones"};
    Button cmdSalvar{"&Salvar"};
    Button cmdRecuperar{"&Recuperar"};
    Button cmdBorrar{"&Borrar"};
    OptionButton opMemL{"Baja"};
    OptionButton opMemH{"Alta", true};
    Label lbPanel{"desde Panel"};
    std::array<OptionButton, 3> opPanel{OptionButton{"1", true}, OptionButton{"2"}, OptionButton{"3"}};
    Frame frBorrarCon{"Borrar con:"};
    std::array<Label, 3> lbMemVal{Label{"Dec."}, Label{"Hex."}, Label{"ASCII"}};
    std::array<TextBox, 3> txtMemVal{TextBox{"0"}, TextBox{"0"}, TextBox{""}};
    Gauge Gauge1{0, 352, 0};
    Label lbProc;
    Label lbProgreso;
    bool lbProgresoVisible = false;
    Label Label2{"Errores"};
    Label lbErrores;
    Button cmdCancelar{"&Cancelar"};
    Button cmdSalir{"Sa&lir"};
    bool operator==(const MemoryWindowControls&) const = default;
};

// Shared by the window and the tasks; all clear at start, nothing of it is stored.
struct MemoryRequests {
    bool memSaveRequested = false;
    bool memRestoreRequested = false;
    bool memFillRequested = false;
    int memLowSelected = 0;  // 1 = low memory, 0 = high memory
    int memPanel = 0;        // the panel whose controller and frame kind every request uses
    int memFillValue = 0;    // 0..255
    ImageBytes memImage;
};

extern const char* const FILL_RANGE_MESSAGE;  // "Los valores permitidos son entre 0 y 255"

class MemoryImages {
public:
    MemoryImages(const AppSettings& settings, Desktop& desktop);

    // "&Memoria": the window comes up centred with the choices of the last opening.
    void Show();
    // Window events.
    void OptionClicked_opMemL();
    void OptionClicked_opMemH();
    void OptionClicked_opPanel(int i);
    void Salvar();
    void Recuperar();
    void Borrar();
    void Cancelar();
    void Salir() { WindowClosed(); }
    void WindowClosed();  // also "Sa&lir": a running save stops at its next block
    // The user typed in fill box `i`; the other boxes follow.
    void TextChanged_txtMemVal(int i, const std::string& text);

    // The tasks of slots 6, 7 and 8.
    void SaveMemory(ExchangeServices& exchange);
    void RestoreMemory(ExchangeServices& exchange);
    void FillMemory(ExchangeServices& exchange);

    MemoryWindowControls controls;
    MemoryRequests requests;

private:
    // What a running task works on, fixed when it starts.
    struct Transfer {
        bool low = false;
        std::int16_t plcId = 0;
        std::int16_t frameFormat = 0;
        unsigned request = 0;  // the request count when it started
        int errors = 0;
    };
    Transfer startTransfer() const;
    void prepareFrame(ExchangeServices& exchange, const Transfer& t, const ImageBlock& block,
                      int command) const;
    void startProgress(const Transfer& t);
    void showProgress(const Transfer& t, int step);
    // The task's request still stands: not cancelled, and no new request replaced it.
    bool stillWanted(const Transfer& t, bool flag) const;
    // Writes memImage block by block; a high-memory upload stops once `flag` is cleared.
    void UploadImage(ExchangeServices& exchange, Transfer& t, const bool& flag);
    void WriteImageFile(const std::string& name);
    // Puts the file at `path` into memImage; false when nothing may be sent.
    bool loadRestoreFile(const std::string& path, bool low);
    void taskEnded(const Transfer& t, bool& flag);
    bool anyRequested() const;
    void SyncFillBoxes(int typed);

    const AppSettings& settings_;
    Desktop& desktop_;
    unsigned requestCount_ = 0;  // one more for each request made
    bool taskRunning_ = false;
};

}  // namespace visor

// Any bytes as visor.ini: decoding never crashes, and what it accepts encodes back to a record that
// decodes to the same settings. The same bytes then go through the program's start-up from a real
// file: a damaged record gives the defaults; an accepted one is kept except for the values no
// control or request can carry, which are brought into range (an address also to the start of its
// block); and what the program then runs with
// is a record it can save and read back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/visor_app.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "files/settings_file.h"
#include "monitor/panel_layout.h"
#include "temp_dir.h"

namespace {
bool same(const visor::AppSettings& a, const visor::AppSettings& b) {
    return a.panelEnabled == b.panelEnabled && a.panelMode == b.panelMode &&
           a.panelStation == b.panelStation && a.panelSpare == b.panelSpare &&
           a.panelFrameKind == b.panelFrameKind && a.panelBase == b.panelBase &&
           a.lastFileName == b.lastFileName && a.lastDirectory == b.lastDirectory && a.comPort == b.comPort &&
           a.baudRate == b.baudRate && a.stopBits == b.stopBits && a.dataBits == b.dataBits &&
           a.parity == b.parity && a.showCoordinates == b.showCoordinates &&
           a.delayExtraMs == b.delayExtraMs && a.timeoutExtraMs == b.timeoutExtraMs;
}

std::int16_t clamped(std::int16_t value, int low, int high) {
    return static_cast<std::int16_t>(std::clamp<int>(value, low, high));
}

// The settings a program started from the decoded record should run with.
visor::AppSettings inRange(visor::AppSettings s) {
    for (std::size_t p = 0; p < s.panelMode.size(); ++p) {
        s.panelMode[p] = visor::MODE_IDLE;
        s.panelStation[p] = clamped(s.panelStation[p], 1, 255);
        // Into range, then down to the start of its block, as the address box takes it.
        s.panelBase[p] =
            static_cast<std::int16_t>(clamped(s.panelBase[p], 0, visor::MAX_PANEL_BASE) / 16 * 16);
    }
    s.delayExtraMs = clamped(s.delayExtraMs, -150, 400);
    s.timeoutExtraMs = clamped(s.timeoutExtraMs, -150, 400);
    return s;
}

// The program's folder, made once per process and removed at its end.
struct ScratchFolder {
    std::string path = visor::test::MakeTempDirectory("visor-settings-fuzz-");
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};
const std::string& programDirectory() {
    static const ScratchFolder folder;
    return folder.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto decoded = visor::DecodeSettings(bytes);
    if (decoded) {
        const auto again = visor::DecodeSettings(visor::EncodeSettings(*decoded));
        if (!again || !same(*decoded, *again)) std::abort();
    }

    const std::string directory = programDirectory();
    if (directory.empty()) std::abort();
    const std::string path = directory + "/visor.ini";
    // A new file each time: rewriting one in place makes some file systems flush it to disk.
    std::remove(path.c_str());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    visor::test::FakeEventLoop loop;
    visor::test::FakeSerialPort port(loop);
    visor::test::FakeDesktop desktop;
    visor::VisorApp app(port, loop, desktop, directory, path);
    app.Start();

    // A damaged record: the first start's panels, file names and line; the extra pause and timeout
    // stay as they were.
    const visor::AppSettings want = decoded ? inRange(*decoded) : visor::DefaultSettings(directory);
    const visor::AppSettings& got = app.settings;
    if (got.panelEnabled != want.panelEnabled || got.panelMode != want.panelMode ||
        got.panelStation != want.panelStation || got.panelSpare != want.panelSpare ||
        got.panelFrameKind != want.panelFrameKind || got.panelBase != want.panelBase ||
        got.lastFileName != want.lastFileName || got.lastDirectory != want.lastDirectory)
        std::abort();
    if (decoded && !same(got, want)) std::abort();
    const visor::LinkSettings& link = app.link.frames.settings;
    if (link.comPort != want.comPort || link.baudRate != want.baudRate || link.dataBits != want.dataBits ||
        link.stopBits != want.stopBits || link.parity != want.parity.substr(0, 1))
        std::abort();
    if (decoded && (link.delayExtraMs != want.delayExtraMs || link.timeoutExtraMs != want.timeoutExtraMs))
        std::abort();
    const auto saved = visor::DecodeSettings(visor::EncodeSettings(app.settings));
    if (!saved || !same(*saved, app.settings)) std::abort();
    return 0;
}

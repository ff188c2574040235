// The shared records of the controller link: the single request/reply buffer and the serial line
// settings. One instance of each lives in FrameLink for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shared/app_settings.h"

namespace visor {

struct FrameBuffer {
    std::int16_t frameFormat = 0;         // 0 = short 7-byte frame, otherwise long 20-byte frame
    std::int16_t plcId = 0;               // frame byte 1
    std::int16_t block = 0;               // frame byte 3, long frames only
    std::array<std::int16_t, 21> data{};  // long frames carry 0..15, short frames 0..3
    std::int16_t command = 0;             // frame byte 2
};

struct LinkSettings {
    std::int16_t comPort = 0;         // 1..6
    std::int16_t dtrEnable = 0;       // 0/1, never stored
    std::int16_t baudRate = 0;        // 1200, 2400, 4800, 9600
    std::int16_t stopBits = 0;        // 1/2
    std::int16_t dataBits = 0;        // 7/8
    std::string parity;               // "e", "o", "n", "m"
    bool busy = false;                // true while ReceiveFrame runs; left true after a timeout
    std::int16_t delayExtraMs = 0;    // -150..400, added to the 200 ms pause
    std::int16_t timeoutExtraMs = 0;  // -150..400, added to the 300 ms reply timeout
};

// Command codes of the controller protocol.
constexpr int CMD_GRAPH_CHANNEL = 8;
constexpr int CMD_WRITE_BLOCK = 10;
constexpr int CMD_READ_BLOCK = 11;
constexpr int CMD_WRITE_BLOCK_HIGH = 26;
constexpr int CMD_READ_BLOCK_HIGH = 27;
// Data byte 0 of the reply to a write the controller took.
constexpr int WRITE_CONFIRMATION = 0xAA;

constexpr int SHORT_FRAME_LENGTH = 7;
constexpr int LONG_FRAME_LENGTH = 20;
constexpr int BASE_TIMEOUT_MS = 300;
constexpr int BASE_PAUSE_MS = 200;

// The text the port takes its line settings from: "4800,e,8,2".
std::string PortSettingsText(const LinkSettings& settings);

// What visor.ini holds for the link: port, speed, stop and data bits, parity, extra pause and timeout.
// DTR and the busy flag are the link's own and never stored. A stored parity keeps only its first
// letter in the link, the one the port's settings text takes.
void LoadLinkSettings(const AppSettings& stored, LinkSettings& link);
void StoreLinkSettings(const LinkSettings& link, AppSettings& stored);

}  // namespace visor

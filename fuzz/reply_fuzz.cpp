// Any bytes on the line as the controller's reply, arriving in two parts at any time (also after the
// timeout), with the port failing or not: the exchange never crashes, hangs or reads out of bounds;
// it takes a reply as valid only when its first bytes arrived complete in time and XOR to 0,
// copying exactly its data bytes; and it ends when the reply is complete plus the pause, or at the
// timeout.
//
// Input: byte 0 chooses the frame format (bit 0) and the port's fault (bits 1-2: none, none, the
// device vanishes, the read fails); byte 1 where the reply splits; bytes 2 and 3 when each half
// arrives, byte 4 when the device vanishes, byte 5 the extra timeout and byte 6 the extra pause;
// the rest is the reply. The arrivals, the vanishing and the timeout fall on distinct times (1, 3
// and 0 modulo 4), so the outcome never hangs on the order of events due at the same moment.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "link/frame_link.h"

namespace {
constexpr std::size_t HEADER = 7;
constexpr long long BASE_TIMEOUT_MS = 300, BASE_PAUSE_MS = 200;

// Bytes arriving at one time; `order` breaks ties as the event loop does (earlier scheduled first).
struct Arrival {
    long long atMs;
    int order;
    std::vector<std::uint8_t> bytes;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HEADER) return 0;
    const bool isShort = data[0] & 1;
    const int fault = (data[0] >> 1) & 3;
    const bool vanishes = fault == 2, readFails = fault == 3;
    const std::vector<std::uint8_t> reply(data + HEADER, data + size);
    const std::size_t split = data[1] % (reply.size() + 1);
    const long long firstAt = 4LL * data[2] + 1, secondAt = 4LL * data[3] + 1, vanishAt = 4LL * data[4] + 3;
    const int timeoutExtra = 4 * data[5], pauseExtra = data[6];

    visor::test::FakeEventLoop loop;
    visor::test::FakeSerialPort port(loop);
    visor::test::FakeDesktop desktop;
    visor::FrameLink link(port, loop, desktop);
    port.open();
    link.frame.frameFormat = isShort ? 0 : 1;
    link.settings.timeoutExtraMs = timeoutExtra;
    link.settings.delayExtraMs = pauseExtra;
    std::vector<Arrival> arrivals = {
        {firstAt, 0, {reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(split)}},
        {secondAt, 1, {reply.begin() + static_cast<std::ptrdiff_t>(split), reply.end()}},
    };
    for (const Arrival& a : arrivals) port.deliverAt(a.atMs, a.bytes);
    if (vanishes) loop.schedule(vanishAt, [&port] { port.close(); });
    if (readFails) port.readFailure = {visor::ERR_PORT_IO, "Input/output error"};
    const auto before = link.frame.data;

    const bool valid = link.ReceiveFrame();

    // What the line held when the reply was complete, if it was before the timeout and the device
    // was still there.
    const std::size_t expected = isShort ? 7 : 20;
    const long long timeoutAt = BASE_TIMEOUT_MS + timeoutExtra;
    std::sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) {
        return a.atMs != b.atMs ? a.atMs < b.atMs : a.order < b.order;
    });
    std::vector<std::uint8_t> line;
    long long completeAt = -1;
    for (std::size_t i = 0; i < arrivals.size() && completeAt < 0; ++i) {
        const Arrival& a = arrivals[i];
        if (a.atMs > timeoutAt || (vanishes && a.atMs > vanishAt)) break;
        line.insert(line.end(), a.bytes.begin(), a.bytes.end());
        const bool lastAtThisTime = i + 1 == arrivals.size() || arrivals[i + 1].atMs != a.atMs;
        if (lastAtThisTime && line.size() >= expected) completeAt = a.atMs;
    }

    long long endsAt = timeoutAt;
    bool wantValid = false;
    if (completeAt >= 0 && readFails) {
        endsAt = completeAt;
    } else if (completeAt >= 0) {
        std::uint8_t check = 0;
        for (std::size_t i = 0; i < expected; ++i) check ^= line[i];
        wantValid = check == 0;
        endsAt = completeAt + BASE_PAUSE_MS + pauseExtra;
    }
    if (valid != wantValid) std::abort();
    if (loop.nowMs() != endsAt) std::abort();
    const std::size_t first = isShort ? 2 : 3, count = isShort ? 4 : 16;  // the data bytes' place
    for (std::size_t i = 0; i < 16; ++i) {
        const std::int16_t want = wantValid && i < count ? line[first + i] : before[i];
        if (link.frame.data[i] != want) std::abort();
    }
    return 0;
}

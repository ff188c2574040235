// Any bytes on the line as the controller's reply: the exchange never crashes or reads out of
// bounds, and it takes a reply as valid only when its bytes XOR to 0, copying exactly its data
// bytes. The first input byte chooses the frame format and where the reply splits in two pieces.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "link/frame_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    visor::test::FakeEventLoop loop;
    visor::test::FakeSerialPort port(loop);
    visor::test::FakeDesktop desktop;
    visor::FrameLink link(port, loop, desktop);
    port.open();
    const bool isShort = data[0] & 1;
    link.frame.frameFormat = isShort ? 0 : 1;
    const std::vector<std::uint8_t> reply(data + 1, data + size);
    const std::size_t split = reply.empty() ? 0 : (data[0] >> 1) % (reply.size() + 1);
    port.deliverAt(5, {reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(split)});
    port.deliverAt(20, {reply.begin() + static_cast<std::ptrdiff_t>(split), reply.end()});
    const auto before = link.frame.data;

    const bool valid = link.ReceiveFrame();

    const std::size_t expected = isShort ? 7 : 20;
    if (reply.size() < expected) {
        if (valid || link.frame.data != before) std::abort();  // an incomplete reply times out
        return 0;
    }
    std::uint8_t check = 0;
    for (std::size_t i = 0; i < expected; ++i) check ^= reply[i];
    if (valid != (check == 0)) std::abort();
    const std::size_t first = isShort ? 2 : 3, count = isShort ? 4 : 16;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int16_t want = valid ? reply[first + i] : before[i];
        if (link.frame.data[i] != want) std::abort();
    }
    return 0;
}

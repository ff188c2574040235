#include "link/frame_link.h"

#include <algorithm>
#include <utility>

namespace visor {

std::string PortSettingsText(const LinkSettings& s) {
    return std::to_string(s.baudRate) + "," + s.parity + "," + std::to_string(s.dataBits & 15) + "," +
           std::to_string(s.stopBits & 3);
}

void LoadLinkSettings(const AppSettings& stored, LinkSettings& link) {
    link.comPort = stored.comPort;
    link.baudRate = stored.baudRate;
    link.stopBits = stored.stopBits;
    link.dataBits = stored.dataBits;
    link.parity = stored.parity.substr(0, 1);
    link.delayExtraMs = stored.delayExtraMs;
    link.timeoutExtraMs = stored.timeoutExtraMs;
}

void StoreLinkSettings(const LinkSettings& link, AppSettings& stored) {
    stored.comPort = link.comPort;
    stored.baudRate = link.baudRate;
    stored.stopBits = link.stopBits;
    stored.dataBits = link.dataBits;
    stored.parity = link.parity;
    stored.delayExtraMs = link.delayExtraMs;
    stored.timeoutExtraMs = link.timeoutExtraMs;
}

FrameLink::FrameLink(SerialPort& port, EventLoop& events, Desktop& desktop)
    : port_(port), events_(events), desktop_(desktop) {
    linkTimer_ = events_.createWaitTimer([this] { linkTimerFired = true; });
}

std::vector<std::uint8_t> FrameLink::BuildFrame(const FrameBuffer& f) {
    const bool isShort = f.frameFormat == 0;
    std::vector<std::uint8_t> bytes(isShort ? SHORT_FRAME_LENGTH : LONG_FRAME_LENGTH, 0);
    const int firstData = isShort ? 2 : 3;
    const int dataCount = isShort ? 4 : 16;
    std::uint8_t check = 0;
    for (int i = 0; i < dataCount; ++i) {
        bytes[firstData + i] = static_cast<std::uint8_t>(f.data[i]);
        check ^= bytes[firstData + i];
    }
    bytes[0] = static_cast<std::uint8_t>(f.plcId);
    bytes[1] = static_cast<std::uint8_t>(f.command);
    check ^= bytes[0] ^ bytes[1];
    if (!isShort) {
        bytes[2] = static_cast<std::uint8_t>(f.block);
        check ^= bytes[2];
    }
    bytes.back() = check;
    return bytes;
}

// Returns true when the failure ends the send.
bool FrameLink::reportSendFailure(const PortStatus& status) {
    if (status.ok()) return false;
    if (status.number == ERR_PORT_UNAVAILABLE) {
        portUnavailable();
        return true;
    }
    const std::string text = "Error Nº " + std::to_string(status.number) + " en línea 0 del módulo Tx.";
    const bool repeated = loopRunning_ && failureShown_ && failureShown_->number == status.number &&
                          failureShown_->description == status.description;
    if (repeated) {
        sendFailureRepeated(text);
        return true;
    }
    // A box per exchange would leave no moment to press "Detener": the loop shows it once.
    if (loopRunning_) failureShown_ = status;
    desktop_.messageBox(text, MB_ICON_EXCLAMATION, "Error");
    return true;
}

void FrameLink::setLoopRunning(bool running) {
    loopRunning_ = running;
    failureShown_.reset();
}

void FrameLink::SendFrame() {
    const std::vector<std::uint8_t> bytes = BuildFrame(frame);
    current_.request = bytes;
    current_.discarded.clear();
    current_.baudRate = settings.baudRate;
    current_.sentAtMs = events_.nowMs();
    current_.sentWallClockMs = events_.wallClockMs();
    // A device that went away leaves the port closed when it is not back at its reopening: every
    // send tries it again, so that reading resumes by itself once it returns.
    if (!port_.isOpen() && retryLostDevice && retryLostDevice()) return;
    // Whoever watches the line is shown what the discard drops: a late reply, noise.
    if (!exchangeFinished.empty() && port_.bytesWaiting() > 0) port_.readAll(current_.discarded);
    if (reportSendFailure(port_.discardInput())) return;
    reportSendFailure(port_.write(bytes));
}

bool FrameLink::ReceiveFrame(const std::function<void(bool valid)>& replyChecked) {
    const auto failed = [&](ExchangeOutcome outcome, std::vector<std::uint8_t> arrived) {
        lastOutcome_ = outcome;
        replyNamedRequest_ = true;
        if (replyChecked) replyChecked(false);
        return finish(false, outcome, std::move(arrived));
    };
    settings.busy = true;
    const bool isShort = frame.frameFormat == 0;
    const int expected = isShort ? SHORT_FRAME_LENGTH : LONG_FRAME_LENGTH;

    // The timeout counts from the start of the wait for the whole reply, not per byte.
    linkTimerFired = false;
    linkTimer_->setInterval(BASE_TIMEOUT_MS + settings.timeoutExtraMs);
    // Only the first sleep of each wait shows what the exchange changed: the ones after it follow
    // events that refreshed whatever they changed.
    for (bool first = true; port_.bytesWaiting() < expected; first = false) {
        first ? events_.waitForEvents() : events_.keepWaiting();
        if (linkTimerFired) {
            linkTimer_->setInterval(0);
            break;
        }
    }
    current_.waitedMs = events_.nowMs() - current_.sentAtMs;
    current_.replyLength = expected;
    if (linkTimerFired) {
        // Whoever watches the line is shown the bytes of the reply that came in time; the next
        // request would drop it unread.
        std::vector<std::uint8_t> arrived;
        if (!exchangeFinished.empty() && port_.bytesWaiting() > 0) port_.readAll(arrived);
        return failed(ExchangeOutcome::Timeout, std::move(arrived));
    }

    std::vector<std::uint8_t> received;
    // The port failed under the wait.
    if (!port_.readAll(received).ok()) return failed(ExchangeOutcome::PortFailed, {});

    std::uint8_t check = 0;
    for (int pos = 1; pos <= expected; ++pos) {
        const std::uint8_t byte = pos <= static_cast<int>(received.size()) ? received[pos - 1] : 0;
        rxBytes[pos] = byte;
        check ^= byte;
    }
    const bool valid = check == 0;
    lastOutcome_ = valid ? ExchangeOutcome::Valid : ExchangeOutcome::BadCheck;
    replyNamedRequest_ =
        !valid || ReplyNamesRequest(frame.plcId, frame.block, rxBytes[1], rxBytes[3], isShort);
    if (valid) {
        if (isShort) {
            for (int i = 0; i < 4; ++i) frame.data[i] = rxBytes[3 + i];
        } else {
            for (int i = 0; i < 16; ++i) frame.data[i] = rxBytes[4 + i];
        }
    }
    // Hold the line quiet after a complete reply, also after a wrong check byte. The pause counts
    // from the reply: what the program does with the reply runs inside it, not before it.
    linkTimerFired = false;
    linkTimer_->setInterval(BASE_PAUSE_MS + settings.delayExtraMs);
    if (replyChecked) replyChecked(valid);

    // A stopped timer would never end the pause (only an exchange nested in this wait could stop it).
    for (bool first = true; !linkTimerFired && linkTimer_->interval() > 0; first = false)
        first ? events_.waitForEvents() : events_.keepWaiting();

    settings.busy = false;
    if (valid) failureShown_.reset();
    received.resize(std::min<std::size_t>(received.size(), static_cast<std::size_t>(expected)));
    return finish(valid, valid ? ExchangeOutcome::Valid : ExchangeOutcome::BadCheck, std::move(received));
}

bool FrameLink::finish(bool valid, ExchangeOutcome outcome, std::vector<std::uint8_t> reply) {
    if (exchangeFinished.empty()) return valid;
    current_.atMs = events_.nowMs();
    current_.reply = std::move(reply);
    current_.outcome = outcome;
    exchangeFinished(current_);
    return valid;
}

}  // namespace visor

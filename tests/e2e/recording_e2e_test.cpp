// The recording through the whole program: a VisorApp on the real serial port and event loop reads
// three panels of the simulated controller (block 0, whose counter moves every 100 ms, and the
// fixed blocks 1 and 2) while recording, started from its window as a user does. The files are
// read back with Python's csv module and must hold exactly what the controller sent, in order, at
// times that only go forward; a device that goes away and comes back leaves its gap in them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/visor_app.h"
#include "csv_reader.h"
#include "fake_broker_client.h"
#include "fake_desktop.h"
#include "forwarding_port.h"
#include "history/history_form.h"
#include "history/recording_reader.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "plcsim_process.h"
#include "program/program_sinks.h"
#include "qt_app.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Every request the program writes with the bytes read after it, to know what the controller
// answered to each.
class ExchangeLog : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;
    PortStatus write(const Bytes& bytes) override {
        exchanges.push_back({bytes, {}});
        if (onWrite) onWrite(exchanges.size());
        return inner_.write(bytes);
    }
    PortStatus readAll(Bytes& out) override {
        const PortStatus status = inner_.readAll(out);
        if (!exchanges.empty())
            exchanges.back().reply.insert(exchanges.back().reply.end(), out.begin(), out.end());
        return status;
    }
    struct Exchange {
        Bytes request, reply;
    };
    std::vector<Exchange> exchanges;
    std::function<void(std::size_t)> onWrite;
};

bool ValidLongReply(const Bytes& reply) {
    if (reply.size() != LONG_FRAME_LENGTH) return false;
    std::uint8_t x = 0;
    for (auto b : reply) x ^= b;
    return x == 0;
}

class RecordingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApplication();
        char pattern[] = "/tmp/visor-rec-e2e-XXXXXX";
        directory = mkdtemp(pattern);
        folder = directory + "/registros";
        fs::create_directory(folder);
        device = directory + "/ttyPLC";
        plugIn();
        setenv("VISOR_COM1", device.c_str(), 1);
        app = std::make_unique<VisorApp>(port, events, desktop, directory);
        sinks = std::make_unique<ProgramSinks>(*app, events, desktop, brokerClient);
        app->Start();
        for (int p = 0; p < 3; ++p) {
            app->settings.panelStation[p] = 1;
            app->mainForm.addressing.SetAddressText(p, std::to_string(16 * p));
        }
        app->link.frames.settings.baudRate = 4800;
        app->link.frames.settings.timeoutExtraMs = -150;  // a failed read takes 150 ms
        app->link.port.SelectComPort(1);
        ASSERT_TRUE(port.isOpen()) << testing::PrintToString(app->link.errorLog.controls.List1) << " "
                                   << sim->path();
        // "Grabar registro...", the folder, "Iniciar".
        app->ShowRecording();
        sinks->record.form.FolderChanged(folder);
        sinks->record.form.Iniciar();
        ASSERT_TRUE(sinks->record.recording.status().running) << sinks->record.recording.status().failure;
        ASSERT_TRUE(desktop.messages.empty());
    }
    void TearDown() override {
        sinks.reset();
        app.reset();
        sim.reset();
        fs::remove_all(directory);
    }

    void plugIn() {
        sim = std::make_unique<Plcsim>(std::vector<std::string>{"--plc", "1@4800"});
        ASSERT_FALSE(sim->path().empty());
        fs::remove(device);
        fs::create_symlink(sim->path(), device);
    }
    void pullOut() {
        sim->Stop();
        fs::remove(device);
    }

    // "Recibir" until `requests` requests went out, then "Detener".
    void receive(std::size_t requests) {
        log.onWrite = [this, requests](std::size_t count) {
            if (count >= requests) app->link.acquisition.RequestStop();
        };
        const Watchdog guard(LOOP_WATCHDOG_MS, [this] { app->link.acquisition.RequestStop(); });
        app->link.acquisition.RunAcquisition();
    }

    // The rows of panel p's files, in the order of their names, without the header lines, once the
    // writer thread wrote everything queued.
    std::vector<std::vector<std::string>> rowsOf(int p) {
        sinks->record.writer.drain();
        std::vector<std::string> names;
        const std::string suffix = "-panel" + std::to_string(p + 1) + ".csv";
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        std::vector<std::vector<std::string>> rows;
        for (const std::string& name : names) {
            const CsvRead f = ReadCsvWithPython(folder + "/" + name);
            EXPECT_TRUE(f.ok) << name << ": " << f.error;
            EXPECT_TRUE(f.byteOrderMark) << name;
            for (const auto& row : f.rows)
                if (!row.empty() && row[0] != "Fecha y hora") rows.push_back(row);
        }
        return rows;
    }

    // Per panel, what the controller answered to each of its reads: the 16 data bytes, or nothing
    // for a read that got no valid reply.
    std::map<int, std::vector<std::optional<Bytes>>> served() const {
        std::map<int, std::vector<std::optional<Bytes>>> byPanel;
        for (const auto& e : log.exchanges) {
            if (e.request.size() != LONG_FRAME_LENGTH || e.request[1] != CMD_READ_BLOCK) continue;
            const int p = e.request[2];  // panel p reads block p here
            if (ValidLongReply(e.reply))
                byPanel[p].push_back(Bytes(e.reply.begin() + 3, e.reply.begin() + 19));
            else
                byPanel[p].push_back(std::nullopt);
        }
        return byPanel;
    }

    ViewRefresh views;
    QtEventLoop events{views};
    QtSerialPort qtPort;
    ExchangeLog log{qtPort};
    SerialPort& port = log;
    FakeDesktop desktop;
    std::unique_ptr<Plcsim> sim;
    std::unique_ptr<VisorApp> app;
    FakeBrokerClient brokerClient;
    std::unique_ptr<ProgramSinks> sinks;
    std::string directory, folder, device;
    LaterActions later;
};

TEST_F(RecordingEndToEnd, TheFilesHoldExactlyWhatTheControllerSentInOrder) {
    const long long startedMs = events.wallClockMs();
    receive(15);
    sinks->record.form.Detener();
    const long long endedMs = events.wallClockMs();
    EXPECT_FALSE(sinks->record.recording.status().running);
    EXPECT_TRUE(sinks->record.recording.status().failure.empty());

    const auto answers = served();
    std::string previousTime;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE("panel " + std::to_string(p + 1));
        const auto rows = rowsOf(p);
        const auto& expected = answers.at(p);
        ASSERT_EQ(rows.size(), expected.size());
        ASSERT_GE(rows.size(), 4u);
        std::string lastTime;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            ASSERT_TRUE(expected[i].has_value()) << i;
            ASSERT_EQ(row.size(), 21u) << i;
            EXPECT_EQ(row[1], std::to_string(p + 1));
            EXPECT_EQ(row[2], "1");
            EXPECT_EQ(row[3], std::to_string(16 * p));
            EXPECT_EQ(row[4], "válida");
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ(row[5 + k], std::to_string((*expected[i])[k])) << i << "," << k;
            // ISO times of one offset sort as text; each read is later than the one before.
            EXPECT_GT(row[0], lastTime) << i;
            lastTime = row[0];
        }
    }
    // Block 1 names the controller; block 0's counter moved between its reads.
    const auto one = rowsOf(1);
    EXPECT_EQ(std::vector<std::string>(one[0].begin() + 5, one[0].begin() + 9),
              (std::vector<std::string>{"80", "76", "67", "32"}));  // "PLC "
    const auto zero = rowsOf(0);
    EXPECT_NE(zero.front()[5], zero.back()[5]);
    // The times are those of the run, in this machine's offset.
    const auto first = zero.front()[0];
    const LocalTime start = ToLocalTime(startedMs, SystemUtcOffsetMinutes(startedMs));
    const LocalTime end = ToLocalTime(endedMs + 1000, SystemUtcOffsetMinutes(endedMs));
    EXPECT_GE(first, IsoTimestamp(start));
    EXPECT_LE(first, IsoTimestamp(end));
    EXPECT_EQ(sinks->record.recording.status().rows,
              static_cast<long long>(answers.at(0).size() + answers.at(1).size() + answers.at(2).size()));
}

TEST_F(RecordingEndToEnd, ADeviceThatGoesAwayLeavesItsGapAndTheRecordingGoesOn) {
    bool pulled = false, returned = false;
    std::size_t writesAtReturn = 0;
    log.onWrite = [&](std::size_t count) {
        if (count == 4 && !pulled) {
            pulled = true;
            later.after(20, [&] {
                pullOut();
                later.after(1200, [&] {
                    plugIn();
                    returned = true;
                    writesAtReturn = log.exchanges.size();
                });
            });
        }
        if (returned && count >= writesAtReturn + 6) app->link.acquisition.RequestStop();
    };
    const Watchdog guard(LOOP_WATCHDOG_MS, [this] { app->link.acquisition.RequestStop(); });
    app->link.acquisition.RunAcquisition();
    ASSERT_TRUE(returned);
    EXPECT_TRUE(sinks->record.recording.status().running);
    sinks->record.form.Detener();

    // Each panel's rows, as good (G) or failed (F): good, the gap (reads that failed, also those
    // that found no port to write to), good again; the good ones hold what the controller sent.
    const auto answers = served();
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE("panel " + std::to_string(p + 1));
        const auto rows = rowsOf(p);
        std::string kinds;
        std::vector<Bytes> good;
        for (const auto& row : rows) {
            const bool valid = row[4] == "válida";
            kinds += valid ? 'G' : 'F';
            EXPECT_EQ(row.size(), valid ? 21u : 5u) << kinds;
            if (!valid) continue;
            Bytes bytes;
            for (int k = 0; k < 16; ++k) bytes.push_back(static_cast<std::uint8_t>(std::stoi(row[5 + k])));
            good.push_back(bytes);
        }
        const auto gapStart = kinds.find('F');
        ASSERT_NE(gapStart, std::string::npos) << kinds;
        EXPECT_GT(gapStart, 0u) << kinds;
        EXPECT_EQ(kinds.find('G', kinds.find_last_of('F')), kinds.find_last_of('F') + 1) << kinds;
        EXPECT_EQ(kinds.find('G', gapStart), kinds.find_last_of('F') + 1) << kinds;  // one gap
        std::vector<Bytes> sent;
        for (const auto& a : answers.at(p))
            if (a) sent.push_back(*a);
        EXPECT_EQ(good, sent);
    }
    EXPECT_TRUE(desktop.messages.empty());
}

// The recording opened back in the history window, as an operator would the next morning: each
// curve holds exactly what the controller sent, at the times the file gives, and the reads that
// failed while the device was away are the curve's gap.
TEST_F(RecordingEndToEnd, ARecordingOpenedBackHoldsWhatTheControllerSentAtItsTimes) {
    bool pulled = false, returned = false;
    std::size_t writesAtReturn = 0;
    log.onWrite = [&](std::size_t count) {
        if (count == 4 && !pulled) {
            pulled = true;
            later.after(20, [&] {
                pullOut();
                later.after(800, [&] {
                    plugIn();
                    returned = true;
                    writesAtReturn = log.exchanges.size();
                });
            });
        }
        if (returned && count >= writesAtReturn + 6) app->link.acquisition.RequestStop();
    };
    const Watchdog guard(30000, [this] { app->link.acquisition.RequestStop(); });
    app->link.acquisition.RunAcquisition();
    ASSERT_TRUE(returned);
    sinks->record.form.Detener();
    sinks->record.writer.drain();

    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().string());
    HistoryForm history(events, desktop, directory + "/visor-history.ini");
    history.Open(files);
    while (history.reading()) history.Tick();
    EXPECT_TRUE(history.messages().empty()) << history.messages().front();
    const HistoryStore& store = history.store();

    const auto answers = served();
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE("panel " + std::to_string(p + 1));
        // The times and kinds of read as the file writes them, read with Python's csv; the good
        // reads hold what the controller answered, in order (a read that found no port to write
        // to sent nothing and is a failed row too).
        std::vector<std::int64_t> times;
        std::vector<bool> failed;
        for (const auto& row : rowsOf(p)) {
            std::int64_t ms = 0;
            int offset = 0;
            ASSERT_TRUE(ParseIsoTime(row[0], ms, offset)) << row[0];
            times.push_back(ms);
            failed.push_back(row[4] == "fallida");
        }
        std::vector<Bytes> good;
        for (const auto& answer : answers.at(p))
            if (answer) good.push_back(*answer);
        bool gap = false;
        for (int k = 0; k < 16; ++k) {
            int channel = -1;
            for (std::size_t c = 0; c < store.channels().size(); ++c)
                if (store.channels()[c].key == ChannelKey{p + 1, 1, false, 16 * p + k})
                    channel = static_cast<int>(c);
            ASSERT_GE(channel, 0) << k;
            const auto places = store.places(channel);
            ASSERT_EQ(places.size(), 1u);
            const HistorySegment& s = store.segments()[places[0].segment];
            ASSERT_EQ(s.rows(), times.size());
            std::vector<int> values;
            std::vector<int> sent;
            for (std::size_t i = 0; i < s.rows(); ++i) {
                EXPECT_EQ(s.times[i], times[i]) << i;
                EXPECT_EQ(s.failed(i), failed[i]) << i;
                if (!s.failed(i)) values.push_back(s.value(places[0].column, i));
                gap = gap || s.failed(i);
            }
            for (const Bytes& b : good) sent.push_back(b[static_cast<std::size_t>(k)]);
            EXPECT_EQ(values, sent) << k;
        }
        EXPECT_TRUE(gap);
    }
}

}  // namespace
}  // namespace visor::test

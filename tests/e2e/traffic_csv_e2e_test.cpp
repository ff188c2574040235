// The traffic monitor's CSV file read back by a real CSV reader (Python's csv module, strict):
// every record has its seven fields, the outcomes with commas and accents come back whole, the
// dropped bytes stay in their own column, and the byte-order mark is there for spreadsheets.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "link/traffic_monitor.h"

namespace visor::test {
namespace {

// Each record's fields as the reader gives them back.
std::vector<std::vector<std::string>> ReadWithPython(const std::string& path, std::string& firstBytes) {
    // Fields and records go back separated by the ASCII unit and record separators.
    const std::string script =
        "import csv,sys\n"
        "raw=open(sys.argv[1],'rb').read()\n"
        "sys.stdout.buffer.write(raw[:3].hex().encode()+b'\\n')\n"
        "with open(sys.argv[1],newline='',encoding='utf-8-sig') as f:\n"
        "    for row in csv.reader(f,strict=True):\n"
        "        sys.stdout.buffer.write('\\x1f'.join(row).encode()+b'\\x1e')\n";
    const std::string scriptPath = path + ".py";
    FILE* out = std::fopen(scriptPath.c_str(), "w");
    if (!out) return {};
    std::fputs(script.c_str(), out);
    std::fclose(out);
    FILE* child = popen((std::string(PYTHON3_PATH) + " " + scriptPath + " " + path).c_str(), "r");
    if (!child) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;) text.append(buffer, n);
    EXPECT_EQ(pclose(child), 0) << text;
    const std::size_t newline = text.find('\n');
    if (newline == std::string::npos) return {};
    firstBytes = text.substr(0, newline);
    std::vector<std::vector<std::string>> records;
    std::size_t start = newline + 1;
    for (std::size_t end; (end = text.find('\x1e', start)) != std::string::npos; start = end + 1) {
        std::vector<std::string> fields;
        const std::string record = text.substr(start, end - start);
        std::size_t from = 0;
        for (std::size_t to; (to = record.find('\x1f', from)) != std::string::npos; from = to + 1)
            fields.push_back(record.substr(from, to - from));
        fields.push_back(record.substr(from));
        records.push_back(fields);
    }
    return records;
}

class TrafficCsvFile : public AppFixture {
protected:
    TrafficCsvFile() {
        app.Start();
        port.open();
        for (int p = 1; p < 3; ++p) app.mainForm.SetPanelEnabled(p, false);  // panel 1 only
    }
    void readOnce() { app.link.acquisition.RunSinglePass(); }
    void answerWith(std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)> reply) {
        port.responder = [reply](const std::vector<std::uint8_t>& r) {
            return std::optional<Reply>(Reply{reply(r), 30});
        };
    }
};

TEST_F(TrafficCsvFile, ASpreadsheetReaderGetsEveryFieldBack) {
    TrafficMonitor& traffic = app.link.traffic;
    traffic.Show();
    readOnce();  // correct
    answerWith([](const std::vector<std::uint8_t>& r) {
        std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(r[0] + 1), r[1], r[2]};
        reply.resize(19, 0);
        return WithCheckByte(reply);  // another controller's answer: an outcome with a comma
    });
    readOnce();
    answerWith([](const std::vector<std::uint8_t>& r) {
        auto reply = WithCheckByte({r[0], r[1], r[2], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        reply.back() ^= 1;  // an outcome with an accent
        return reply;
    });
    readOnce();
    port.responder = [this](const std::vector<std::uint8_t>&) {
        port.deliverAt(loop.nowMs() + 20, {0x01, 0x0B, 0x00, 0x22});  // the start of a reply, no more
        return std::optional<Reply>();
    };
    readOnce();
    port.deliverAt(loop.nowMs() + 10, {0x55, 0xAA});  // noise between the requests
    loop.runUntil(loop.nowMs() + 50);
    port.responder = [this](const std::vector<std::uint8_t>& r) { return controller.answer(r); };
    readOnce();

    const std::string path = directory + "/trafico.csv";
    desktop.fileAnswers.push_back(path);
    traffic.SaveCsv();
    std::string firstBytes;
    const auto records = ReadWithPython(path, firstBytes);
    EXPECT_EQ(firstBytes, "efbbbf");

    const auto& entries = traffic.entries();
    ASSERT_EQ(entries.size(), 5u);
    ASSERT_EQ(records.size(), entries.size() + 1);
    EXPECT_EQ(records[0], (std::vector<std::string>{"fecha y hora", "bit/s", "ms", "petición", "respuesta",
                                                    "resultado", "descartados antes"}));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TrafficEntry& e = entries[i];
        EXPECT_EQ(records[i + 1],
                  (std::vector<std::string>{DateAndTime(e.sentWallClockMs), std::to_string(e.baudRate),
                                            std::to_string(e.waitedMs), HexBytes(e.request),
                                            HexBytes(e.reply), TrafficResultText(e), HexBytes(e.discarded)}))
            << "record " << i + 1;
    }
    EXPECT_EQ(records[1][0], "2026-12-22 12:00:00.000");
    EXPECT_EQ(records[2][5], "Correcta, de otro Id o bloque");
    EXPECT_EQ(records[3][5], "Error de verificación");
    EXPECT_EQ(records[4][4], "01 0B 00 22");
    EXPECT_EQ(records[4][5], "Incompleta: 4 de 20 bytes");
    EXPECT_EQ(records[5][6], "55 AA");
}

}  // namespace
}  // namespace visor::test

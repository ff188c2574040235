// "Exportar..." of the trend graph: the CSV file's exact text, which positions it holds, the
// names in its header as UTF-8, and what a cancel or a failed write does.
#include "graphs/trend_export.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_fixture.h"
#include "monitor/main_window_controls.h"
#include "trend_graph_fixture.h"

namespace visor::test {
namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TrendExport : public TrendGraphFixture {
protected:
    TrendExport() {
        directory = MakeTempDirectory("visor-export-");
        settingsWindow.setPanels(&panels);
    }
    ~TrendExport() override { std::filesystem::remove_all(directory); }

    // Exports to a new file and returns its content.
    std::string exported() {
        const std::string path = directory + "/grafico.csv";
        desktop.fileAnswers.push_back(path);
        trend.Exportar();
        return FileText(path);
    }
    // The first field of each data line.
    static std::vector<std::string> positionsIn(const std::string& csv) {
        std::vector<std::string> out;
        std::size_t at = csv.find("\r\n") + 2;
        while (at < csv.size()) {
            out.push_back(csv.substr(at, csv.find(',', at) - at));
            at = csv.find("\r\n", at) + 2;
        }
        return out;
    }

    MainWindowControls panels;
    std::string directory;
};

TEST_F(TrendExport, WritesThePositionAndTheEightCurvesUnderTheirItemsAndNames) {
    panels.panels[0].grDatos.at(3, 4) = "Presión, línea \"A\"";  // item 2: quoted, quotes doubled
    panels.panels[0].grDatos.at(6, 4) = "NIVEL";                 // item 5
    bind(0, 2);
    bind(1, 5);
    bind(2, 15, false);  // not drawn, still recorded
    settingsWindow.BindEdited(3, "7x");
    std::array<int, 16> v{};
    for (int k = 0; k < 16; ++k) v[k] = 100 * k;
    v[5] = -3;
    sample(v);
    v[2] = 65535;
    sample(v);

    EXPECT_EQ(exported(),
              "posicion,\"curva 1: 2 Presión, línea \"\"A\"\"\",curva 2: 5 NIVEL,curva 3: 15,curva 4: -,"
              "curva 5: 0,curva 6: 0,curva 7: 0,curva 8: 0\r\n"
              "0,200,-3,1500,0,0,0,0,0\r\n"
              "1,65535,-3,1500,0,0,0,0,0\r\n");
    ASSERT_EQ(desktop.fileDialogs.size(), 1u);
    EXPECT_TRUE(desktop.fileDialogs[0].save);
    EXPECT_EQ(desktop.fileDialogs[0].request.filter, "Archivos CSV (*.csv)|*.csv");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(TrendExport, FractionsTakeAPointAndTheShortestExactDigits) {
    GraphData g;
    g.samples[0][0] = 2.5f;
    g.samples[1][0] = 0.1f;
    g.samples[2][0] = -1234567.f;
    g.curveItem.fill(-1);
    EXPECT_EQ(TrendCsvText(g, 1, {}),
              "posicion,curva 1: -,curva 2: -,curva 3: -,curva 4: -,curva 5: -,curva 6: -,curva 7: -,"
              "curva 8: -\r\n"
              "0,2.5,0.1,-1234567,0,0,0,0,0\r\n");
}

TEST_F(TrendExport, HoldsOnlyThePositionsRecordedSinceTheLastClear) {
    bind(0, 0);
    EXPECT_EQ(positionsIn(exported()), std::vector<std::string>{});  // the header alone

    for (int i = 0; i < 3; ++i) sample(all(i));
    EXPECT_EQ(positionsIn(exported()), (std::vector<std::string>{"0", "1", "2"}));

    // "Nuevo X" back to 1: the next sample overwrites position 1, position 2 keeps its sample.
    trend.ShowGraph();
    trend.SetNuevoX(true);
    trend.PictureMouseUp(1, 1, 0);
    sample(all(9));
    const std::string csv = exported();
    EXPECT_EQ(positionsIn(csv), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_NE(csv.find("\r\n1,9,"), std::string::npos);
    EXPECT_NE(csv.find("\r\n2,2,"), std::string::npos);

    desktop.questionAnswers.push_back(Answer::Yes);
    trend.Borrar();
    sample(all(7));
    EXPECT_EQ(positionsIn(exported()), std::vector<std::string>{"0"});
}

TEST_F(TrendExport, AShiftingBufferEndsWithTheNewestSample) {
    bind(0, 0);
    trend.ShowGraph();
    trend.SetAutoShift(true);
    for (int i = 0; i < LAST_POSITION + 6; ++i) sample(all(i));
    const std::string csv = exported();
    const auto positions = positionsIn(csv);
    // The newest sample is the last but one position's; the last one only holds its copy.
    ASSERT_EQ(positions.size(), std::size_t(LAST_POSITION));
    EXPECT_EQ(positions.back(), "999");
    EXPECT_NE(csv.find("\r\n0,6,"), std::string::npos);
    EXPECT_NE(csv.find("\r\n999,1005,"), std::string::npos);
}

TEST_F(TrendExport, ACancelWritesNothingAndAFailedWriteSaysWhy) {
    sample(all(1));
    desktop.fileAnswers.push_back(std::nullopt);
    trend.Exportar();
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    EXPECT_TRUE(desktop.messages.empty());

    const std::string path = directory + "/falta/grafico.csv";
    desktop.fileAnswers.push_back(path);
    trend.Exportar();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text.rfind("No se pudo guardar " + path + ": ", 0), 0u);
    EXPECT_EQ(desktop.messages[0].style, MB_ICON_EXCLAMATION);
    EXPECT_FALSE(std::filesystem::exists(path));
}

class TrendExportInTheProgram : public AppFixture {
protected:
    TrendExportInTheProgram() { app.Start(); }
};

TEST_F(TrendExportInTheProgram, NamesFromACodePage1252EquFileComeOutInUtf8) {
    app.files.equNames[16 + 3] = "V\xC1LVULA \xD1 \x80";  // code page 1252, as an EQU file holds it
    app.graphs.graphSettings.BindPicked(0, 3);
    app.mainForm.addressing.SetAddressText(0, "16");
    const std::string path = directory + "/grafico.csv";
    desktop.fileAnswers.push_back(path);
    app.graphs.trend.Exportar();
    const std::string csv = FileText(path);
    EXPECT_EQ(csv.substr(0, csv.find(',', csv.find(',') + 1)), "posicion,curva 1: 3 VÁLVULA Ñ €");
}

}  // namespace
}  // namespace visor::test

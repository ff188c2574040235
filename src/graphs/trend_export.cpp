// "Exportar..." of the trend graph window and the CSV text it writes.
#include "graphs/trend_export.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "forms/text_rules.h"
#include "graphs/trend_graph.h"
#include "platform/stored_files.h"

namespace visor {

namespace {

constexpr const char* CSV_LINE_END = "\r\n";

// Text without special characters passes unchanged; otherwise it is wrapped in quotes and inner
// quotes are doubled, so a,"b" becomes "a,""b""".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

// The shortest text that reads back as the same float; std::to_chars ignores the locale.
std::string SampleText(float value) {
    char buffer[32];
    // std::to_chars writes no terminating null, so the string is cut at the end pointer it
    // returns.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Curve 0 bound to item 3 named "Temp" gives "curva 1: 3 Temp", and "curva 1: 3" when the name is
// empty.
std::string CurveHeader(int c, int item, const std::array<std::string, GRAPH_ITEMS>& itemNames) {
    std::string header = "curva " + Decimal(c + 1) + ": ";
    if (item < 0 || item >= GRAPH_ITEMS) return header + "-";  // typed over, bound to no item
    header += Decimal(item);
    if (!itemNames[item].empty()) header += " " + itemNames[item];
    return header;
}

}  // namespace

std::string TrendCsvText(const GraphData& graph, long positions,
                         const std::array<std::string, GRAPH_ITEMS>& itemNames) {
    std::string text = "posicion";
    for (int c = 0; c < CURVE_COUNT; ++c)
        text += "," + CsvField(CurveHeader(c, graph.curveItem[c], itemNames));
    text += CSV_LINE_END;
    // Keeps p within the sample arrays, whose last index is LAST_POSITION; a count of zero leaves
    // the header alone.
    if (positions > LAST_POSITION + 1) positions = LAST_POSITION + 1;
    for (long p = 0; p < positions; ++p) {
        text += Decimal(p);
        // Values go out as stored: the byte-only and enabled switches affect the drawing, not the
        // export.
        for (int c = 0; c < CURVE_COUNT; ++c) text += "," + SampleText(graph.samples[c][p]);
        text += CSV_LINE_END;
    }
    return text;
}

void TrendGraph::Exportar() {
    const auto path =
        desktop_.saveFileDialog({"Exportar el gráfico", "Archivos CSV (*.csv)|*.csv", "", "grafico.csv"});
    // Without a chosen path nothing is built or written.
    if (!path) return;
    std::array<std::string, GRAPH_ITEMS> names;
    // Names and bindings are those in force now, so samples recorded before a curve was bound to
    // another item appear under the new item's header.
    for (int k = 0; k < GRAPH_ITEMS; ++k) names[k] = settingsWindow_.itemName(k);
    const std::string text = TrendCsvText(graph_, recordedPositions_, names);
    std::string error;
    if (!ReplaceFileContent(*path, std::vector<std::uint8_t>(text.begin(), text.end()), false, error))
        desktop_.messageBox("No se pudo guardar " + *path + ": " + error, MB_ICON_EXCLAMATION, "Error");
}

}  // namespace visor

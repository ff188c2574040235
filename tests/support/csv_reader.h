// Reads a CSV file back with Python's csv module, as the tools of the recording's users would: a
// reader of its own, strict about quoting, that decodes UTF-8 after taking off the byte-order mark
// and splits on ";". POSIX only (it runs python3 through a pipe).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#ifndef VISOR_PYTHON3
#define VISOR_PYTHON3 "python3"
#endif

namespace visor::test {

struct CsvRead {
    bool ok = false;  // python read the whole file without complaint
    bool byteOrderMark = false;
    std::vector<std::vector<std::string>> rows;
    std::string error;  // what python said when not ok
};

inline CsvRead ReadCsvWithPython(const std::string& path) {
    // Rows separated by 0x1E, fields by 0x1F, written as UTF-8; "ERROR " and the cause on failure.
    static const char* const SCRIPT =
        "import csv, io, sys\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "out = sys.stdout.buffer\n"
        "try:\n"
        "    text = raw.decode('utf-8-sig')\n"
        "    rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=';', strict=True))\n"
        "except Exception as e:\n"
        "    out.write(('ERROR ' + str(e)).encode('utf-8')); sys.exit(0)\n"
        "out.write(b'BOM' if raw.startswith(b'\\xef\\xbb\\xbf') else b'---')\n"
        "out.write('\\x1e'.join('\\x1f'.join(r) for r in rows).encode('utf-8'))\n";
    CsvRead result;
    const std::string scriptPath = path + ".read.py";
    if (std::FILE* script = std::fopen(scriptPath.c_str(), "w")) {
        std::fputs(SCRIPT, script);
        std::fclose(script);
    }
    const std::string command = std::string(VISOR_PYTHON3) + " '" + scriptPath + "' '" + path + "'";
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        ::pclose(pipe);
    }
    std::remove(scriptPath.c_str());
    if (output.rfind("ERROR ", 0) == 0 || output.size() < 3) {
        result.error = output.empty() ? "python3 gave nothing" : output;
        return result;
    }
    result.ok = true;
    result.byteOrderMark = output.compare(0, 3, "BOM") == 0;
    const std::string body = output.substr(3);
    if (body.empty()) return result;
    std::vector<std::string> row;
    std::string field;
    for (char c : body) {
        if (c == '\x1f') {
            row.push_back(field);
            field.clear();
        } else if (c == '\x1e') {
            row.push_back(field);
            result.rows.push_back(row);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    row.push_back(field);
    result.rows.push_back(row);
    return result;
}

}  // namespace visor::test
